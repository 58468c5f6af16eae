/* The debug output object "zovdebug": live counters that modules report
   while the debug panel has it enabled. Valid C. */
#ifndef ZOV_ZOVDEBUG_H
#define ZOV_ZOVDEBUG_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* The one instance (made with its class on first use), bound to "zovdebug"
   and registered in "nobox"; enabledebug starts at 0. */
ZOV_API t_object *zovdebug_new(void);
/* The instance's enabledebug, 0 without an instance. */
ZOV_API long zovdebug_isenabled(void);
/* Sets the counter attribute of that name, adding it (type "atom") on the
   first report. -1 without the class, when the instance cannot be made or
   while enabledebug is 0; else 0 or the attribute's error. */
ZOV_API t_zov_err zovdebug_setatoms(t_symbol *name, long ac, t_atom *av);
/* As zovdebug_setatoms with the atoms made by atom_setformat; 0 in the
   three early cases. */
ZOV_API t_zov_err zovdebug_setformat(t_symbol *name, const char *fmt, ...);

ZOV_EXTERN_C_END

#endif
