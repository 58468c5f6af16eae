// The web-view box of the build without a browser engine: a "veza" box that
// keeps its place and size in the patcher and shows that it cannot run here.
// The engine's start-up, quit and settings calls are answered as if no
// browser ever ran (declared in web/zov_cef_startup.h, which this unit
// replaces, and app/startup/startup_stubs.h).
#pragma once

#include "zov/jbox.h"
#include "zov/types.h"

extern "C" {

// The box: its header (whose first inlet is the box itself) and one outlet.
typedef struct _cweb {
    t_jbox box;
    void *outlet;
} t_cweb;

// Registers the box class "veza".
void cweb_initclass(void);
// A new box from its box dictionary; none without one.
void *cweb_new(t_symbol *s, long argc, t_atom *argv);
void cweb_free(t_cweb *x);
// A grey panel with the centred text "veza not supported".
void cweb_paint(t_cweb *x, t_object *view);
// Every message is ignored, without an error.
void cweb_anything(t_cweb *x, t_symbol *s, long argc, t_atom *argv);

}
