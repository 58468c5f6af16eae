// Start-up of the touch-remote server, asked by every new frame with its box
// dictionary: the package check, the logging preferences, the frame's
// options for the endpoint, the functions bound to symbols. Main thread.
#pragma once

#include "zov/dictionary.h"

#include <string>

// 0 when the server exists or was made; nonzero (nothing made, the reason
// posted) when the package "Ostra" is missing or its package-info.json has
// no "version". The next frame tries again.
long halyx_initialize(t_dictionary *d);

// The rules resource: "resources/a_priori.json" beside the bundle that
// holds this code; empty when there is none.
std::string halyx_rules_resource();

// The functions bound to the symbols of the same names.
long class_is_ostra_aware(t_symbol *classname);
long ostra_is_active(t_object *patcher);
long ostra_has_session();
