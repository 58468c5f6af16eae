// Atom arrays: growable atom lists that are objects.
#pragma once

#include "zov/atomarray.h"
