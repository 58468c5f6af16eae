// The operator categories of code-generator patchers (audio and video) and
// the object category of export-compiler patchers: the classes of the
// patcher's name space, grouped by the compiler's dictionaries.
#pragma once

#include "zov/types.h"

extern "C" {

void tarnop_dsp_categoryowner_initclass(void);
void tarnop_vdr_categoryowner_initclass(void);
void pexo_categoryowner_initclass(void);
// The owner of one of the three commands; none for another.
t_object *internal_categoryowner_new(t_symbol *command, t_symbol *classnamespace);

}
