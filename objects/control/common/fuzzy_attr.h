// The tolerance attribute "fuzzy" that the float comparisons and select
// share: a number, or the symbol "epsilon" for 1e-6.
#pragma once

#include "zov/class.h"
#include "zov/types.h"

// Where an instance keeps the attribute.
struct fuzzy_value {
    t_atom fuzzy;     // as set: a number or the symbol epsilon
    double tolerance; // derived from fuzzy
};

// fuzzy 0. and tolerance 0.
void fuzzy_value_init(fuzzy_value *v);
// Stores a number or epsilon; 0, or -1 refusing anything else (nothing
// changes then).
t_zov_err fuzzy_value_set(fuzzy_value *v, long ac, const t_atom *av);
// Adds the attribute to the class: its value is the fuzzy_value at offset.
void fuzzy_class_addattr(t_class *c, long offset, method setter);
