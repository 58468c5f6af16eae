// The "magnifier" object: one instance owning the magnifier's window,
// attached to the magnified view and the lens view so that their lock,
// presentation and selection stay in step and the lens closes with the
// magnified view.
#pragma once

#include "zov/types.h"

class PatcherMagnifierComponent;

struct t_magnifier {
    t_object ob;
    PatcherMagnifierComponent *component;
    t_object *patcherview;
    t_object *floatingpatcherview;
};

void magnifier_initclass();
t_magnifier *magnifier_new();
void magnifier_free(t_magnifier *x);
/** The one instance, or null before the first toggle. */
t_magnifier *magnifier_instance();
void magnifier_shutdown();

extern "C" {
/** Shows or hides the magnifier (made on first use). */
void magnifier_toggle(void);
}
