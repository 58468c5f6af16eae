// The cached drawing layers of a box in one view ("boxlayer" objects): a
// box draws into a layer only when it was invalidated or its size or the
// view's zoom changed, and otherwise paints the cached image.
#pragma once

#include "zov/jgraphics.h"
#include "zov/types.h"

struct t_boxlayer {
    t_object ob;
    t_symbol *name;
    double width;
    double height;
    double zoom;
    double surfacezoom;
    t_jsurface *surface;
    t_jgraphics *graphics;
    long invalid;
};

/** A new layer of that name: no surface, invalid. */
t_boxlayer *boxlayer_new(t_symbol *name);
/** Makes the "boxlayer" class (once). */
void boxlayer_initclass();
