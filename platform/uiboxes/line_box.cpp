/*
 * Draws a separator as a filled rectangle one unit thick, centred across the box and shortened by
 * the border at both ends. The look comes from three attributes that write straight into the
 * object's fields, so line_paint() itself copes with odd values. line_initclass() has to run
 * before a line can be made.
 */
#include "platform/uiboxes/uiboxes.h"

#include "core/object/messages/dispatch.h"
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

// A separator: horizontal (justification 1), else vertical, through the middle.
struct t_line {
    t_jbox box;
    // 1 is horizontal; any other number draws a vertical line.
    t_atom_long justification;
    double border; // left free at both ends
    t_jrgba linecolor;
};

t_class *s_class = nullptr;

void *line_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<t_line *>(zov_uiboxes::box_alloc(s_class, 0, argc, argv));
    if (!x)
        return nullptr;
    // Set ahead of box_finish, which receives the creation arguments, so that these values act
    // only as defaults.
    x->justification = 1;
    x->linecolor = {0.5, 0.5, 0.5, 1};
    zov_uiboxes::box_finish(x, argc, argv);
    return x;
}

void line_free(t_line *x)
{
    jbox_free(&x->box);
}

void line_paint(t_line *x, t_object *view)
{
    auto *g = static_cast<t_jgraphics *>(object_method(view, _sym_jgraphics));
    if (!g)
        return;
    double w = 0, h = 0;
    zov_uiboxes::box_size(&x->box, view, &w, &h);
    jgraphics_set_source_jrgba(g, &x->linecolor);
    // The attribute has no setter to limit it, so a negative border is taken as 0 here.
    const double b = std::max(0.0, x->border);
    // In a box 100 by 10 with border 5 this is a bar 90 long at (5, 4.5), its middle on the box's
    // middle. A border of more than half the length gives length 0, not a negative one.
    if (x->justification == 1)
        jgraphics_rectangle(g, b, h / 2 - 0.5, std::max(0.0, w - 2 * b), 1);
    else
        jgraphics_rectangle(g, w / 2 - 0.5, b, 1, std::max(0.0, h - 2 * b));
    jgraphics_fill(g);
}

}

namespace zov_uiboxes {

void line_initclass()
{
    if (s_class)
        return;
    t_class *c = class_new("dova.line", fn_cast<method>(line_new), fn_cast<method>(line_free), sizeof(t_line), nullptr,
                           ATOM_VARARGS, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 0);
    // A line may be as thin as it draws: one pixel across.
    class_attr_addattr_parse(c, gensym("patching_size"), "min", _sym_float64, 0, "1. 1.");
    class_addmethod(c, fn_cast<method>(line_paint), "paint", ATOM_PRIVATE, 0);
    // These attributes have no accessors of their own: type and offset must match the members of
    // t_line.
    class_addattr(c, attr_offset_new("border", _sym_float64, 0, nullptr, nullptr, static_cast<long>(offsetof(t_line, border))));
    class_addattr(c, attr_offset_new("justification", _sym_long, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_line, justification))));
    class_addattr(c, attr_offset_array_new("linecolor", _sym_float64, 4, 0, nullptr, nullptr, 0,
                                           static_cast<long>(offsetof(t_line, linecolor))));
    class_register(_sym_box, c);
    s_class = c;
}

}
