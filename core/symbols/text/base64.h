// The crypto library's start-up step.
#pragma once

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

// Seeds the C generator with the time, initialises the crypto library and
// binds "##b64_encode##", "##b64_encode_nonl##", "##b64_unencode##" and
// "##b64_unencode_nonl##" to the base-64 functions.
void syscrypto_init(void);

ZOV_EXTERN_C_END
