// Class-registration hooks; the exported calls are declared in zov/class.h.
#pragma once

#include "zov/class.h"
