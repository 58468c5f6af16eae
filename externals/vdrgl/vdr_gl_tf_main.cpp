// The transform-feedback box's bundle entry point.
#include "vdrgl.h"

extern "C" ZOV_API void ext_main(void *) { vdr_gl_tf_initclass(); }
