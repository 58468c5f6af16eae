/* Typed message dispatch: method lookup by selector, argument checking and
   conversion, typed calls, direct calls with up to eight pointer-size
   arguments, typed wrappers of private methods and the convenience calls
   that build an atom list from single values or arrays. Valid C and C++. */
#ifndef ZOV_DISPATCH_H
#define ZOV_DISPATCH_H

#include "zov/class.h"
#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* Lookups. */

/* The entry a message would call, or null; posts nothing except for a
   corrupt object. With exact non-zero the "anything" entry is never given. */
ZOV_API messlist *typedmess_lookup_quiet(void *x, t_symbol *s, long exact);
/* The same; a miss posts "doesn't understand \"%s\"" on the object. */
ZOV_API messlist *typedmess_lookup(void *x, t_symbol *s, long exact);
ZOV_API messlist *object_mess(void *x, t_symbol *s);
ZOV_API messlist *class_mess(t_class *c, t_symbol *s);
/* Without the "free" rule; null on a miss. */
ZOV_API messlist *class_fastmess(t_class *c, t_symbol *s);
/* "free" gives object_free, a miss method_false. */
ZOV_API method class_method(t_class *c, t_symbol *s);
/* The object's instance method, else the class's; null when absent. */
ZOV_API t_object *object_getmethod_object(void *x, t_symbol *s);

/* Function lookups for callers that cache them. */
ZOV_API method zgetfn(void *x, t_symbol *s);
ZOV_API method getfn(void *x, t_symbol *s);
ZOV_API method egetfn(void *x, t_symbol *s);
ZOV_API method object_getmethod(void *x, t_symbol *s);
/* object_getmethod, with 0 where that gives method_false. */
ZOV_API method my_object_getmethod(void *x, t_symbol *s);
ZOV_API method object_method_direct_getmethod(void *x, t_symbol *s);
/* The object that really receives a direct call (a decorator's answer). */
ZOV_API void *object_method_direct_getobject(void *x, t_symbol *s);

ZOV_API messlist *object_typedwrapper_get(void *x, t_symbol *s);
ZOV_API messlist *class_typedwrapper_get(t_class *c, t_symbol *s);

/* Typed calls. A negative count counts as none. */

/* The method's result, or null when no method is found. */
ZOV_API void *typedmess(void *x, t_symbol *s, short ac, t_atom *av);
/* Calls the given entry, converting the atoms first. */
ZOV_API void *typedmess_fun(void *x, messlist *m, t_symbol *s, short ac, t_atom *av);
/* 0, -1 bad arguments, -2 extra arguments (outac then counts the used
   ones), -3 missing arguments. outav may be null: then only the checks and
   the count are done; otherwise it holds room for 8 atoms. */
ZOV_API long typedmess_checkandconverttypes(messlist *m, long ac, const t_atom *av, long *outac,
                                            t_atom *outav);
/* Call with converted atoms (no object argument in funcall: constructors).
   Null for an unsupported mix of integer and floating arguments. */
ZOV_API void *ob_funcall(method f, void *x, t_symbol *s, long ac, const t_atom *av);
ZOV_API void *funcall(method f, t_symbol *s, long ac, const t_atom *av);

/* Direct call. object_method always reads eight pointer-size arguments
   after the selector, passed or not; callers that know their count use
   object_method_imp. Never pass doubles through either. */
ZOV_API void *object_method(void *x, t_symbol *s, ...);
/* Callers compiled against this header pad the call with null pointers, so
   the eight reads never run past the arguments actually passed. */
#define object_method(...) object_method(__VA_ARGS__, (void *)0, (void *)0, (void *)0, (void *)0, \
                                         (void *)0, (void *)0, (void *)0, (void *)0)
ZOV_API void *object_method_imp(void *x, t_symbol *s, void *p1, void *p2, void *p3, void *p4, void *p5,
                                void *p6, void *p7, void *p8);

/* A null selector takes it from the first atom when that is a symbol, else
   "list". rv (may be null) receives the method's result. 0 or -1. */
ZOV_API t_zov_err object_method_typed(void *x, t_symbol *s, long ac, t_atom *av, t_atom *rv);
ZOV_API t_zov_err object_method_typedfun(void *x, messlist *m, t_symbol *s, long ac, t_atom *av,
                                         t_atom *rv);

/* Type codes follow the selector text, ending with 0. 0, or -2. */
ZOV_API t_zov_err class_addtypedwrapper(t_class *c, method m, const char *name, ...);

/* Values. The atoms of a get are allocated by the callee when *ac is 0 or
   *av is null; the caller frees them with sysmem_freeptr. */
ZOV_API t_zov_err object_getvalueof(void *x, long *ac, t_atom **av);
ZOV_API t_zov_err object_setvalueof(void *x, long ac, t_atom *av);
ZOV_API t_zov_err object_getvalueof_ext(void *x, long *ac, t_atom **av, void *extra);
ZOV_API t_zov_err object_setvalueof_ext(void *x, long ac, t_atom *av, void *extra);
/* One symbol atom "object (classname)". */
ZOV_API t_zov_err object_getvalueof_default(void *x, long *ac, t_atom **av);
ZOV_API void object_method_obsolete(void);

/* Convenience calls. object_method_X builds an atom list and calls
   object_method_typed; call_method_X calls the function directly as
   f(x, s, count, atoms, rv) and gives -2 for a null function. Arrays with a
   null pointer or a count of 0 or less give an empty list. */
ZOV_API t_zov_err object_method_attrval(void *x, t_symbol *s, t_symbol *attrname, void *obj, t_atom *rv);
ZOV_API t_zov_err object_method_objval(void *x, t_symbol *s, void *obj, t_atom *rv);
/* The list made by atom_setformat_va from the format and the values that
   follow it; the result atom comes before the format. */
ZOV_API t_zov_err object_method_format(void *x, t_symbol *s, t_atom *rv, const char *fmt, ...);
ZOV_API t_zov_err object_method_char(void *x, t_symbol *s, unsigned char v, t_atom *rv);
ZOV_API t_zov_err object_method_long(void *x, t_symbol *s, t_atom_long v, t_atom *rv);
ZOV_API t_zov_err object_method_float(void *x, t_symbol *s, float v, t_atom *rv);
ZOV_API t_zov_err object_method_double(void *x, t_symbol *s, double v, t_atom *rv);
ZOV_API t_zov_err object_method_sym(void *x, t_symbol *s, t_symbol *v, t_atom *rv);
ZOV_API t_zov_err object_method_obj(void *x, t_symbol *s, void *v, t_atom *rv);
ZOV_API t_zov_err object_method_char_array(void *x, t_symbol *s, long ac, const unsigned char *av, t_atom *rv);
ZOV_API t_zov_err object_method_long_array(void *x, t_symbol *s, long ac, const t_atom_long *av, t_atom *rv);
ZOV_API t_zov_err object_method_float_array(void *x, t_symbol *s, long ac, const float *av, t_atom *rv);
ZOV_API t_zov_err object_method_double_array(void *x, t_symbol *s, long ac, const double *av, t_atom *rv);
ZOV_API t_zov_err object_method_sym_array(void *x, t_symbol *s, long ac, t_symbol *const *av, t_atom *rv);
ZOV_API t_zov_err object_method_obj_array(void *x, t_symbol *s, long ac, void *const *av, t_atom *rv);

ZOV_API t_zov_err call_method_typed(method m, void *x, t_symbol *s, long ac, t_atom *av, t_atom *rv);
ZOV_API t_zov_err call_method_attrval(method m, void *x, t_symbol *s, t_symbol *attrname, void *obj,
                                      t_atom *rv);
ZOV_API t_zov_err call_method_objval(method m, void *x, t_symbol *s, void *obj, t_atom *rv);
ZOV_API t_zov_err call_method_format(method m, void *x, t_symbol *s, t_atom *rv, const char *fmt, ...);
ZOV_API t_zov_err call_method_char(method m, void *x, t_symbol *s, unsigned char v, t_atom *rv);
ZOV_API t_zov_err call_method_long(method m, void *x, t_symbol *s, t_atom_long v, t_atom *rv);
ZOV_API t_zov_err call_method_float(method m, void *x, t_symbol *s, float v, t_atom *rv);
ZOV_API t_zov_err call_method_double(method m, void *x, t_symbol *s, double v, t_atom *rv);
ZOV_API t_zov_err call_method_sym(method m, void *x, t_symbol *s, t_symbol *v, t_atom *rv);
ZOV_API t_zov_err call_method_obj(method m, void *x, t_symbol *s, void *v, t_atom *rv);
ZOV_API t_zov_err call_method_char_array(method m, void *x, t_symbol *s, long ac, const unsigned char *av,
                                         t_atom *rv);
ZOV_API t_zov_err call_method_long_array(method m, void *x, t_symbol *s, long ac, const t_atom_long *av,
                                         t_atom *rv);
ZOV_API t_zov_err call_method_float_array(method m, void *x, t_symbol *s, long ac, const float *av,
                                          t_atom *rv);
ZOV_API t_zov_err call_method_double_array(method m, void *x, t_symbol *s, long ac, const double *av,
                                           t_atom *rv);
ZOV_API t_zov_err call_method_sym_array(method m, void *x, t_symbol *s, long ac, t_symbol *const *av,
                                        t_atom *rv);
ZOV_API t_zov_err call_method_obj_array(method m, void *x, t_symbol *s, long ac, void *const *av,
                                        t_atom *rv);

ZOV_EXTERN_C_END

#endif
