/* The score follower box "follow". Valid C and C++. */
#ifndef ZOV_OBJECTS_CONTROL_SCORE_FOLLOW_H
#define ZOV_OBJECTS_CONTROL_SCORE_FOLLOW_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

ZOV_API void follow_initclass(void);

ZOV_EXTERN_C_END

#endif
