// The shuffled Park-Miller generator.
#pragma once

#include "zov/rand.h"

// The generator's current seed.
int rand_getseed();
