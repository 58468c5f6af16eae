// The option rows several owners show above their results: built-in
// content, the duration range, auto preview and the thumbnail size.
#include "browsers/categories/categoryowner.h"

#include "app/prefs/simple_prefs.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/jbox.h"
#include "zov/jcolor.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/utils.h"

#include <algorithm>

namespace {

// Lays out the option rows above an owner's results as patcher boxes. Each layout call makes its
// boxes when its first slot is null and then places them, so the caller keeps all slots between
// calls. The rows share one rectangle: the built-in row sits at its top, the others below its
// current height, which they then enlarge. The order of calls therefore decides the order of the
// rows on screen.
t_symbol *S(const char *s)
{
    return gensym(s);
}

// A null box is skipped, so a control that could not be made does not stop the rest of the row.
void place(t_object *box, double x, double y, double w, double h)
{
    if (box) {
        const t_rect r{x, y, w, h};
        jbox_set_patching_rect(box, &r);
    }
}

t_object *checkbox(t_object *owner, t_object *patcher, double x, double y)
{
    t_object *c = newobject_sprintf(
        patcher, "@zovclass radiogroup @itemtype 1 @size 1 @patching_rect %.2f %.2f %.2f %.2f @bgcolor 0 0 0 0", x, y,
        24.0, 20.0);
    if (c) {
        jcolor_linkcolor(c, S("toolbar_enabled_off"), S("activecolor"));
        // Attaching the owner as a client lets it be notified when the user changes the box.
        object_attach_byptr_register(owner, c, _sym_box);
    }
    return c;
}

t_object *label(t_object *patcher, const char *text)
{
    // The text is translated here, so callers pass the English wording. Arial stands in when the
    // preferences name no system font.
    t_symbol *font = preferences_getsystemfontname();
    t_object *l = newobject_sprintf(patcher, "@zovclass comment @fontsize 11 @fontname \"%s\" @text \"%s\"",
                                    font ? font->s_name : "Arial", gensym_tr(text)->s_name);
    if (l)
        jcolor_linkcolor(l, S("toolbar_enabled_off"), S("textcolor"));
    return l;
}

// A check box and its label at (x, y) of the row.
void checkrow(t_object *owner, t_object *patcher, double x, double y, double labelwidth, const char *text,
              t_object **check, t_object **lab)
{
    // The check slot alone decides whether both are made, so an owner that resets one slot must
    // reset the other with it.
    if (!*check) {
        *check = checkbox(owner, patcher, x + 3, y);
        *lab = label(patcher, text);
    }
    place(*check, x + 3, y, 24, 20);
    place(*lab, x + 22, y, labelwidth, 20);
}

}

extern "C" {

void categoryowner_layout_builtin_checkbox(t_object *owner, t_object *patcher, t_rect *r, t_object **check,
                                           t_object **lab)
{
    // The row runs from y + 4 to y + 24, and the rectangle itself stays unchanged.
    if (r && check && lab)
        checkrow(owner, patcher, r->x, r->y + 4, 200, "Include Built-in Content", check, lab);
}

void categoryowner_layout_duration_control(t_object *owner, t_object *patcher, t_rect *r, t_object **slider,
                                           t_object **check, t_object **lab, t_object **rangelabel)
{
    if (!r || !slider || !check || !lab || !rangelabel)
        return;
    // Measured from the height before it grows: a height of 28 puts the row at y + 32, and the
    // height becomes 56.
    const double y = r->y + r->height + 4;
    // This one slot stands for all four boxes; the check box and the two labels are made only
    // together with the slider.
    if (!*slider) {
        *slider = newobject_sprintf(patcher, "@zovclass rslider @patching_rect -100 -100 20 20 @bgcolor 0 0 0 0 "
                                             "@fgcolor 0.596 0.62 0.33 1.");
        if (*slider) {
            jcolor_linkcolor(*slider, S("toolbar_enabled_off"), S("bordercolor"));
            jcolor_linkcolor(*slider, S("toolbar_active_unique"), S("fgcolor"));
            object_attach_byptr_register(owner, *slider, _sym_box);
        }
        *check = checkbox(owner, patcher, r->x + 3, y);
        *lab = label(patcher, "Duration");
        *rangelabel = label(patcher, "");
    }
    // Across the row, the check box starts at 3, the label runs from 22 to 82, the slider from 82
    // to 162, and the range text follows from 162.
    place(*check, r->x + 3, y, 24, 20);
    place(*lab, r->x + 22, y, 60, 20);
    place(*rangelabel, r->x + 162, y, 200, 20);
    place(*slider, r->x + 82, y + 4, 80, 12);
    // Doubling adds exactly one row only if the height on entry is that of one row, so rows that
    // add a fixed height belong after this call.
    r->height *= 2;
}

void categoryowner_layout_autopreview_checkbox(t_object *owner, t_object *patcher, t_rect *r, t_object **check,
                                               t_object **lab)
{
    if (!r || !check || !lab)
        return;
    // The row is placed before the height grows: with 56 on entry the boxes go to y + 60 and the
    // height ends at 84.
    checkrow(owner, patcher, r->x, r->y + r->height + 4, 120, "Auto Preview", check, lab);
    r->height += 28;
}

void categoryowner_layout_size_slider(t_object *owner, t_object *patcher, t_rect *r, bool active, t_object **slider,
                                      t_object **smaller, t_object **larger)
{
    if (!r || !slider || !smaller || !larger)
        return;
    if (!*slider) {
        *slider = newobject_sprintf(patcher, "@zovclass slider @knobshape 6 @size 1.0 @floatoutput 1 "
                                             "@patching_rect -100 -100 20 20 @bgcolor 0 0 0 0 @knobcolor 0 0 0 1");
        if (*slider)
            object_attach_byptr_register(owner, *slider, _sym_box);
        *smaller = label(patcher, "-");
        *larger = label(patcher, "+");
    }
    // Only the grid has a thumbnail size: the list shows the slider greyed and deaf.
    if (*slider) {
        // Set on each call, not just at creation, because the window can switch between grid and
        // list while the slider lives on.
        jcolor_linkcolor(*slider, S(active ? "toolbar_active_unique" : "toolbar_disabled_inactive"), S("knobcolor"));
        object_attr_setlong(*slider, S("ignoreclick"), active ? 0 : 1);
    }
    // The 30 leaves 10 on the left and 20 for the "+" on the right. A width of 300 gives the limit
    // of 200, 130 gives 100, and 50 or less gives the narrow form.
    double s = r->width - 30;
    s = s > 20 ? std::min(s, 200.0) : 20;
    const double y = r->y + r->height;
    if (s > 20) {
        place(*slider, r->x + 10, y + 8, s, 8);
        place(*smaller, r->x + 2, y + 3, 20, 20);
        place(*larger, r->x + 10 + s, y + 3, 20, 20);
    } else {
        // In the narrow form only a slider of 20 remains; the signs are parked off-screen, not
        // hidden, so the next wider layout brings them back just by placing them.
        place(*slider, r->x + 3, y + 8, 20, 8);
        place(*smaller, -100, -100, 20, 20);
        place(*larger, -100, -100, 20, 20);
    }
    r->height *= 2;
}

}
