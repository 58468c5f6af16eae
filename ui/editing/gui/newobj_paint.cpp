// The object box paints its background, a bar along its top and bottom
// text margins and, under syntax colouring, its text.
#include "ui/editing/gui/newobj_gui.h"

#include "core/object/messages/dispatch.h"
#include "graphics/draw/jgraphics_juce.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/jbox.h"
#include "zov/jcolor.h"
#include "zov/jgraphics.h"
#include "zov/jpatcher_api.h"
#include "zov/jtextfield_api.h"
#include "zov/object.h"
#include "zov/symbol.h"

// Paints the object box from back to front: background, two bars, then the text if the box draws
// it itself. jnewobj_paint collects the size, margins and colours and passes them to fill and
// paint_text. jnewobj_register_gui adds the paint method and calls the two registration functions
// declared here, which have their bodies elsewhere, to complete the class.
void jnewobj_register_text_gui(t_class *c);
void jnewobj_register_drag_gui(t_class *c);

namespace {

// An empty area is skipped, so a zero margin simply gives no bar.
void fill(t_jgraphics *g, const t_jrgba &c, double x, double y, double w, double h)
{
    if (w <= 0 || h <= 0)
        return;
    jgraphics_set_source_jrgba(g, &c);
    jgraphics_rectangle(g, x, y, w, h);
    jgraphics_fill(g);
}

// The box being typed into is drawn by its editor.
bool edited_in(t_jnewobj *x, t_object *view)
{
    return view && object_attr_get(view, _sym_editbox) && object_attr_getobj(view, _sym_editbox) == &x->box.b_ob;
}

void paint_text(t_jnewobj *x, t_object *view, t_jgraphics *g, const t_rect &r, const double m[4])
{
    t_object *field = jbox_get_textfield(&x->box.b_ob);
    // Nothing is drawn here while the box is being edited in this view, or when
    // jnewobj_paints_text leaves the text to others.
    if (!field || edited_in(x, view) || !jnewobj_paints_text(x))
        return;
    auto *text = static_cast<const char *>(object_method(field, gensym("getptr_forview"), view));
    if (!text || !*text)
        return;
    long flags = 0;
    // Ellipsis implies a single line and wins over the word wrap setting; flags stay 0 only for
    // wrapped text.
    if (textfield_get_useellipsis(field))
        flags = JGRAPHICS_TEXTLAYOUT_USEELLIPSIS | JGRAPHICS_TEXTLAYOUT_NOWRAP;
    else if (!textfield_get_wordwrap(field))
        flags = JGRAPHICS_TEXTLAYOUT_NOWRAP;
    t_jstring *s = jnewobj_colorizetext(x, text);
    t_jtextlayout *layout = jtextlayout_create();
    if (s && layout) {
        // The margins run left, top, right, bottom: a box 100 wide with margins of 4 leaves 92 for
        // the text.
        jtextlayout_settext_jstring_justified(
            layout, s, static_cast<t_jgraphics_text_justification>(textfield_get_justification(field)),
            static_cast<t_jgraphics_textlayout_flags>(flags), m[0], m[1], r.width - m[0] - m[2],
            r.height - m[1] - m[3]);
        jtextlayout_draw(layout, g);
    }
    if (layout)
        jtextlayout_destroy(layout);
    if (s)
        jstring_destroy(s);
}

void jnewobj_paint(t_jnewobj *x, t_object *view)
{
    t_jgraphics *g = patcherview_get_jgraphics(view);
    if (!g)
        return;
    t_rect r{};
    jbox_get_rect_for_view(&x->box.b_ob, view, &r);
    // These margins hold for a box without a text field.
    double m[4] = {4, 4, 4, 4};
    if (t_object *field = jbox_get_textfield(&x->box.b_ob))
        textfield_get_textmargins(field, &m[0], &m[1], &m[2], &m[3]);
    // Read through the attributes: a colour the box does not set comes from
    // its style.
    t_jrgba back = x->bgcolor, bars = x->box.b_color;
    object_attr_getjrgba(&x->box.b_ob, gensym("bgcolor"), &back);
    object_attr_getjrgba(&x->box.b_ob, _sym_color, &bars);
    if (jbox_get_bogus(&x->box.b_ob)) {
        jcolor_getcolor(gensym("object_bogus_color"), &back, nullptr);
        // bars first takes the background colour, so it has a defined value even if the next call
        // does not write one.
        bars = back;
        jcolor_getcolor(gensym("object_bogus_color"), nullptr, &bars);
    }
    // The background covers the whole box, so it must come before the bars and the text.
    // Coordinates start at the box's own corner; only the size of r is used.
    fill(g, back, 0, 0, r.width, r.height);
    const double top = jnewobj_bar_height(m[1]), bottom = jnewobj_bar_height(m[3]);
    fill(g, bars, 0, 0, r.width, top);
    // With a height of 22 and a bottom margin of 5 the bar is 4 high and starts at 18.
    fill(g, bars, 0, r.height - bottom, r.width, bottom);
    paint_text(x, view, g, r, m);
}

}

void jnewobj_register_gui(t_class *c)
{
    class_addmethod(c, fn_cast<method>(jnewobj_paint), "paint", ATOM_PRIVATE, 0);
    jnewobj_register_text_gui(c);
    jnewobj_register_drag_gui(c);
}
