/* Tables about class names that the start-up files fill: which file
   provides which object names and which help file documents them, the help
   categories of classes, box texts, patcher tags and general help names,
   and the object list's categories (the finder). Also small queries about
   patchers. Main thread only. Valid C and C++. */
#ifndef ZOV_NAMETAB_H
#define ZOV_NAMETAB_H

#include "zov/linklist.h"
#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* One object name that a file provides. */
typedef struct _nametab_entry {
    t_symbol *objectname;
    t_symbol *filename;
    t_symbol *helpname;  /* the file name when none was given */
    t_symbol *helptab;   /* the tab of the help patcher to open, or null */
    char startup;        /* 1 when made while the application's "init" folder loaded */
} t_nametab_entry;

/* The files that share one help name; further files are not recorded. */
#define NAMETAB_MAXHELPFILES 16
typedef struct _nametab_filenames {
    t_atom_long count;
    t_symbol *names[NAMETAB_MAXHELPFILES];
} t_nametab_filenames;

/* Set by the application while its own "init" start-up folder loads. */
ZOV_API extern long g_zov_startupload_init;

/* Name tables. */
ZOV_API void nametab_add(t_symbol *objectname, t_symbol *filename, t_symbol *helpname, t_symbol *helptab);
/* buf holds 512 bytes: the entry's file name and 1, or the object name and 0. */
ZOV_API long nametab_filename(char *buf, t_symbol *objectname);
/* buf holds 256 bytes: the help name and 1, or an empty text and 0. An entry
   whose help name has no text gives 1 and leaves buf alone. */
ZOV_API long nametab_helpname(char *buf, t_symbol *objectname);
ZOV_API t_symbol *nametab_helptab(t_symbol *objectname);
/* The file's entries (t_nametab_entry), or null; *stripped receives the file
   name without a patcher's or an external's suffix. */
ZOV_API t_linklist *nametab_oblist(const char *filename, t_symbol **stripped);
/* The number of object names of the file plus 1. */
ZOV_API long nametab_objectcount(const char *filename);
/* Indices 0 to count-1 give the file's object names and 1; the index count
   gives the stripped file name, and 1 only when the file has names. */
ZOV_API long nametab_objectname_index(const char *filename, long index, t_symbol **name);
ZOV_API long nametab_objectname(const char *filename, t_symbol **name);
ZOV_API t_nametab_filenames *nametab_filenames_for_helpname(t_symbol *helpname);
/* Object names matching a pattern of two or more characters: mode 1 those
   that begin with it, another non-zero mode those that hold it after their
   first character, 0 those that hold it anywhere. The caller frees *array
   with sysmem_freeptr. A shorter pattern leaves both outputs alone. */
ZOV_API void nametab_getmatches(const char *pattern, long *count, t_symbol ***array, long mode);
/* While a class from a file installs: the entry's object name becomes an
   alias unless a box class of that name (without regard to case) is loaded. */
ZOV_API void nametab_makealias(t_nametab_entry *entry);
/* While a class installs: the name becomes an alias whatever classes are
   loaded. Returns the alias list's previous head (opaque; null when the
   list was empty or no installation is open). A null or empty name adds
   nothing. */
ZOV_API void *alias(const char *name);

/* Help categories. The receiver is the application object. */
ZOV_API void nametab_defineclassnamehelpcategory(void *receiver, t_symbol *classname, t_symbol *category);
ZOV_API void nametab_definetexthelpcategory(void *receiver, t_symbol *firstword, t_symbol *category);
ZOV_API void nametab_definetaghelpcategory(void *receiver, t_symbol *tag, t_symbol *category);
ZOV_API void nametab_definegeneralhelpcategory(void *receiver, t_symbol *helpname, t_symbol *category);
ZOV_API void nametab_definehelpnameforcategory(void *receiver, t_symbol *category, t_symbol *helpfile,
                                               t_symbol *helpitem);
/* Appends the category's help file names and item names (symbols). */
ZOV_API void nametab_entriesforcategory(t_symbol *category, t_linklist *files, t_linklist *items);
/* Every help entry that applies to the box; the arrays (either pointer may
   be null) are freed by the caller with sysmem_freeptr. */
ZOV_API void nametab_generalhelpforbox(t_object *box, long *count, t_symbol ***files, t_symbol ***items);

/* The finder: classes by category, both in case-insensitive order. */
ZOV_API long finder_symaddclass(void *receiver, t_symbol *category, t_symbol *classname);
/* The caller frees *array with sysmem_freeptr. */
ZOV_API void finder_getclasses(t_symbol *category, long *count, t_symbol ***array);
ZOV_API void finder_test(void);
ZOV_API void finder_addclass(void);

/* Patcher queries. */
ZOV_API long ispatcher(t_object *x);
ZOV_API long isbpatcher(t_object *x);
ZOV_API long isnewex(t_object *x);
/* -1 when the "newobj" box's object understands the selector, else 0. */
ZOV_API long newex_knows(t_object *box, t_symbol *selector);
/* The top-level patcher of the object's patcher (its "#P", or the object
   itself when it is a patcher), or null. */
ZOV_API t_object *object_top_patcher(t_object *x);
/* As object_top_patcher; when that gives nothing, the top-level patcher of
   the object reached by the first connection of x's first outlet (an
   inlet's owner for an inlet). */
ZOV_API t_object *object_top_patcher_with_fallback(t_object *x);
/* The next subpatcher, or null; *index counts up with each call. */
ZOV_API void *object_subpatcher(t_object *x, long *index, void *arg);
/* fn(patcher, arg) on every patcher once; a non-zero answer ends the walk
   of that top-level patcher. */
ZOV_API long patcher_eachdo(long (*fn)(t_object *patcher, void *arg), void *arg);
ZOV_API long is_loading_patcher_or_in_ui_command(void);

ZOV_EXTERN_C_END

#endif
