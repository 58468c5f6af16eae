/* Transports: musical clocks counted in ticks. Valid C and C++. */
#ifndef ZOV_ITM_H
#define ZOV_ITM_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

typedef struct _itm t_itm;

/* The global transport ("internal"); null until transports exist. */
ZOV_API t_itm *itm_getglobal(void);

ZOV_EXTERN_C_END

#endif
