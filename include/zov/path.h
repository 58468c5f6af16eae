/* The path system: folders named by path ids, files by a path id and a
   name, path-name conversion, folder iteration, path lists and file
   operations. Path ids are 16-bit: -1 ... -32767 folders of the path
   table, 0 the default folder, 1 and above open collectives. Results are
   0 for success and -1 (or a platform code) for failure. Path-name buffers
   hold 2,048 bytes. Valid C and C++. */
#ifndef ZOV_PATH_H
#define ZOV_PATH_H

#include "zov/sysfile.h"
#include "zov/types.h"

#include <stdint.h>

ZOV_EXTERN_C_BEGIN

#define MAX_PATH_CHARS 2048
#define MAX_FILENAME_CHARS 512

/* File access permissions. */
enum e_path_permission {
    PATH_READ_PERM = 1,
    PATH_WRITE_PERM = 2,
    PATH_RW_PERM = 3
};

/* Separator styles. */
typedef enum {
    pathstyle_default = 0,
    pathstyle_native = 1,
    pathstyle_colon = 2,
    pathstyle_slash = 3,
    pathstyle_backslash = 4
} e_pathstyle;

/* Forms of a path name. */
typedef enum {
    pathform_asis = 0,
    pathform_absolute = 1,
    pathform_relative = 2,
    pathform_boot = 3,
    pathform_support = 4,
    pathform_posix = 5,
    pathform_desktop = 6,
    pathform_home = 7,
    pathform_tempfolder = 8,
    pathform_userfolder = 9,
    pathform_database = 10,
    pathform_pluginfo = 11,
    pathform_package = 12,
    pathform_project = 13,
    pathform_patcher = 14
} e_pathform;

/* File information. flags: 1 alias, 2 folder, 4 package. */
typedef struct _fileinfo {
    uint32_t type;
    uint32_t creator;
    int32_t flags;
} t_fileinfo;

enum e_fileinfo_flags {
    FILEINFO_ALIAS = 1,
    FILEINFO_FOLDER = 2,
    FILEINFO_PACKAGE = 4
};

/* A reference to an existing item, with what is known of it. Dates are
   seconds since 1 January 1904. */
typedef struct _fileref {
    uint64_t fr_flags;      /* 1 a folder, 2 a package, 4 the type is settled */
    int16_t fr_parent;      /* path id of the folder holding it; 0 until known */
    uint64_t fr_ref[10];    /* the platform's reference (80 bytes) */
    t_symbol *fr_name;      /* the item's own name, null until asked */
    uint32_t fr_type;
    uint32_t fr_creator;
    uint64_t fr_package;    /* 0 untested, 1 a package, 2 not */
    uint64_t fr_created;    /* 0: the dates were not read */
    uint64_t fr_modified;
    uint64_t fr_accessed;
    uint64_t fr_size;
} t_fileref;

enum e_fileref_flags {
    FILEREF_FOLDER = 1,
    FILEREF_PACKAGE = 2,
    FILEREF_TYPE_SETTLED = 4
};

/* One folder of a path list. */
typedef struct _pathlink {
    int16_t l_path;
    int16_t l_root;      /* the top-level folder whose addition brought it in */
    int16_t l_mark;
    struct _pathlink *l_next;
    int16_t l_parent;    /* the folder whose walk added it; 0 at top level */
    int16_t l_recursive;
} t_pathlink;

/* The open iteration of a folder (path_openfolder). */
typedef struct _folderstate t_folderstate;

/* Iteration flags. */
enum e_path_folderflags {
    PATH_FOLDER_PACKAGES_AS_FOLDERS = 1,
    PATH_FOLDER_TYPE_OPTION = 2,
    PATH_FOLDER_NO_ALIASES = 4
};

/* Application folders and start-up. */
ZOV_API void path_initappname(void);
ZOV_API void path_getappfileref(void);
/* The application name and file name (up to 511 bytes each). */
ZOV_API const char *path_getappname(void);
ZOV_API const char *path_getappfilename(void);
ZOV_API void path_init(void);
ZOV_API void path_getboot(void);
ZOV_API void path_getplugpaths(void);
ZOV_API void path_getapppaths(void);
ZOV_API void path_buildresources(void);
/* The folders that replace the search path for the current event: the
   count, and a new array of them (the caller frees it) in *paths. */
ZOV_API short path_getsearchpath_forcontext(short *count, short **paths);
ZOV_API short path_getapppath(void);
ZOV_API short path_getsupportpath(void);
ZOV_API short path_resourcespath(void);
ZOV_API short path_zfd_getapppath(char *name);
/* Host mode: non-zero when the path names the application's own bundle. */
ZOV_API long path_zfd_appl_iszov(const char *pathname);
/* Host mode: the plug-in support folder; 0, or -1 when there is none. */
ZOV_API short path_getpluginlibpath(short *path);

/* Ids and names. */
ZOV_API short path_topathname(short path, const char *file, char *name);
ZOV_API short path_topotentialname(short path, const char *file, char *name, short check);
ZOV_API short path_frompathname(const char *name, short *path, char *filename);
ZOV_API short path_frompotentialpathname(const char *name, short *path, char *filename);
ZOV_API short path_getname(short path, char *name, short *parent);
ZOV_API short path_getpath(short path, const char *name, short *outpath);
ZOV_API short path_createfolder(short path, const char *name, short *outpath);
ZOV_API short path_exists(short path, const char *name);
ZOV_API short path_getmoddate(short path, uint64_t *date);
ZOV_API short path_isroot(short path);
ZOV_API short path_tofsref(short path, const char *name, void *ref);
ZOV_API short path_fromfsref(const void *ref);
ZOV_API short path_extendedfileinfo(const char *name, short path, t_fileinfo *info, const uint32_t *typelist,
                                    short numtypes, short resolve);
ZOV_API short path_fileinfo(const char *name, short path, t_fileinfo *info);
ZOV_API short path_getzovfiletype(const char *name, short path, uint32_t *type);
ZOV_API short path_fileisresource(const char *name, short path);
ZOV_API short path_resolvefile(char *name, short path, short *outpath);
ZOV_API short path_resolvefile_recursive(char *name, short path, short *outpath);
ZOV_API short path_fromunicodepathname(const unsigned short *name, short *path, char *filename, short mustexist);
ZOV_API short path_topotentialunicodename(short path, const char *name, unsigned short **out, long *outlength);
ZOV_API short path_infoforopensysfile(t_filehandle f, char *name, short *path);
ZOV_API short path_getdefault(void);
ZOV_API void path_setdefault(short path, short recursive);
ZOV_API short path_userdocfolder(void);
ZOV_API short path_userfolder(void);
ZOV_API short path_desktopfolder(void);

/* Name text. */
ZOV_API short path_nameconform(const char *src, char *dst, long style, long type);
ZOV_API short path_namehasseparators(const char *name, char *flag);
ZOV_API short path_nameisrelative(const char *name, short *prefixlength);
ZOV_API void path_namefrompathname(const char *pathname, char *name);
ZOV_API void path_finalseparator(char *pathname, long style);
ZOV_API short path_splitnames(const char *pathname, char *foldername, char *filename);
ZOV_API void path_lastname(const char *pathname, char *name);
ZOV_API long path_getstyle(const char *pathname);
ZOV_API char path_getseparator(const char *pathname);
ZOV_API void path_normalize(char *pathname, char separator);
ZOV_API short path_tourl(const char *name, char *url);
ZOV_API short path_toabsolutesystempath(short path, const char *name, char *out);
ZOV_API short path_toabsoluteplatformpath(short path, const char *name, char *out, short potential);
ZOV_API void path_sanitizeplugname(const char *name, char *out);
ZOV_API void path_desanitizeplugname(const char *name, char *out);
/* A console line " %s" for each folder of the list; the same lines in a
   new zero-terminated text handle. */
ZOV_API void path_printlist(t_pathlink *list);
ZOV_API t_handle path_tobuffer(t_pathlink *list);
ZOV_API void path_printnamed(const char *name);
/* A folder by its own name: a sub-folder of the application's resources or
   its own folder, else a search-path folder of that name (nameinpath; with
   a parent, only that folder and its sub-folders). 0 when found. */
ZOV_API short path_sysnameinpath(const char *name, short *path);
ZOV_API short nameinpath(const char *name, short *path);
ZOV_API short path_nameinpath(const char *name, short parent, short *path);
ZOV_API void path_test(t_symbol *s);

/* Folder iteration, in name order. */
ZOV_API t_folderstate *path_openfolder(short path);
ZOV_API t_folderstate *path_openfolder_flags(short path, long flags);
ZOV_API short path_foldernextfile(t_folderstate *state, uint32_t *type, char *name, short flags);
ZOV_API short path_foldernextfileref(t_folderstate *state, t_fileref *ref);
ZOV_API void path_closefolder(t_folderstate *state);
ZOV_API short path_folder_is_essentially_empty(short path);

/* Path lists (named by the address of their head). */
ZOV_API void path_build(t_pathlink **list, short path, short recursive);
ZOV_API void path_removefromlist(t_pathlink **list, short path);
ZOV_API short path_addpath(short path, short recursive, short entry);
ZOV_API void path_removepath(short path);
ZOV_API void path_setpermanent(void);
ZOV_API void path_copylist(t_pathlink *list, t_pathlink **out);
ZOV_API void path_freelist(t_pathlink *list);
/* The well-known lists. */
ZOV_API extern t_pathlink *path_searchlist;
ZOV_API extern t_pathlink *path_startuplist;
ZOV_API extern t_pathlink *path_helplist;
ZOV_API extern t_pathlink *path_defaultlist;
ZOV_API extern t_pathlink *path_supportlist;

/* Files. */
ZOV_API short path_opensysfile(const char *name, short path, t_filehandle *f, short perm);
ZOV_API short path_createsysfile(const char *name, short path, uint32_t type, t_filehandle *f);
ZOV_API short path_openressysfile(const char *name, short path, t_filehandle *f, short perm);
ZOV_API short path_createressysfile(const char *name, short path, uint32_t type, t_filehandle *f);
ZOV_API short path_openresfile(const char *name, short path, short *ref, short perm);
ZOV_API void path_setexistingfile(const char *name, short path);
ZOV_API short path_docreatefolder(short path, const char *name, short *outpath, short replace);
ZOV_API short path_createnewfolder(short path, const char *name, short *outpath);
ZOV_API short path_deletefile(const char *name, short path);
ZOV_API short path_unlinkfile(const char *name, short path);
ZOV_API short path_renamefile(const char *oldname, short path, const char *newname);
ZOV_API short path_copyfile(short srcpath, const char *srcname, short dstpath, const char *dstname);
ZOV_API short path_movefile(short srcpath, const char *srcname, short dstpath, const char *dstname);
ZOV_API short path_copyfolder(short srcpath, short dstpath, const char *name, long recursive, short *outpath);
ZOV_API short path_mergefolder(short srcpath, short dstpath, const char *name, long recursive, short *outpath);
ZOV_API short path_movefolder(short srcpath, short dstpath, const char *name, short *outpath);
ZOV_API short path_deletefolder(short path, const char *name);
ZOV_API short path_overwritefile(const char *srcname, short path, const char *dstname, uint32_t type);
ZOV_API short getfiletype(const char *name, short path, uint32_t *type);
ZOV_API short path_setfileinfo(const char *name, short path, const t_fileinfo *info);
ZOV_API short path_getfiledatesandsize(const char *name, short path, uint64_t *created, uint64_t *modified,
                                       uint64_t *accessed, uint64_t *size);
ZOV_API short path_getfilemoddate(const char *name, short path, uint64_t *modified);
ZOV_API short path_setfilemoddate(const char *name, short path, uint64_t modified);
ZOV_API short path_getfilecreationdate(const char *name, short path, uint64_t *created);
ZOV_API short path_getfilesize(const char *name, short path, uint64_t *size);

/* The user's, shared and preferences folders, found from HOME and the XDG
   variables. The path-id calls answer 0 when the folder cannot be had. */
ZOV_API const char *path_userzovfolderbasename(void);
ZOV_API const char *path_userzovfolderbasename_previousversion(void);
ZOV_API const char *path_userzovfoldername(void);
ZOV_API short path_dozovfolder(short parent, char findonly);
ZOV_API short path_userzovfolder(void);
ZOV_API short path_userzovfolder_previousversion(void);
ZOV_API void path_copyuserfolder_frompreviousversion(void);
ZOV_API short path_systemzovfolder(void);
ZOV_API short path_appsupport_zovfolder(void);
ZOV_API short path_examplesfolder(void);
/* Start-up, editor modes: refreshes the examples copy when its record is
   out of date. */
ZOV_API void path_copyexamples(void);
/* The "Settings" folder; 0, or -1 when it is missing (and not made). */
ZOV_API short preferences_path(const char *name, short create, short *path);
ZOV_API short preferences_subpath(const char *name, short parent, short create, short *path);

/* The temporary folder shared by the program's running instances, and the
   temporary files of this run (deleted at quit). */
ZOV_API short path_tempfolder(void);
/* A unique name in the temporary folder; -1 when there is no folder. */
ZOV_API short path_tempfilename(const char *name, char *outname, short *outpath);
ZOV_API short path_copytotempfile(short srcpath, const char *srcname, short *outpath, char *outname);
ZOV_API void path_deltempfile(void *entry);
ZOV_API void path_deletetempfiles(void);

/* The numbered search-path entries (1-4 built in, 5 on the user's) and
   their preference file "zovsearchpaths.txt". Kinds: 1 search path, 3 help
   path, 0 start-up path. */
ZOV_API short path_expandsearchnames(short n, short reading, long flags);
ZOV_API short path_setprefstring(short kind, short n, t_symbol *path, long flags, t_symbol *label, short save);
ZOV_API short path_getprefstring(short kind, short n, t_symbol **out);
ZOV_API short path_getpreflabel(short kind, short n, t_symbol **out);
ZOV_API short path_getprefflags(short kind, short n, long *out);
ZOV_API short path_getprefsize(short kind);
ZOV_API void path_addnamed(long kind, const char *name, short recursive, short ignored);
ZOV_API void path_removenamed(short ignored, const char *name);
ZOV_API void path_saveprefpaths(void);
ZOV_API void path_initprefs(void);
ZOV_API void path_getprefpaths(void);
/* The application object's "setsearchpath" (recursive 1) and
   "setsearchpath_nonrecursive" (0): [number] [path [label]]. */
ZOV_API void path_setsearchpath(long argc, const t_atom *argv, short recursive);
ZOV_API void path_sethelppath(t_symbol *path);
/* Sends the receiver's object the application folder's name with a final
   '/' as its selector. */
ZOV_API void path_sendapppath(t_symbol *receiver);

/* The search-path cache, null until path_buildcache; and its dump. */
ZOV_API void *path_getcache(void);
ZOV_API void path_buildcache(void);
ZOV_API void path_dumppathcache(void);

/* Single files in the search path, known locations and project folders. */
ZOV_API short path_addfile(const char *pathname);
ZOV_API short path_removefile(const char *pathname);
ZOV_API long path_addfiles(long count, t_symbol **paths);
ZOV_API long path_removefiles(long count, t_symbol **paths);
ZOV_API long path_file_inpreferences(const char *pathname);
ZOV_API void path_readfiles_frompreferences(void);
ZOV_API long path_addfolders(long count, t_symbol **paths);
ZOV_API long path_canaddpath(short path);
ZOV_API long path_insearchpath(short path);
ZOV_API long path_inpath(short a, short b);
ZOV_API long path_isknownlocation(short path);
ZOV_API long path_inprojectfolder(short path);
ZOV_API long path_inprojectfolder_test(short path);
ZOV_API long path_namesfolder(short path, const char *name, long packages);
/* The folder of a collective volume's file and the collective's name; -1
   when the volume is not an open collective. */
ZOV_API short path_collpathnamefrompath(short vol, short *path, char *name);

/* Finding a file by name along the search list. name is an in-and-out
   buffer of 2,048 bytes: in, the name looked for; out, the name as found.
   0 with the folder's id and the file's type written when found; non-zero
   otherwise, the name unchanged. A count of 0 or less accepts every type. */
ZOV_API short locatefile_extended(char *name, short *outvol, uint32_t *outtype, const uint32_t *typelist,
                                  short numtypes);

ZOV_EXTERN_C_END

#endif
