// How a style change reaches the screen: boxes repaint (a "boxnotify" to
// the patcher's views) and text boxes hear about font changes.
#include "patcher/styles/style_redraw.h"

#include "core/object/interfaces/zovpatcher_interface.h"
#include "patcher/record/jpatcher.h"
#include "patcher/styles/style.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <initializer_list>

namespace {

bool is_font_attr(t_symbol *name)
{
    for (const char *f : {"textjustification", "fontface", "fontsize", "fontname"})
        if (name == gensym(f))
            return true;
    return false;
}

t_symbol *named_style(t_object *x)
{
    t_symbol *s = nullptr;
    return object_obex_lookupsym(x, _sym_style, &s) == 0 && s && s != _sym_nothing ? s : nullptr;
}

}

extern "C" {

void jpatcher_redraw_cb(t_object *box)
{
    // A style's values are drawn into the box's cached layers in every view:
    // those are drawn again, not just shown.
    if (!box)
        return;
    zovpatcher_jbox_invalidate_layer(box, nullptr, nullptr);
    jbox_redraw(reinterpret_cast<t_jbox *>(box));
}

void jpatcher_redraw_style_cb(t_object *box, t_symbol *name)
{
    for (t_symbol *s = named_style(box); s && s != _sym_nothing;) {
        if (s == name) {
            jpatcher_redraw_cb(box);
            return;
        }
        t_object *style = style_lookup(box, s);
        s = style ? style_getparentname(style) : nullptr;
    }
}

void jpatcher_attrchanged_cb(t_object *box, t_symbol *name)
{
    if (!box)
        return;
    if (is_font_attr(name) && zgetfn(box, gensym("fontchanged")))
        object_method(box, gensym("fontchanged"), name);
    jbox_redraw(reinterpret_cast<t_jbox *>(box));
}

void jpatcher_style_attrchanged(t_object *patcher, t_symbol *name)
{
    for (t_object *b = patcher ? jpatcher_get_firstobject(patcher) : nullptr; b; b = jbox_get_nextobject(b))
        jpatcher_attrchanged_cb(b, name);
}

void jpatcher_redraw_all(t_object *patcher)
{
    for (t_object *b = patcher ? jpatcher_get_firstobject(patcher) : nullptr; b; b = jbox_get_nextobject(b))
        jpatcher_redraw_cb(b);
}

}
