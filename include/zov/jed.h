/* The text editor ("jed"): the names its code colouring knows. Valid C. */
#ifndef ZOV_JED_H
#define ZOV_JED_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* Colours name as a function of the syntax ".js", ".expr" or ".lua" from
   then on: flag non-zero for the second list (object or user functions),
   zero for the core functions. Other syntaxes and names already known are
   ignored. */
ZOV_API void syntax_addtoken(t_symbol *syntax, const char *name, long flag);

ZOV_EXTERN_C_END

#endif
