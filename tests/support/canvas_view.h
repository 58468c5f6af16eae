// A view that paints into a drawing context, for tests of what a box or
// field draws: "jgraphics" answers the context, "locked" is a view's.
#pragma once

#include "core/object/messages/dispatch.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/jgraphics.h"
#include "zov/object.h"

#include <cstddef>

namespace zov_test {

struct canvas_view {
    t_object ob;
    t_jgraphics *g;
    char locked;
};

inline t_jgraphics *canvas_view_jgraphics(canvas_view *v)
{
    return v->g;
}

// Locked; freed with object_free.
inline canvas_view *canvas_view_new(t_jgraphics *g)
{
    static t_class *c = [] {
        t_class *k = class_new("testcanvasview", nullptr, nullptr, sizeof(canvas_view), nullptr, 0);
        class_addmethod(k, fn_cast<method>(canvas_view_jgraphics), "jgraphics", ATOM_PRIVATE, 0);
        class_addattr(k, attr_offset_new("locked", _sym_char, 0, nullptr, nullptr, offsetof(canvas_view, locked)));
        class_register(_sym_nobox, k);
        return k;
    }();
    auto *v = static_cast<canvas_view *>(object_alloc(c));
    v->g = g;
    v->locked = 1;
    return v;
}

}
