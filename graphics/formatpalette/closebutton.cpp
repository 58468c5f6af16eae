#include "graphics/formatpalette/palette_boxes.h"

#include "graphics/rectbar/rgba_attr.h"
#include "core/object/messages/dispatch.h"
#include "platform/uiboxes/uiboxes.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jcolor.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <cstddef>

namespace {

struct t_closebutton {
    t_jbox box;
    t_jrgba bgcolor;
    t_jrgba color;
};

t_class *s_class = nullptr;

void *closebutton_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<t_closebutton *>(zov_uiboxes::box_alloc(s_class, 67, argc, argv));
    if (!x)
        return nullptr;
    jcolor_getcolor(gensym("toolbar_enabled_off"), &x->bgcolor, nullptr);
    jcolor_getcolor(gensym("toolbar_background_active"), &x->color, nullptr);
    zov_uiboxes::box_finish(x, argc, argv);
    return x;
}

void closebutton_free(t_closebutton *x)
{
    jbox_free(&x->box);
}

void closebutton_paint(t_closebutton *x, t_object *view)
{
    auto *g = static_cast<t_jgraphics *>(object_method(view, _sym_jgraphics));
    if (!g)
        return;
    double w = 0, h = 0;
    zov_uiboxes::box_size(&x->box, view, &w, &h);
    jgraphics_set_source_jrgba(g, &x->bgcolor);
    jgraphics_ellipse(g, 0, 0, w, h);
    jgraphics_fill(g);
    // The inset comes from the width in both directions.
    const double m = 0.3 * w;
    jgraphics_set_source_jrgba(g, &x->color);
    jgraphics_set_line_width(g, 1);
    jgraphics_move_to(g, m, m);
    jgraphics_line_to(g, w - m, h - m);
    jgraphics_move_to(g, w - m, m);
    jgraphics_line_to(g, m, h - m);
    jgraphics_stroke(g);
}

void closebutton_click(t_closebutton *x)
{
    object_notify(x, gensym("mousedown"), nullptr);
}

void closebutton_mousedown(t_closebutton *x, t_object *, t_pt, long)
{
    closebutton_click(x);
}

}

extern "C" void closebutton_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("closebutton", fn_cast<method>(closebutton_new), fn_cast<method>(closebutton_free),
                           sizeof(t_closebutton), nullptr, ATOM_VARARGS, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 0);
    class_addmethod(c, fn_cast<method>(closebutton_paint), "paint", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(closebutton_click), "click", 0);
    class_addmethod(c, fn_cast<method>(closebutton_mousedown), "mousedown", ATOM_PRIVATE, 0);
    class_attr_addattr_parse(c, _sym_patching_rect, "default", _sym_float64, 0, "0. 0. 13. 13.");
    zov_boxattr::add_rgba(c, "bgcolor", offsetof(t_closebutton, bgcolor));
    zov_boxattr::add_rgba(c, "color", offsetof(t_closebutton, color));
    class_register(_sym_box, c);
    s_class = c;
}
