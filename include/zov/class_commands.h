/* Class commands: named user actions (cut, copy, save, ...) that a window
   or view class carries out, each with a command function and an optional
   enabler that says whether its menu item is enabled. Valid C and C++. */
#ifndef ZOV_CLASS_COMMANDS_H
#define ZOV_CLASS_COMMANDS_H

#include "zov/class.h"
#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* A command function is called as
     long command(void *x, t_symbol *name, long ac, t_atom *av, t_atom *rv)
   and an enabler as
     long enabler(void *x, t_symbol *name), non-zero when enabled. */

/* Declares the command; a later declaration of the same name replaces the
   command function. Unless flag 1 is given the class gets a method of the
   command's name (type ATOM_VARARGS_RESULT) leading to handler, or to the
   command function when handler is null; flag 1 serves commands added after
   the class was registered. The enabler may be null. 0; -1 for a null
   class or an empty name. */
ZOV_API t_zov_err class_addcommand_flags(t_class *c, method cmd, method enabler, method handler,
                                         const char *name, long flags);
ZOV_API t_zov_err class_addcommand(t_class *c, method cmd, method enabler, method handler, const char *name);

/* 0 with the function written to *fn, or -1 (then *fn is null when fn is
   given) when the object's class has no such command or enabler. */
ZOV_API t_zov_err object_getcommand(void *x, t_symbol *name, method *fn);
ZOV_API t_zov_err object_getenabler(void *x, t_symbol *name, method *fn);

/* The enabler's answer; 0 when the command has none. */
ZOV_API long object_commandenabled(void *x, t_symbol *name);
/* The command function's result; 0 when the class has no such command. */
ZOV_API long object_handlecommand(void *x, t_symbol *name, long ac, t_atom *av, t_atom *rv);

ZOV_EXTERN_C_END

#endif
