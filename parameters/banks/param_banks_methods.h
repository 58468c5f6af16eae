// The hub's bank methods and attribute, and the editor's bank edits.
#pragma once

#include "zov/class.h"

void param_banks_hub_methods(t_class *c);
void param_banks_editor_methods(t_class *c);
