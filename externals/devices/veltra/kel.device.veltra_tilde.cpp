// The synthesizer's bundle: the device class, registered under the name
// its file gives.
#include "externals/devices/veltra/veltra_tilde.h"

MIN_EXTERNAL(veltra_tilde);
