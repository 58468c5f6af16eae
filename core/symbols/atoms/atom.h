// Atoms: typed values, their conversions and their text.
#pragma once

#include "zov/atom.h"
