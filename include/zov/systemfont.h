/* The interface (system) font's name. Valid C. */
#ifndef ZOV_SYSTEMFONT_H
#define ZOV_SYSTEMFONT_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

ZOV_API t_symbol *systemfontsym(void);
/* The same name as text, in double quotes when it holds white space; the
   text lives as long as the process. */
ZOV_API const char *systemfontname(void);

ZOV_EXTERN_C_END

#endif
