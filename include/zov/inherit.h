/* Class inheritance and super calls: deriving a class from another at run
   time, constructing a subclass instance through the superclass's
   constructor, and calling the next implementation of a method up the
   chain. Valid C and C++. */
#ifndef ZOV_INHERIT_H
#define ZOV_INHERIT_H

#include "zov/class.h"
#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* Call after class_new and before adding the subclass's own methods: the
   subclass takes over the superclass's layout settings, its constructor and
   destructor where it has none, its methods (marked "derived") and its
   attributes (but those with a non-zero "dontinherit"). 0. */
ZOV_API t_zov_err class_subclass(t_class *superclass, t_class *subclass);

/* From a subclass constructor: runs the superclass's constructor so that
   its object_alloc makes an instance of the subclass. The constructor's
   result, or null when c has no superclass or it cannot be found. */
ZOV_API void *class_super_construct(t_class *c, ...);
ZOV_API void *class_super_construct_imp(t_class *c, void *p1, void *p2, void *p3, void *p4, void *p5,
                                        void *p6, void *p7, void *p8);

/* Calls the next implementation of the selector above the class whose
   method is running for x on this thread. The method's result, or null
   after posting "object_super_method: no super class or method for %s". */
ZOV_API void *object_super_method(t_object *x, t_symbol *s, ...);
ZOV_API void *object_super_method_imp(t_object *x, t_symbol *s, void *p1, void *p2, void *p3, void *p4,
                                      void *p5, void *p6, void *p7, void *p8);
/* That implementation's function, or method_false after the same error. */
ZOV_API method object_super_getmethod(t_object *x, t_symbol *s);

/* Calls the running class's own implementation of the selector. Its result,
   or null after posting "object_this_method: no method for %s". */
ZOV_API void *object_this_method(t_object *x, t_symbol *s, ...);
ZOV_API void *object_this_method_imp(t_object *x, t_symbol *s, void *p1, void *p2, void *p3, void *p4,
                                     void *p5, void *p6, void *p7, void *p8);

/* Records c as the class whose method runs for x on this thread (the
   invisible, thread-specific attribute "class_stack", made on first use).
   The setter's result, or -1. */
ZOV_API t_zov_err object_class_stack_set(t_object *x, t_class *c);

/* The variadic forms read eight pointer-size arguments whether passed or
   not; callers compiled against this header pad the call with nulls. */
#define class_super_construct(...) class_super_construct(__VA_ARGS__, (void *)0, (void *)0, (void *)0, \
                                   (void *)0, (void *)0, (void *)0, (void *)0, (void *)0)
#define object_super_method(...) object_super_method(__VA_ARGS__, (void *)0, (void *)0, (void *)0, \
                                 (void *)0, (void *)0, (void *)0, (void *)0, (void *)0)
#define object_this_method(...) object_this_method(__VA_ARGS__, (void *)0, (void *)0, (void *)0, \
                                (void *)0, (void *)0, (void *)0, (void *)0, (void *)0)

ZOV_EXTERN_C_END

#endif
