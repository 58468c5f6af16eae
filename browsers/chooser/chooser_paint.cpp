// Drawing of the chooser's rows: background stripes, then the item's text.
#include "browsers/chooser/chooser.h"

#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/jed.h"
#include "zov/jgraphics.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <string>

namespace zov_chooser {

namespace {

t_jfont *box_font(t_chooser *x)
{
    t_object *b = &x->box.b_ob;
    t_symbol *name = jbox_get_fontname(b);
    return jfont_create(name ? name->s_name : "Arial", static_cast<t_jgraphics_font_slant>(jbox_get_font_slant(b)),
                        static_cast<t_jgraphics_font_weight>(jbox_get_font_weight(b)), jbox_get_fontsize(b));
}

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

}

double chooser_lineheight(t_chooser *x)
{
    double w = 0, h = 0;
    if (t_jfont *f = box_font(x)) {
        jfont_text_measure(f, "", &w, &h);
        jfont_destroy(f);
    }
    return h > 0 ? h : jbox_get_fontsize(&x->box.b_ob) * 1.2;
}

void chooser_paintitem(t_chooser *x, t_object *pv, t_symbol *, t_rowref rr, long width, long height,
                       long selected)
{
    auto *g = pv ? static_cast<t_jgraphics *>(object_method(pv, gensym("jgraphics"))) : nullptr;
    if (!g)
        return;
    x->rowheight = static_cast<double>(height);
    const long index = static_cast<long>(reinterpret_cast<t_atom_long>(rr)) - 1;
    t_jrgba back{0, 0, 0, 0};
    if (selected)
        back = x->useselectioncolor ? x->selectioncolor : t_jrgba{0, 0, 0, 0};
    else
        back = index % 2 == 0 ? x->stripecolor : x->bgcolor;
    jgraphics_set_source_jrgba(g, &back);
    jgraphics_rectangle(g, 0, 0, static_cast<double>(width), static_cast<double>(height));
    jgraphics_fill(g);

    std::string text;
    bool disabled = false;
    {
        std::lock_guard<std::mutex> hold(*x->mutex);
        if (index < 0 || index >= static_cast<long>(x->itemlist->size()))
            return;
        text = (*x->itemlist)[static_cast<size_t>(index)].text;
        disabled = (*x->itemlist)[static_cast<size_t>(index)].disabled;
    }
    t_jfont *font = box_font(x);
    if (!font)
        return;
    const double offset = x->preview ? 1.2 * static_cast<double>(height) : 0.0;
    const double m = static_cast<double>(x->textmargin);
    t_jtextlayout *layout = jtextlayout_create();
    if (layout) {
        jtextlayout_set(layout, text.c_str(), font, m + offset, 0, static_cast<double>(width) - (2 * m + offset),
                        static_cast<double>(height), justification(x), JGRAPHICS_TEXTLAYOUT_USEELLIPSIS);
        t_jrgba c = x->textcolor;
        if (disabled)
            c.alpha *= 0.5;
        jtextlayout_settextcolor(layout, &c);
        jtextlayout_draw(layout, g);
        jtextlayout_destroy(layout);
    }
    jfont_destroy(font);
}

}
