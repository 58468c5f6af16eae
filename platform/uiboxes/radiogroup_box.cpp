// "radiogroup": a column of "size" items, check boxes ("itemtype" 1) or
// radio buttons; a click toggles (check boxes) or picks (radio buttons) and
// notifies "modified". The browsers' option rows use one check box.
#include "platform/uiboxes/uiboxes.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <algorithm>

namespace {

// One record serves both modes. With check boxes the bits of "value" are independent, so 5 means
// items 0 and 2 are on; with radio buttons the same 5 would mean the item at index 5.
struct t_radiogroup {
    t_jbox box;
    void *out;
    t_atom_long value; // check boxes: their bits; radio buttons: the index
    t_atom_long itemtype;
    t_atom_long size;
    t_jrgba bgcolor, activecolor;
};

t_class *s_class = nullptr;

void *radiogroup_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<t_radiogroup *>(zov_uiboxes::box_alloc(s_class, JBOX_DRAWFIRSTIN, argc, argv));
    if (!x)
        return nullptr;
    x->out = outlet_new(x, nullptr);
    // The defaults go in before box_finish, which gets the creation arguments, so whatever it sets
    // from them comes after these values.
    x->size = 2;
    x->activecolor = {0, 0, 0, 1};
    zov_uiboxes::box_finish(x, argc, argv);
    return x;
}

void radiogroup_free(t_radiogroup *x)
{
    jbox_free(&x->box);
}

// Stores without output. A negative number becomes 0, but there is no upper limit: with three
// radio buttons a value of 7 is kept and simply marks no item.
void radiogroup_set(t_radiogroup *x, long v)
{
    x->value = std::max(0L, v);
    jbox_redraw(&x->box);
}

void radiogroup_int(t_radiogroup *x, long v)
{
    radiogroup_set(x, v);
    outlet_int(x->out, x->value);
}

// A null pointer or a failed allocation returns ERR_NO_MEMORY before the value is written.
t_zov_err radiogroup_getvalueof(t_radiogroup *x, long *ac, t_atom **av)
{
    char alloc = 0;
    if (!ac || !av || atom_alloc(ac, av, &alloc))
        return ERR_NO_MEMORY;
    atom_setlong(*av, x->value);
    *ac = 1;
    return ERR_NONE;
}

// A size below 1 counts as one item, which keeps the division valid. A box 90 high with three
// items gives 30.
double item_height(t_radiogroup *x, t_object *view)
{
    double w = 0, h = 0;
    zov_uiboxes::box_size(&x->box, view, &w, &h);
    return h / static_cast<double>(std::max<t_atom_long>(1, x->size));
}

void radiogroup_mousedown(t_radiogroup *x, t_object *view, t_pt p, long)
{
    const double step = item_height(x, view);
    // The clamp keeps a point at or past the edge on a real item: with a step of 30 and three
    // items, y = 65 gives item 2, and y = 90 would give 3 but becomes 2.
    const long item = std::clamp(static_cast<long>(p.y / std::max(1.0, step)), 0L,
                                 static_cast<long>(std::max<t_atom_long>(1, x->size) - 1));
    // XOR flips just the clicked bit: value 5 with a click on item 2 gives 5 ^ 4 = 1. A radio
    // click replaces the value, and sends it again even when that item was already picked.
    radiogroup_int(x, x->itemtype == 1 ? x->value ^ (1L << item) : item);
    // Comes after the value is stored and sent, so a listener that asks for the value gets the new
    // one.
    object_notify(x, gensym("modified"), nullptr);
}

void radiogroup_paint(t_radiogroup *x, t_object *view)
{
    auto *g = static_cast<t_jgraphics *>(object_method(view, _sym_jgraphics));
    if (!g)
        return;
    double w = 0, h = 0;
    zov_uiboxes::box_size(&x->box, view, &w, &h);
    jgraphics_set_source_jrgba(g, &x->bgcolor);
    jgraphics_rectangle(g, 0, 0, w, h);
    jgraphics_fill(g);
    // The mark is at most 12 wide and leaves 4 units of the row free: a step of 30 gives 12, a
    // step of 10 gives 6.
    const double step = item_height(x, view), side = std::min(12.0, step - 4);
    for (t_atom_long i = 0; i < std::max<t_atom_long>(1, x->size); ++i) {
        const double y = static_cast<double>(i) * step + (step - side) / 2;
        const bool on = x->itemtype == 1 ? ((x->value >> i) & 1) != 0 : x->value == i;
        jgraphics_set_source_jrgba(g, &x->activecolor);
        jgraphics_set_line_width(g, 1);
        if (x->itemtype == 1)
            jgraphics_rectangle(g, 2.5, y + 0.5, side, side);
        else
            jgraphics_ellipse(g, 2.5, y + 0.5, side, side);
        jgraphics_stroke(g);
        // The inner mark is 5 smaller than the outline and starts 2.5 further in, so an outline of
        // 12 holds a centred mark of 7.
        if (on) {
            if (x->itemtype == 1)
                jgraphics_rectangle(g, 5, y + 3, side - 5, side - 5);
            else
                jgraphics_ellipse(g, 5, y + 3, side - 5, side - 5);
            jgraphics_fill(g);
        }
    }
}

}

namespace zov_uiboxes {

void radiogroup_initclass()
{
    // Makes a second call harmless. The first has to run before any box is made, since
    // radiogroup_new allocates from s_class.
    if (s_class)
        return;
    t_class *c = class_new("radiogroup", fn_cast<method>(radiogroup_new), fn_cast<method>(radiogroup_free),
                           sizeof(t_radiogroup), nullptr, ATOM_VARARGS, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 0);
    class_addmethod(c, fn_cast<method>(radiogroup_paint), "paint", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(radiogroup_set), "set", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(radiogroup_int), "int", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(radiogroup_getvalueof), "getvalueof", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(radiogroup_mousedown), "mousedown", ATOM_PRIVATE, 0);
    // No getter or setter is given, so a write lands in the field without passing through code
    // here. That is why the readers of "size" apply their own minimum of 1.
    for (const auto &[name, offset] : {std::pair<const char *, size_t>{"itemtype", offsetof(t_radiogroup, itemtype)},
                                       {"size", offsetof(t_radiogroup, size)}})
        class_addattr(c, attr_offset_new(name, _sym_long, 0, nullptr, nullptr, static_cast<long>(offset)));
    for (const auto &[name, offset] : {std::pair<const char *, size_t>{"bgcolor", offsetof(t_radiogroup, bgcolor)},
                                       {"activecolor", offsetof(t_radiogroup, activecolor)}})
        class_addattr(c, attr_offset_array_new(name, _sym_float64, 4, 0, nullptr, nullptr, 0, static_cast<long>(offset)));
    class_register(_sym_box, c);
    s_class = c;
}

}
