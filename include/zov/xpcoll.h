/* Collectives: one file carrying a flat set of named files, opened as a
   volume whose entries the path system finds by name. */
#ifndef ZOV_XPCOLL_H
#define ZOV_XPCOLL_H

#include "zov/sysfile.h"
#include "zov/types.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct _xpcoll t_xpcoll;
typedef struct _xpcentry t_xpcentry;

/* Entry flags. */
enum {
    XPCOLL_FLAG_LOAD = 1,        /* loaded when opened with loading */
    XPCOLL_FLAG_HIDDEN = 2,      /* never found by name */
    XPCOLL_FLAG_RESLIST = 4,     /* listed from a resource file */
    XPCOLL_FLAG_EXTRACT = 8,     /* copied to the temporary folder at open */
    XPCOLL_FLAG_MAIN = 16,       /* the main document */
    XPCOLL_FLAG_LOWPRIORITY = 32,/* a file of that name elsewhere wins */
    XPCOLL_FLAG_NOMERGE = 64     /* left out of merges */
};

/* Writing. */
ZOV_API long xpcoll_beginwrite(const char *name, short path, t_xpcoll **x);
ZOV_API long xpcoll_beginwritetofilehandle(const char *name, short path, t_filehandle f, t_xpcoll **x);
/* The new entry, or null (nothing added) when its bytes were not written
   in full or would not fit the 32-bit offset and size fields. */
ZOV_API t_xpcentry *xpcoll_addhandle(t_xpcoll *x, t_handle h, const char *name, uint32_t type,
                                     uint32_t restype, short resid, long flags, uint32_t moddate);
ZOV_API t_xpcentry *xpcoll_addfilehandle(t_xpcoll *x, const char *name, t_filehandle f, uint32_t type,
                                         uint32_t moddate, long flags);
/* 0, or -1 after posting the first write error of the collective. */
ZOV_API long xpcoll_endwrite(t_xpcoll *x);

/* Reading. */
ZOV_API long xpcoll_loaddirectory(t_xpcoll *x);
ZOV_API void xpcoll_setdebug(long on);

/* The open collectives. */
ZOV_API void xpcoll_init(void);
ZOV_API void xpcoll_close(void);
ZOV_API t_xpcoll *xpcoll_open(const char *name, short path, uint32_t type, long load, long loadarg,
                              void *loaddata);
ZOV_API t_xpcoll *xpcoll_opensysfile(const char *name, uint32_t type, t_filehandle f, long load, long loadarg,
                                     void *loaddata);
ZOV_API t_xpcoll *xpcoll_newfile(const char *name, short path, short perm);
/* The first open collective holding that name, else (with a handle and
   create) a new one in memory holding the handle's bytes under the name. */
ZOV_API t_xpcoll *xpcoll_fromnameddata(t_handle h, long create, const char *name);
ZOV_API long xpcoll_load(t_xpcoll *x, long loadarg, void *loaddata);
typedef void (*xpcoll_clientfn)(void *arg, t_xpcoll *x, t_object *loaded);
ZOV_API void xpcoll_setclientcallback(t_xpcoll *x, void *arg, xpcoll_clientfn fn);
/* Loads a document of a collective's volume by name and type; the patcher
   loader sets it. Without one, load at open loads nothing. */
typedef t_object *(*xpcoll_loadhook)(const char *name, short vol, uint32_t type);
ZOV_API void xpcoll_setloadhook(xpcoll_loadhook hook);
ZOV_API void xpcoll_free(t_xpcoll *x);
ZOV_API void xpcoll_reference(t_xpcoll *x);
ZOV_API void xpcoll_dereference(t_xpcoll *x);
ZOV_API t_xpcoll *xpcoll_fromvolid(short vol);
ZOV_API short xpcoll_voltoname(short vol, char *name);
ZOV_API short xpcoll_getvol(t_xpcoll *x);
ZOV_API short xpcoll_getpath(t_xpcoll *x);
ZOV_API short xpcoll_gettemppath_forinstance(t_xpcoll *x);
ZOV_API short xpcoll_sourcetype(const char *name, short vol);
ZOV_API t_xpcentry *xpcoll_getnamedentry(t_xpcoll *x, t_symbol *name);
ZOV_API short xpcoll_filesearch(char *name, short vol, short *path, uint32_t *type, const uint32_t *types,
                                short count, short *lowpriority);
ZOV_API short xpcoll_gettype(const char *name, short vol, const uint32_t *types, short count, uint32_t *type);
ZOV_API long xpcoll_openfile(const char *name, short vol, t_filehandle *f, short perm);
ZOV_API long xpcoll_openentry(t_xpcoll *x, t_xpcentry *e, t_filehandle *f);
ZOV_API short xpcoll_extload(const char *name, t_symbol *classname, short vol);
/* Writes the collective the device's top patcher came from back into the
   device's project folder; 0, or -1 when unresolved conflicts stop it. */
ZOV_API long xpcoll_unfreezedevice(t_xpcoll *x, t_object *patcher, t_object *device);

#ifdef __cplusplus
}
#endif

#endif
