// The option rows several owners show above their results: built-in
// content, the duration range and auto preview.
#include "browsers/categories/categoryowner.h"

#include "app/prefs/simple_prefs.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "zov/common_symbols.h"
#include "zov/jbox.h"
#include "zov/jcolor.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/utils.h"

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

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
        object_attach_byptr_register(owner, c, _sym_box);
    }
    return c;
}

t_object *label(t_object *patcher, const char *text)
{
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
    if (r && check && lab)
        checkrow(owner, patcher, r->x, r->y + 4, 200, "Include Built-in Content", check, lab);
}

void categoryowner_layout_duration_control(t_object *owner, t_object *patcher, t_rect *r, t_object **slider,
                                           t_object **check, t_object **lab, t_object **rangelabel)
{
    if (!r || !slider || !check || !lab || !rangelabel)
        return;
    const double y = r->y + r->height + 4;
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
    place(*check, r->x + 3, y, 24, 20);
    place(*lab, r->x + 22, y, 60, 20);
    place(*rangelabel, r->x + 162, y, 200, 20);
    place(*slider, r->x + 82, y + 4, 80, 12);
    r->height *= 2;
}

void categoryowner_layout_autopreview_checkbox(t_object *owner, t_object *patcher, t_rect *r, t_object **check,
                                               t_object **lab)
{
    if (!r || !check || !lab)
        return;
    checkrow(owner, patcher, r->x, r->y + r->height + 4, 120, "Auto Preview", check, lab);
    r->height += 28;
}

}
