// The icon images of file kinds for list views, loaded once per kind.
#pragma once

#include "zov/jgraphics.h"
#include "zov/types.h"

extern "C" {

// The kind's icon with one reference for the caller (released with
// jgraphics_surface_destroy), or null. Kinds without an icon file of their
// own are looked up as "KIND_icon.png" on every call.
ZOV_API t_jsurface *filekind_nametoicon(t_symbol *kind);
// A "filekind_ui" object holding the kind's icon; null without an image.
ZOV_API t_object *filekind_ui_new(t_symbol *kind);
// Releases the object's image.
ZOV_API void filekind_ui_free(t_object *x);
// Frees the cache of icons (a quit task).
ZOV_API void filekind_ui_shutdown(void);

}
