/* Classes that are not built in, loaded on demand from external-object
   bundles: the lookups that find a loaded class (also without regard to
   case), the file-type lists a search for one uses, and where a class came
   from. A bundle's executable exports the entry point "ext_main" (or
   "main"), which is called once, with the bundle, while the class loads.
   Valid C and C++. */
#ifndef ZOV_EXTERNAL_H
#define ZOV_EXTERNAL_H

#include "zov/class.h"
#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* Groups of typelist_make, appended in this order whatever the order of
   the bits: 2, 1, 4, 8, 0x10, 0x20, 0x40. */
enum e_typelist_flags {
    TYPELIST_ZOVFILES = 0x01,    /* patchers, text, projects and packages */
    TYPELIST_EXTERNS = 0x02,     /* external-object bundles ('iLaX') */
    TYPELIST_COLLECTIVES = 0x04, /* 'zv@c' */
    TYPELIST_DEVICES = 0x08,     /* 'zdev' */
    TYPELIST_SNAPSHOTS = 0x10,   /* 'zv@s' */
    TYPELIST_GENPATCHERS = 0x20, /* 'tDSP', 'tVDR' */
    TYPELIST_SNIPPETS = 0x40     /* 'zSnp' */
};

/* Room for every code typelist_make can write. */
#define TYPELIST_MAXTYPES 16

/* The class registered under the name, or under the name without an
   external's suffix ("foo.zvo" finds "foo"); null otherwise. A null name
   space means "nobox"; a name space that has no table yet gets an empty
   one. */
ZOV_API t_class *class_getifloaded(t_symbol *name_space, t_symbol *classname);
/* As class_getifloaded, then the same two names without regard to ASCII
   case: the first match in the table's slot order. */
ZOV_API t_class *class_getifloaded_casefree(t_symbol *name_space, t_symbol *classname);
/* The case-free lookup; on a miss the class is loaded from a file when
   that may be tried, and looked up again. */
ZOV_API t_class *class_findbyname_casefree(t_symbol *name_space, t_symbol *classname);
/* The name under which a box class matching case-free is registered
   (loading it when needed), or null. */
ZOV_API t_symbol *auxtable_checksym(t_symbol *classname);

/* Posts that it is no longer supported; 0. */
ZOV_API long force_install(void);

/* Fills types (TYPELIST_MAXTYPES codes) with the groups of the flags and
   returns their number, also stored in *numtypes. */
ZOV_API short typelist_make(uint32_t *types, long flags, short *numtypes);

/* The folder a class was loaded from ("filevolume"): 0 for built-in
   classes. class_setpath gives -1 for a null class, else 0. */
ZOV_API t_zov_err class_setpath(t_class *c, short path);
ZOV_API short class_getpath(t_class *c);

/* The process's one note-id counter, a std::atomic<uint64_t> from 1000:
   each bundle carries its own copy of the DSP library, and every copy
   counts on this one so that note ids stay unique in the process. */
ZOV_API void *zov_note_id_counter(void);

ZOV_EXTERN_C_END

#endif
