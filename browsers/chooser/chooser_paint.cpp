// Drawing of the chooser's rows: background stripes, then the item's text.
#include "browsers/chooser/chooser.h"

#include "core/object/messages/dispatch.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/jed.h"
#include "zov/jgraphics.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

namespace zov_chooser {

namespace {

// Paints one row per call. chooser_paintitem fills the background, copies the item out under the
// mutex, draws the play button, lets a listener paint its part and lays out the text last; the
// button and the listener move the text to the right through a shared offset. Fonts come from
// box_font and must be destroyed by the caller. The row height stored while painting is the one
// chooser_preview_click later uses to find the button.
t_jfont *box_font(t_chooser *x)
{
    t_object *b = &x->box.b_ob;
    t_symbol *name = jbox_get_fontname(b);
    return jfont_create(name ? name->s_name : "Arial", static_cast<t_jgraphics_font_slant>(jbox_get_font_slant(b)),
                        static_cast<t_jgraphics_font_weight>(jbox_get_font_weight(b)), jbox_get_fontsize(b));
}

// 0, 1 and 2 mean left, centred and right; another value leaves only the vertical centring.
t_jgraphics_text_justification justification(t_chooser *x)
{
    const long j = object_attr_getlong(x, gensym("textjustification"));
    long flags = JGRAPHICS_TEXT_JUSTIFICATION_VCENTERED;
    if (j == 0)
        flags |= JGRAPHICS_TEXT_JUSTIFICATION_LEFT;
    else if (j == 1)
        flags |= JGRAPHICS_TEXT_JUSTIFICATION_HCENTERED;
    else if (j == 2)
        flags |= JGRAPHICS_TEXT_JUSTIFICATION_RIGHT;
    return static_cast<t_jgraphics_text_justification>(flags);
}

// The play or pause symbol in its ring; the ring of the previewed row shows
// the play position as a clockwise arc from three o'clock.
void paint_play_button(t_chooser *x, t_jgraphics *g, long index, double h)
{
    const double m = static_cast<double>(x->textmargin);
    t_jrgba c = chooser_colour(x, "textcolor");
    // The button is half transparent while no player is linked.
    if (!x->player)
        c.alpha = 0.5;
    jgraphics_set_source_jrgba(g, &c);
    // The icon fills a square of side s in the middle of the row. For a height of 20, e is 7 and s
    // is 6, so the two pause bars are 2.4 wide with a gap of 1.2.
    const double e = 0.35 * h, s = h - 2 * e;
    const bool previewed = index == x->previewrow;
    if (previewed && x->playing) {
        jgraphics_rectangle(g, m + e, e, 0.4 * s, s);
        jgraphics_rectangle(g, m + e + 0.6 * s, e, 0.4 * s, s);
    } else {
        jgraphics_move_to(g, m + e + 0.1 * s, e);
        jgraphics_line_to(g, m + e + s, e + s / 2);
        jgraphics_line_to(g, m + e + 0.1 * s, e + s);
        jgraphics_close_path(g);
    }
    jgraphics_fill(g);
    jgraphics_set_line_width(g, 0.12 * h);
    const double r = 0.4 * h, cx = m + 0.5 * h, cy = 0.5 * h;
    if (previewed && x->player) {
        // The whole ring is drawn faintly first and the played part over it at full strength, so
        // the order matters.
        t_jrgba faint = c;
        faint.alpha = 0.5;
        jgraphics_set_source_jrgba(g, &faint);
        jgraphics_arc(g, cx, cy, r, 0, 2 * 3.14159265358979323846);
        jgraphics_stroke(g);
        // The position is stored as the player reports it, so it is limited here: 0.25 draws a
        // quarter of the ring, 1.3 a full one.
        const double p = std::clamp(x->playprogress, 0.0, 1.0);
        if (p > 0) {
            t_jrgba full = c;
            full.alpha = 1;
            jgraphics_set_source_jrgba(g, &full);
            jgraphics_arc(g, cx, cy, r, 0, p * 2 * 3.14159265358979323846);
            jgraphics_stroke(g);
        }
    } else {
        jgraphics_arc(g, cx, cy, r, 0, 2 * 3.14159265358979323846);
        jgraphics_stroke(g);
    }
}

}

// Through the attribute's getter: a colour not set on the box is its
// style's and the theme's, which the field never holds.
t_jrgba chooser_colour(t_chooser *x, const char *name)
{
    // Starts zeroed, so a name that neither the getter nor the table below knows gives a
    // transparent colour.
    t_jrgba c{};
    if (object_attr_getjrgba(x, gensym(name), &c) == ERR_NONE)
        return c;
    // Paired with names by position; a colour added to one array must be added at the same place
    // in the other.
    const t_jrgba t_chooser::*fields[] = {&t_chooser::bgcolor, &t_chooser::stripecolor, &t_chooser::textcolor,
                                          &t_chooser::selectioncolor};
    const char *names[] = {"bgcolor", "stripecolor", "textcolor", "selectioncolor"};
    for (size_t i = 0; i < std::size(names); ++i)
        if (!std::strcmp(name, names[i]))
            return x->*fields[i];
    return c;
}

double chooser_lineheight(t_chooser *x)
{
    double w = 0, h = 0;
    if (t_jfont *f = box_font(x)) {
        jfont_text_measure(f, "", &w, &h);
        jfont_destroy(f);
    }
    // Used when the font could not be made or measured: a font size of 10 gives a line height of
    // 12.
    return h > 0 ? h : jbox_get_fontsize(&x->box.b_ob) * 1.2;
}

void chooser_paintitem(t_chooser *x, t_object *pv, t_symbol *, t_rowref rr, long width, long height,
                       long selected)
{
    auto *g = pv ? static_cast<t_jgraphics *>(object_method(pv, gensym("jgraphics"))) : nullptr;
    if (!g)
        return;
    x->rowheight = static_cast<double>(height);
    // Row references start at 1: reference 3 is index 2, which is even and takes the stripe
    // colour.
    const long index = static_cast<long>(reinterpret_cast<t_atom_long>(rr)) - 1;
    t_jrgba back{0, 0, 0, 0};
    if (selected)
        back = x->useselectioncolor ? chooser_colour(x, "selectioncolor") : t_jrgba{0, 0, 0, 0};
    else
        back = chooser_colour(x, index % 2 == 0 ? "stripecolor" : "bgcolor");
    // Painted before the range test below, so a row whose item has just been removed still gets
    // its background.
    jgraphics_set_source_jrgba(g, &back);
    jgraphics_rectangle(g, 0, 0, static_cast<double>(width), static_cast<double>(height));
    jgraphics_fill(g);

    std::string text;
    bool disabled = false;
    {
        // Text and state are copied so that the lock is not held while drawing or while the
        // listener runs.
        std::lock_guard<std::mutex> hold(*x->mutex);
        if (index < 0 || index >= static_cast<long>(x->itemlist->size()))
            return;
        text = (*x->itemlist)[static_cast<size_t>(index)].text;
        disabled = (*x->itemlist)[static_cast<size_t>(index)].disabled;
    }
    // Created after the range test, so that return has nothing to release. A new return further
    // down would have to destroy the font.
    t_jfont *font = box_font(x);
    if (!font)
        return;
    if (x->measurepending)
        chooser_measure_rows(x);
    double offset = 0;
    if (x->preview) {
        // Leaves room for the button: a row height of 20 moves the text 24 to the right.
        offset = 1.2 * static_cast<double>(height);
        paint_play_button(x, g, index, static_cast<double>(height));
    }
    t_object *target = nullptr;
    if (x->listener) {
        if (method paint = object_method_direct_getmethod(x->listener, gensym("chooser_cellpaint"))) {
            target = static_cast<t_object *>(object_method_direct_getobject(x->listener, gensym("chooser_cellpaint")));
            // Cast to the full signature because the doubles must be passed as doubles. The
            // listener receives the address of offset and can move the text further.
            fn_cast<void (*)(t_object *, t_symbol *, t_rowref, t_jgraphics *, double, double, double *)>(paint)(
                target, gensym("list"), rr, g, static_cast<double>(width), static_cast<double>(height), &offset);
        }
    }
    const double m = static_cast<double>(x->textmargin);
    t_jtextlayout *layout = jtextlayout_create();
    if (layout) {
        // The width keeps a margin on both sides: a row of 200 with margin 4 and offset 24 puts
        // the text at 28 with a width of 168, ending at 196.
        jtextlayout_set(layout, text.c_str(), font, m + offset, 0, static_cast<double>(width) - (2 * m + offset),
                        static_cast<double>(height), justification(x), JGRAPHICS_TEXTLAYOUT_USEELLIPSIS);
        t_jrgba c = chooser_colour(x, "textcolor");
        // Scaled, not set, so a text colour that is already translucent at 0.8 becomes 0.4.
        if (disabled)
            c.alpha *= 0.5;
        jtextlayout_settextcolor(layout, &c);
        jtextlayout_draw(layout, g);
        jtextlayout_destroy(layout);
    }
    jfont_destroy(font);
}

}
