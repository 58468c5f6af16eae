// Atoms packed from plain values and unpacked into them: format letters
// and typed runs.
#pragma once

#include "zov/atom_format.h"
