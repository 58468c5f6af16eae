// A box class's colour attribute: four float64 values set through the
// drawing interface's colour setter, redrawing the box when it changes.
#pragma once

#include "zov/class.h"

#include <cstddef>

namespace zov_boxattr {

void add_rgba(t_class *c, const char *name, size_t offset);

}
