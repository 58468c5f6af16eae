/* Reference pages and class information: the page name filed for an object
   name, an object's own page name, and the class-information queries,
   which answer none in this system. Valid C and C++. */
#ifndef ZOV_REFPAGE_H
#define ZOV_REFPAGE_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

struct dictionary;

/* Start-up and shutdown; the shutdown then sends "killjargon" to "zov". */
ZOV_API void object_refpage_init(void);
ZOV_API void object_refpage_free(void);

/* Class information: none, apart from what a test registered. */
ZOV_API void *object_refpage_get_class_info_fromclassname(t_symbol *classname);
ZOV_API struct dictionary *object_refpage_get_class_info_fromclassname_ex(t_symbol *name_space,
                                                                          t_symbol *classname);
ZOV_API long object_refpage_get_class_info(void);
ZOV_API void *object_refpage_get_fallback_dictionary_item(t_object *x, ...);

/* The name under which the object name's reference page is filed. */
ZOV_API t_symbol *object_refpage_objname2objname(t_symbol *objname);
ZOV_API t_symbol *object_refpage_objname2objname_impl(t_symbol *objname, t_object *x);

/* A "refpagename" method is called with the object and a text buffer of
   REFPAGENAME_BUFSIZE bytes holding a name, which it may rewrite (at most
   that many bytes, its terminating zero included). */
#define REFPAGENAME_BUFSIZE 1024

/* The object's own page name into name (size bytes): from its
   "refpagename" method, else its box's "instancehelpname"; the buffer is
   left as it was when neither gives one. 0 when a name was written, else -1. */
ZOV_API long object_getrefpagefilename_ext(t_object *x, t_symbol *name_space, char *name, long size);
ZOV_API long object_getrefpagefilename(t_object *x, char *name, long size);
/* No help files: the buffer keeps what the caller put in it. */
ZOV_API void object_gethelpfilename(t_object *x, char *name, long size);
ZOV_API t_symbol *object_gethelpfiletab(t_object *x);

/* 1 for an export-compiler class ("pexo_" first, in no name space or
   "pexo"); its short name without the prefix into *shortname when asked. */
ZOV_API long object_classname_ispexo(t_symbol *name_space, t_symbol *classname, t_symbol **shortname);

/* Method objects' documentation flags; flags 0x200 documents wrapper
   methods, 0x400 snapshot methods. */
ZOV_API long object_refpage_method_is_groupreference(void *ignored, t_object *m);
ZOV_API long object_refpage_method_is_undocumented(t_object *x, t_object *m, long flags);

ZOV_EXTERN_C_END

#endif
