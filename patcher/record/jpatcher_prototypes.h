// Class prototypes: the default values a box dictionary is filled with
// before the object reads it. The application's core table serves them.
#pragma once

#include "zov/dictionary.h"
#include "zov/types.h"

extern "C" {

ZOV_API long class_buildprototype(t_class *c);
ZOV_API t_dictionary *class_cloneprototype(t_class *c);
ZOV_API long dictionary_copyunique_defaults(t_dictionary *d, t_class *c);

}
