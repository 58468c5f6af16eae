// The preset box draws its slots as squares in the colours of their state
// (empty, stored, current, pressed, or a share of a mix) and, in a locked
// view, a label with the hovered slot's number and name.
#include "parameters/preset/gui/jpreset_paint.h"

#include "core/object/messages/dispatch.h"
#include "parameters/preset/jpreset_box.h"
#include "parameters/preset/jpreset_grid.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/jbox.h"
#include "zov/jgraphics.h"
#include "zov/jpatcher_api.h"
#include "zov/symbol.h"

#include <cstdio>

namespace {

using namespace zov_preset;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// The colour starts as the fallback for the case that the attribute cannot be read; readable lets
// a caller tell that case apart, as paint_label does.
t_jrgba colour_of(t_jpreset *x, const char *name, const t_jrgba &fallback, bool *readable = nullptr)
{
    t_jrgba c = fallback;
    bool ok = object_attr_getjrgba(&x->box.b_ob, sym(name), &c) == ERR_NONE;
    if (readable)
        *readable = ok;
    return c;
}

void fill(t_jgraphics *g, const t_jrgba &c, double x, double y, double w, double h)
{
    jgraphics_set_source_jrgba(g, &c);
    jgraphics_rectangle(g, x, y, w, h);
    jgraphics_fill(g);
}

struct palette {
    t_jrgba stored, empty, active, pressed;
};

// The square's colour, and the weight of its bar (0: none).
t_jrgba slot_colour(t_jpreset *x, const palette &p, long n, double *bar)
{
    *bar = 0;
    // A slot the bank does not have is drawn like one that is not stored.
    const slot *s = x->bank->at(n);
    if (s && s->stored) {
        // The press is tested first, so a pressed slot shows it even while weights are displayed
        // or when it is the current slot.
        if (x->pressed == n)
            return p.pressed;
        if (x->bank->weights_shown) {
            *bar = s->weight;
            return s->weight != 0 ? p.active : p.stored;
        }
        return x->bank->current == n ? p.active : p.stored;
    }
    // Pressing an empty slot shows just when the release will store into it.
    return x->store_on_release && x->pressed == n ? p.pressed : p.empty;
}

void paint_label(t_jpreset *x, t_jgraphics *g, const grid &gr, const t_rect &r, long n)
{
    bool readable = false;
    t_jrgba text = colour_of(x, "textcolor", x->textcolor, &readable);
    if (!readable || text.alpha <= 0)
        return;
    char words[512];
    t_symbol *name = slot_name(x, n);
    if (name && *name->s_name)
        std::snprintf(words, sizeof words, "%ld: %s", n, name->s_name);
    else
        std::snprintf(words, sizeof words, "%ld", n);
    t_jfont *font = jbox_createfont(&x->box.b_ob);
    if (!font)
        return;
    double w = 0, h = 0;
    jfont_text_measure(font, words, &w, &h);
    double X = 0, Y = 0;
    gr.corner(n, &X, &Y);
    const double S = static_cast<double>(gr.side), R = X + S, BW = r.width, BH = r.height;
    const double gap = static_cast<double>(x->spacing);
    double lx = X, ly = Y, lw = S, lh = S;
    // The margins leave room around the text: a 40 wide square takes a 30 by 12 label, since 40 >
    // 31 and 40 > 14.
    bool one_line = false, inside = S > w + 1 && S > h + 2;
    if (inside) {
        // The label fits in the square itself.
    } else if (S > w && S > h) {
        // To the right when the text and some spare room fit before the box's edge, else to the
        // left. With a box width of 200, R = 100 and w = 60, 165 <= 198 puts it on the right.
        lx = R + w + 5 <= BW - 2 ? R + gap : X - S - gap;
    } else {
        one_line = true;
        lw = w;
        lx = R + w + 5 <= BW - 2 ? R + gap : X - w - gap;
        // Neither side has room, so the wider side is used and the width cut to fit. With BW =
        // 100, X = 40, R = 50, w = 60 and gap = 4, lx would be -24; the right side has 50 against
        // 40, so lx = 54 and lw = 44.
        if (lx < 5) {
            if (BW - R > X) {
                lx = R + gap;
                lw = BW - 2 - lx;
            } else {
                lx = 2;
                lw = X - 2 - gap;
            }
        }
        lh = h > S ? h : S;
    }
    // A label that would pass the bottom edge is moved up: with Y = 90, h = 14 and BH = 100 it
    // starts at 86.
    if (!inside)
        ly = Y + h > BH ? BH - h : Y;
    t_jrgba back{};
    jgraphics_jrgba_contrasting(&back, &text, 1.0);
    // Tied to the text's alpha, so the backing fades along with a translucent text colour.
    back.alpha = text.alpha * 0.4;
    jgraphics_set_source_jrgba(g, &back);
    jgraphics_rectangle_rounded(g, lx - 2, ly - 2, lw + 4, lh + 4, 4, 4);
    jgraphics_fill(g);
    t_jtextlayout *layout = jtextlayout_create();
    if (layout) {
        // The ellipsis is for the one-line case, where the width may have been cut below that of
        // the text.
        jtextlayout_set(layout, words, font, lx, ly, lw, lh, JGRAPHICS_TEXT_JUSTIFICATION_CENTERED,
                        one_line ? JGRAPHICS_TEXTLAYOUT_USEELLIPSIS : static_cast<t_jgraphics_textlayout_flags>(0));
        jtextlayout_settextcolor(layout, &text);
        jtextlayout_draw(layout, g);
        jtextlayout_destroy(layout);
    }
    // The font was made for this call and is released on this path whether or not a layout could
    // be created.
    jfont_destroy(font);
}

void jpreset_paint(t_jpreset *x, t_object *view)
{
    t_jgraphics *g = patcherview_get_jgraphics(view);
    if (!g)
        return;
    t_rect r{};
    jbox_get_rect_for_view(&x->box.b_ob, view, &r);
    fill(g, colour_of(x, "bgcolor", x->bgcolor), 0, 0, r.width, r.height);
    palette p{colour_of(x, "stored1", x->stored1), colour_of(x, "emptycolor", x->emptycolor),
              colour_of(x, "active1", x->active1), {}};
    // The pressed colour is no attribute of its own: it is the active colour with its brightness
    // changed.
    p.pressed = p.active;
    jgraphics_jrgba_set_brightness(&p.pressed, 0.4);
    const grid gr(r.width, r.height, x->bubblesize, x->spacing, x->margin);
    const bool locked = patcherview_get_locked(view) != 0;
    const double side = static_cast<double>(gr.side);
    // Slots are numbered from 1, and the grid decides how many of them the box has room for.
    for (long n = 1; n <= gr.shown(); ++n) {
        double bar = 0, sx = 0, sy = 0;
        const t_jrgba c = slot_colour(x, p, n, &bar);
        gr.corner(n, &sx, &sy);
        // Hovering comes before the weight bar, so a hovered slot in a mix is filled with one
        // colour. An unlocked view shows no hover.
        if (locked && n == x->hovered) {
            t_jrgba f = c;
            // Held keys change the fill alone: Shift with Option gives a faint empty colour, Shift
            // alone a faint active one. The edge below still contrasts with c, the slot's real
            // colour.
            const bool shift = x->modifiers & k_shift, option = x->modifiers & k_option;
            if (shift && option) {
                f = p.empty;
                f.alpha *= 0.4;
            } else if (shift) {
                f = p.active;
                f.alpha *= 0.4;
            }
            fill(g, f, sx, sy, side, side);
            t_jrgba edge{};
            jgraphics_jrgba_contrasting(&edge, &c, 0.4);
            jgraphics_set_source_jrgba(g, &edge);
            jgraphics_set_line_width(g, 1);
            // The half-pixel inset centres the one-pixel line on whole pixels and keeps it within
            // the square.
            jgraphics_rectangle(g, sx + 0.5, sy + 0.5, side - 1, side - 1);
            jgraphics_stroke(g);
        } else if (bar != 0) {
            // The bar grows from the bottom: with a side of 20 and a weight of 0.25, the upper 15
            // are in the stored colour and the lower 5 in the active one.
            fill(g, p.stored, sx, sy, side, (1 - bar) * side);
            fill(g, p.active, sx, sy + (1 - bar) * side, side, bar * side);
        } else {
            fill(g, c, sx, sy, side, side);
        }
    }
    // Drawn after all squares because the label may lie over neighbouring slots, which would
    // otherwise be painted on top of it.
    if (locked && x->hovered > 0 && x->hovered <= gr.shown())
        paint_label(x, g, gr, r, static_cast<long>(x->hovered));
}

}

void jpreset_register_gui(t_class *c)
{
    class_addmethod(c, fn_cast<method>(jpreset_paint), "paint", ATOM_PRIVATE, 0);
}
