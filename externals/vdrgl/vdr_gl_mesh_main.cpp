// The renderer mesh box's bundle: the box lives in the matrix engine layer,
// which makes it with its own classes, so a patcher that names it before any
// geometry bundle loaded still finds it.
#include "zov/vidra.h"

extern "C" ZOV_API void ext_main(void *) { vidra_init(); }
