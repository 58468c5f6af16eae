/* Platform utilities: capturing a standard stream, copying, moving and
   deleting files and folders, extended attributes, the user's folders, the
   calendar's first weekday, the bundle that holds a function, real-time
   threads, the host program's version and device-file codes. Valid C and
   C++. */
#ifndef ZOV_PLATFORM_H
#define ZOV_PLATFORM_H

#include "zov/atomarray.h"
#include "zov/sysmem.h"
#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* Output capture: the stream's writes, from stdio or straight to its
   descriptor, go to a temporary file until the capture is closed. One
   capture at a time, on the main thread. */
typedef struct redirect t_redirect;

enum {
    REDIRECT_STDOUT = 0,
    REDIRECT_STDERR = 1
};

/* Null on failure, which is logged. */
ZOV_API t_redirect *redirect_open(long stream);
/* Restores the stream and frees the capture; with text non-null, hands back
   the captured bytes in a new zero-terminated handle (null when they cannot
   be read). */
ZOV_API void redirect_close(t_redirect *r, t_handle *text);
/* Closes and posts each non-empty line for the object, carriage returns
   removed: kind 0 as errors (" %s"), 1 as warnings, any other as posts. */
ZOV_API void redirect_close_and_post(t_redirect *r, void *x, long kind);

/* File-system paths. 0; the system's error number; -1 for a missing path
   or a destination that is a folder. Copying onto itself does nothing; an
   existing destination file is replaced only once the new one is complete. */
ZOV_API long cocoa_utils_copyfile(const char *src, const char *dst);
ZOV_API long cocoa_utils_movefile(const char *src, const char *dst);

/* Folders by path identifier and item name. A name is an item of its
   folder or a relative path below it: empty names and "." or ".." parts
   form no path. */

/* Replaces the item dstname of the folder dstpath with a copy of the folder
   srcpath, leaving out every item whose path below the copy holds one of
   the skip names (symbols; null or none: everything), or with move, with
   the folder itself. The old item goes only once the new one is complete.
   0 and, when newpath is given, the new folder's identifier; the system's
   error number; 1 when a path cannot be formed. */
ZOV_API long cocoa_utils_path_copyfolder(short srcpath, short dstpath, const char *dstname, short *newpath,
                                         t_atomarray *skip, long move);
/* Deletes the item with everything inside it. 0; the system's error number;
   1 when nothing is there or the path cannot be formed. */
ZOV_API long cocoa_utils_path_deletefolder(short path, const char *name);
/* Removes the extended attribute from the item (the folder itself for a
   null or empty name) and, for a folder, from everything below it, without
   following symbolic links. 0, or -1 when the item is not there or the path
   cannot be formed. */
ZOV_API long cocoa_utils_removexattr(short path, const char *name, const char *attrname);
/* The user's application-support folder: $XDG_DATA_HOME, else
   ~/.local/share, made when missing. *path is left alone when it cannot be
   had. */
ZOV_API void cocoa_utils_appsupportfolderpath(short *path);
/* The data folder the system shares among its users: the first existing
   absolute folder of $XDG_DATA_DIRS (by default /usr/local/share, then
   /usr/share). *path is left alone when there is none. */
ZOV_API void cocoa_utils_usersharedfolderpath(short *path);

struct platform_bundle;

/* The bundle whose code holds the function: of the bundle folders that
   enclose its loaded image (each cut just before a "Contents"), the one
   identified as "com.orvane.Zov" (without regard to case), else the
   innermost. Null for an image in no bundle and for an address in no
   loaded image. The bundle is the kernel's and lasts for the process. */
ZOV_API struct platform_bundle *GetCurrentlyExecutingBundleOfFunction(const void *function);
/* The same for the kernel's own code. */
ZOV_API struct platform_bundle *GetCurrentlyExecutingBundle(void);

/* The first weekday of the user's calendar: 1 Sunday ... 7 Saturday. */
ZOV_API long cocoa_utils_getfirstweekday(void);

/* Real-time scheduling of the calling thread. Period, computation and
   constraint in nanoseconds; 0, or -1 when the system refuses the real-time
   policy (the thread keeps its priority). */
ZOV_API int mach_set_realtime(uint64_t period, uint64_t computation, uint64_t constraint);
/* Logs the calling thread's real-time constraints under the label, or an
   error line when the thread has none. */
ZOV_API void mach_dump_realtime_constraints(const char *label);

/* The host audio program's major version, from the text bound to
   "##DovaVersionString##": 0, or -1 when none is bound. */
ZOV_API long dova_major_version(t_atom_long *version);

/* Device-kind codes of device files. */
#define ZDEV_TYPE_AUDIO 0x61616161U          /* 'aaaa' */
#define ZDEV_TYPE_MIDI 0x6D6D6D6DU           /* 'mmmm' */
#define ZDEV_TYPE_INSTRUMENT 0x69696969U     /* 'iiii' */
#define ZDEV_TYPE_MIDIGENERATOR 0x6E616767U  /* 'nagg' */
#define ZDEV_TYPE_MIDITRANSFORM 0x6E617474U  /* 'natt' */

/* 1 for the processing kinds: audio, instrument and MIDI. */
ZOV_API long is_processing_zdev_type(uint32_t code);
/* The code of device kind 1 to 5 as the device-type menu numbers them, else 0. */
ZOV_API uint32_t zdevtype_to_fourcharcode(long index);

ZOV_EXTERN_C_END

#endif
