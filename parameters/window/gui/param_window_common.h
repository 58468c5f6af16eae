// What the two parameter windows share: their locked window patcher, and
// the window messages that answer from a record with "view" and
// "gridbox" fields.
#pragma once

#include "ui/inspector/gui/tables/table_window.h"

#include "zov/attr.h"
#include "zov/class.h"
#include "zov/class_commands.h"
#include "zov/common_symbols.h"
#include "zov/jdataview.h"
#include "zov/jgraphics.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/types.h"

#include <cstddef>

namespace param_window_gui {

// A locked window patcher without scroll bars from the attribute text
// (cut at 256 bytes), its menu bar left out; null when none is made.
t_object *make_patcher(char *text);

// "window nomenu" and "window exec" to a patcher or a view: a patcher
// without a view keeps them until it is first shown.
void window_without_menu(t_object *o);

template <typename Window>
struct window_messages {
    static void *getviewer(Window *x, t_object **out)
    {
        if (out)
            *out = x->gridbox;
        return x->gridbox;
    }
    static void *getpatcherview(Window *x) { return x->view; }
    static long updatecommand(Window *x, t_symbol *command, long *handled)
    {
        if (handled)
            *handled = 1;
        return object_commandenabled(x, command);
    }
};

// The grid boxes' shared fields: Grid has a t_jbox "box", then
// t_jdataview *"dv", t_jrgba "brgba", "frgba" and "selectcolor", double
// "rowheight" and t_object *"owner".

// A new grid with the box as client, sized with its container, in the
// box's selection colour and row height, the theme linked.
template <typename Grid>
t_jdataview *new_grid(Grid *x)
{
    t_jdataview *dv = jdataview_new();
    if (!dv)
        return nullptr;
    jdataview_setclient(dv, &x->box.b_ob);
    jdataview_setautosizeright(dv, 1);
    jdataview_setautosizebottom(dv, 1);
    jdataview_setselectcolor(dv, &x->selectcolor);
    jdataview_setheight(dv, static_cast<long>(x->rowheight));
    jdataview_setcolumnheadercluemsg(dv, gensym("columnclue"));
    table_window::link_theme(dv);
    object_attach_byptr_register(&x->box.b_ob, dv, _sym_nobox);
    return dv;
}

// The attributes "dv", "owner", the three colours and "rowheight", and the
// box's default rectangle.
template <typename Grid>
void add_grid_attributes(t_class *g)
{
    class_addattr(g, attr_offset_new("dv", _sym_object, ATTR_FLAG_NO_SET | ATTR_FLAG_NO_USER_SET, nullptr, nullptr,
                                     static_cast<long>(offsetof(Grid, dv))));
    class_addattr(g, attr_offset_new("owner", _sym_object, ATTR_FLAG_NO_USER_SET, nullptr, nullptr,
                                     static_cast<long>(offsetof(Grid, owner))));
    const struct {
        const char *name;
        size_t offset;
        const char *value;
    } colours[] = {{"brgba", offsetof(Grid, brgba), "1. 1. 1. 1."},
                   {"frgba", offsetof(Grid, frgba), "0.95 0.95 0.95 1."},
                   {"selectcolor", offsetof(Grid, selectcolor), nullptr}};
    for (const auto &k : colours) {
        class_addattr(g, attr_offset_array_new(k.name, _sym_float64, 4, 0, nullptr,
                                               fn_cast<method>(jgraphics_attr_setrgba), 0,
                                               static_cast<long>(k.offset)));
        class_attr_addattr_parse(g, gensym(k.name), "style", _sym_symbol, 0, "rgba");
        class_attr_addattr_parse(g, gensym(k.name), "paint", _sym_long, 0, "1");
        if (k.value)
            class_attr_addattr_parse(g, gensym(k.name), "default", _sym_float64, 0, k.value);
    }
    class_addattr(g, attr_offset_new("rowheight", _sym_float64, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(Grid, rowheight))));
    class_attr_addattr_parse(g, gensym("rowheight"), "default", _sym_float64, 0, "18");
    class_attr_addattr_parse(g, gensym("patching_rect"), "default", _sym_float64, 0, "0. 0. 200. 200.");
}

}
