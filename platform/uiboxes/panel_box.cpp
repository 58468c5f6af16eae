/*
 * Paints a plain or round-cornered rectangle, first its fill and then, if the border is above 0, a
 * frame over the fill's edge. Colours and sizes are attributes stored in the object; the two sizes
 * share the setter redraw_set_long(), which keeps them from going negative and asks for a redraw.
 * panel_paint() reads the fields afresh each time, so nothing derived from them has to be kept in
 * step.
 */
#include "platform/uiboxes/uiboxes.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <algorithm>

namespace {

// A filled rectangle with rounded corners ("rounded": the corners' size) and
// an optional frame "border" pixels wide, drawn inside the rectangle.
struct t_panel {
    t_jbox box;
    t_jrgba bgcolor;
    t_atom_long rounded;
    t_atom_long border;
    t_jrgba bordercolor;
};

t_class *s_class = nullptr;

void *panel_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<t_panel *>(zov_uiboxes::box_alloc(s_class, JBOX_NODRAWBOX, argc, argv));
    if (!x)
        return nullptr;
    // The defaults precede box_finish, which gets the creation arguments and may replace them.
    x->bgcolor = {0.65, 0.65, 0.65, 1};
    x->rounded = 8;
    x->border = 0;
    x->bordercolor = {0.2, 0.2, 0.2, 1};
    zov_uiboxes::box_finish(x, argc, argv);
    return x;
}

void panel_free(t_panel *x)
{
    jbox_free(&x->box);
}

void panel_paint(t_panel *x, t_object *view)
{
    auto *g = static_cast<t_jgraphics *>(object_method(view, _sym_jgraphics));
    if (!g)
        return;
    double w = 0, h = 0;
    zov_uiboxes::box_size(&x->box, view, &w, &h);
    // Negative sizes are cut to 0 here as well as in the setter, so painting does not depend on
    // how the fields were filled.
    const double border = static_cast<double>(std::max<t_atom_long>(x->border, 0));
    const double corner = static_cast<double>(std::max<t_atom_long>(x->rounded, 0));
    // The frame's stroke lies inside the rectangle: the fill goes under it.
    const double inset = border / 2;
    // Fill and frame share this outline, so their corners agree. A corner size of 0 takes the
    // plain rectangle.
    auto outline = [&] {
        if (corner > 0)
            jgraphics_rectangle_rounded(g, inset, inset, w - border, h - border, corner, corner);
        else
            jgraphics_rectangle(g, inset, inset, w - border, h - border);
    };
    outline();
    jgraphics_set_source_jrgba(g, &x->bgcolor);
    jgraphics_fill(g);
    if (border > 0) {
        // The path is laid out again for the stroke, which then does not rely on the fill having
        // left it in place.
        outline();
        jgraphics_set_line_width(g, border);
        jgraphics_set_source_jrgba(g, &x->bordercolor);
        jgraphics_stroke(g);
    }
}

// Serves both "rounded" and "border" and asks the attribute for its name to tell which field to
// write. A value of -3 is stored as 0; a call without values changes nothing and still reports
// success.
t_zov_err redraw_set_long(t_panel *x, t_object *attr, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_NONE;
    // Every name other than "rounded" ends up in border, so a further attribute given this setter
    // would need a case of its own.
    auto *name = static_cast<t_symbol *>(object_method(attr, _sym_getname));
    (name == gensym("rounded") ? x->rounded : x->border) = std::max<t_atom_long>(atom_getlong(av), 0);
    jbox_redraw(&x->box);
    return ERR_NONE;
}

}

namespace zov_uiboxes {

void panel_initclass()
{
    if (s_class)
        return;
    t_class *c = class_new("panel", fn_cast<method>(panel_new), fn_cast<method>(panel_free), sizeof(t_panel), nullptr,
                           ATOM_VARARGS, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, JBOX_NODRAWBOX);
    class_addmethod(c, fn_cast<method>(panel_paint), "paint", ATOM_PRIVATE, 0);
    // Both colours are four doubles set through the shared rgba setter, which is why only name and
    // offset differ between the passes.
    for (const auto &[name, offset] : {std::pair{"bgcolor", offsetof(t_panel, bgcolor)},
                                       std::pair{"bordercolor", offsetof(t_panel, bordercolor)}}) {
        class_addattr(c, attr_offset_array_new(name, _sym_float64, 4, 0, nullptr,
                                               fn_cast<method>(jgraphics_attr_setrgba), 0, static_cast<long>(offset)));
        class_attr_addattr_parse(c, gensym(name), "style", _sym_symbol, 0, "rgba");
        class_attr_addattr_parse(c, gensym(name), "paint", _sym_long, 0, "1");
        class_attr_addattr_parse(c, gensym(name), "save", _sym_long, 0, "1");
    }
    // The setter chooses its field by name and not by this offset, so each name must stay paired
    // with the member it writes.
    for (const auto &[name, offset] : {std::pair{"rounded", offsetof(t_panel, rounded)},
                                       std::pair{"border", offsetof(t_panel, border)}}) {
        class_addattr(c, attr_offset_new(name, _sym_long, 0, nullptr, fn_cast<method>(redraw_set_long),
                                         static_cast<long>(offset)));
        class_attr_addattr_parse(c, gensym(name), "save", _sym_long, 0, "1");
    }
    class_register(_sym_box, c);
    s_class = c;
}

}
