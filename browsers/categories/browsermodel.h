// The browser query model: runs an owner's base pass and listing against
// the file database and hands the window one dictionary of result rows.
#pragma once

#include "zov/types.h"

struct dictionary;

extern "C" {

// Registers "browsermodel" (once).
void browsermodel_initclass(void);
// A new model, registered under a unique name.
t_object *browsermodel_new(void);
// The owner's listing for the text and filter as result dictionaries,
// under "results" of a new dictionary.
struct dictionary *browsermodel_createresults(t_object *model, t_object *owner, t_symbol *text,
                                              struct dictionary *filter);
// Builds the results of the last query and sends them to the window.
void *browsermodel_results(t_object *model, t_object *window, t_object *owner);

}
