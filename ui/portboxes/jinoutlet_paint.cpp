// Inlet and outlet boxes draw a triangle pointing down (into the patcher
// for an inlet, out of it for an outlet) and their port's number.
#include "ui/portboxes/jinoutlet_paint.h"

#include "core/object/messages/dispatch.h"
#include "ui/newobj/jinoutlet.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/jbox.h"
#include "zov/jcolor.h"
#include "zov/jgraphics.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <string>

namespace {

// The fallback is loaded into the result first, so a null patcher gives it back unchanged.
t_jrgba patcher_color(t_object *patcher, const char *name, t_jrgba fallback)
{
    t_jrgba c = fallback;
    if (patcher)
        object_attr_getjrgba(patcher, gensym(name), &c);
    return c;
}

void jinoutlet_paint(t_jinoutlet *x, t_object *view)
{
    // Another port box may have moved: every number is drawn again.
    const long was = x->index;
    // Peers are redrawn only when the number differs from the one read before the call; asking on
    // every paint would make the boxes keep redrawing each other.
    if (jinoutlet_getindex(x) != was)
        jbox_redrawpeers(&x->box);
    t_jgraphics *g = patcherview_get_jgraphics(view);
    if (!g)
        return;
    const bool outlet = object_classname(&x->box.b_ob) == gensym("outlet");
    t_rect r{};
    jbox_get_rect_for_view(&x->box.b_ob, view, &r);
    const double w = r.width, h = r.height;

    const t_jrgba bg = patcher_color(x->patcher, "bgcolor", {1, 1, 1, 1});
    jgraphics_set_source_jrgba(g, &bg);
    jgraphics_rectangle(g, 0, 0, w, h);
    jgraphics_fill(g);

    t_jrgba tri = x->tricolor;
    if (!outlet && x->cool)
        jcolor_getcolor(gensym("patcher_cool_inlet"), &tri, nullptr);
    // y grows downward, so the apex lies 0.3 of the height below the base. In a 20 by 20 box an
    // inlet's triangle runs from y 12 to 18 and an outlet's from 2 to 8, both from x 5 to 15.
    const double top = outlet ? 0.1 : 0.6;
    jgraphics_triangle(g, 0.25 * w, top * h, 0.5 * w, (top + 0.3) * h, 0.75 * w, top * h);
    jgraphics_set_source_jrgba(g, &tri);
    jgraphics_fill(g);

    if (w < 14)
        return;
    const std::string label = x->index ? std::to_string(x->index) : (outlet ? "o" : "i");
    t_symbol *family = x->patcher ? object_attr_getsym(x->patcher, _sym_fontname) : nullptr;
    t_jfont *font = jfont_create(family && family->s_name[0] ? family->s_name : "Arial", JGRAPHICS_FONT_SLANT_NORMAL,
                                 JGRAPHICS_FONT_WEIGHT_BOLD, 0.4 * w);
    t_jtextlayout *layout = jtextlayout_create();
    if (font && layout) {
        // Every measure follows the width, not the height: at 20 wide the text box is 12 by 10 at
        // x 4, with y 1 for an inlet and 9 for an outlet.
        jtextlayout_set(layout, label.c_str(), font, 0.2 * w, (outlet ? 0.45 : 0.05) * w, 0.6 * w, 0.5 * w,
                        JGRAPHICS_TEXT_JUSTIFICATION_CENTERED, static_cast<t_jgraphics_textlayout_flags>(0));
        const t_jrgba ink = patcher_color(x->patcher, "textcolor_inverse", {1, 1, 1, 1});
        jtextlayout_settextcolor(layout, &ink);
        jtextlayout_draw(layout, g);
    }
    // Either creation can fail alone, so each is tested and released separately.
    if (layout)
        jtextlayout_destroy(layout);
    if (font)
        jfont_destroy(font);
}

}

void jinoutlet_register_gui(t_class *c)
{
    class_addmethod(c, fn_cast<method>(jinoutlet_paint), "paint", ATOM_PRIVATE, 0);
}
