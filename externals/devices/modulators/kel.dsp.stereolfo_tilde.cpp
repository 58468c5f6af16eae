// The LFO object's bundle: the class is in stereolfo_tilde.h, which the bench builds too.
#include "externals/devices/modulators/stereolfo_tilde.h"

MIN_EXTERNAL(stereolfo_tilde);
