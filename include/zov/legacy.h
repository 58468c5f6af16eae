/* The older class set-up: a class is described call by call between the
   opening and the closing of an installation, and its objects are known by
   the address of a method-list variable owned by the class's code. Valid C. */
#ifndef ZOV_LEGACY_H
#define ZOV_LEGACY_H

#include "zov/class.h"
#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* Valid only while an installation is open. Type codes end with 0. */
ZOV_API void setup(messlist **ident, method makefun, method freefun, t_ptr_int size, method menufun,
                   short type, ...);
ZOV_API void c_new(t_symbol *name, method freefun, t_ptr_int size, long compact, long noinlet);
/* Returns the file-name symbol. */
ZOV_API t_symbol *class_setname(const char *classname, const char *filename);
ZOV_API void addmess(method f, const char *s, short type, ...);
ZOV_API void c_addmess(method f, t_symbol *s, short type, ...);
ZOV_API void addbang(method f);
ZOV_API void addint(method f);
ZOV_API void addfloat(method f);
/* Inlet methods "in1".."in9" and "ft1".."ft9"; return the selector. */
ZOV_API t_symbol *addinx(method f, short n);
ZOV_API t_symbol *addftx(method f, short n);
ZOV_API void class_noinlet(t_class **c);
ZOV_API void class_setnoinlet(t_class *c);

/* Making objects of a legacy class. */
ZOV_API void *newobject(messlist *maclass);
ZOV_API void *obj_new(messlist **ident, method setupfn);
ZOV_API void *box_obj_new(messlist **ident, method setupfn);
ZOV_API void *c_newobject(messlist *maclass);
ZOV_API void *newinstance(t_symbol *s, short argc, t_atom *argv);

ZOV_API short defvolume(void);
/* One hexadecimal digit each for major, minor and fix; 0x4000 is added in a
   stand-alone application. */
ZOV_API long zovversion(void);
ZOV_API void zovversion_set(long version);
/* Non-zero while a free function runs. */
ZOV_API long within_freeobject(void);

ZOV_EXTERN_C_END

#endif
