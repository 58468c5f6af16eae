// Where box prototypes are kept.
#pragma once

#include "zov/types.h"

extern "C" {

/* The folder that prototypes of the class are saved into, made when
   missing; 0 when there is none. */
short prototype_getpathforsaving(t_symbol *classname);

}
