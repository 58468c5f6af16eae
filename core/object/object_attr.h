// Attributes of objects read and written by name; typed dispatch reaches
// them as get and set messages.
#pragma once

#include "zov/attr.h"

extern "C" {

// The common body of reads; ext non-zero asks the "get_ext" accessor first.
// The atoms follow the rule of object_getvalueof. 0 or -1.
ZOV_API t_zov_err object_attr_getvalueof_imp(void *x, t_symbol *s, long *ac, t_atom **av, long ext);

}
