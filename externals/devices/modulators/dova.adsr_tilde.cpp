// The envelope object's bundle: the class is in adsr_tilde.h, which the bench builds too.
#include "externals/devices/modulators/adsr_tilde.h"

MIN_EXTERNAL(adsr_tilde);
