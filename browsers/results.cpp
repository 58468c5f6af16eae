// Least results list: the controller (the object bound to "controllername")
// answers "<prefix>_getrowheight", "_count", "_getitem" (index, text, size,
// icon, second text), "_itemcolors" (selected, text, background) and hears
// "_itemselected" (index).
#include "browsers/results.h"

#include "core/object/messages/dispatch.h"
#include "platform/uiboxes/uiboxes.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/jbox.h"
#include "zov/jgraphics.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <cstddef>
#include <string>

namespace {

// The box comes first so that a pointer to the struct also serves as a pointer to its box. The
// attribute fields are reached by offset from results_initclass, so their types must match the
// attribute types given there.
struct t_results {
    t_jbox box;
    t_symbol *prefix;
    t_symbol *controllername;
    t_atom_long multiselect;
    t_atom_long indent;
    // Registered as an array of four float64 values, so it must remain four adjacent doubles.
    t_jrgba bgcolor;
    // Row index, or -1 for none. It is not adjusted when the count shrinks; an index past the end
    // simply matches no row in the paint loop.
    long selected;
};

t_class *s_class = nullptr;

t_object *controller(t_results *x)
{
    // Looked up afresh on each call, so a controller bound or unbound later is noticed without any
    // notification.
    return x->controllername ? static_cast<t_object *>(x->controllername->s_thing) : nullptr;
}

t_symbol *message(t_results *x, const char *suffix)
{
    // With prefix "files" and suffix "count" this gives "files_count"; a null or empty prefix
    // gives "results_count".
    const std::string prefix = x->prefix && *x->prefix->s_name ? x->prefix->s_name : "results";
    return gensym((prefix + "_" + suffix).c_str());
}

// The controller's answer to a question that returns a number, else the fallback.
long ask(t_results *x, const char *suffix, long fallback)
{
    t_object *c = controller(x);
    t_symbol *m = message(x, suffix);
    // The method is looked up first, so the fallback means that nobody could answer. A reply of 0
    // counts as an answer and is returned as 0.
    return c && zgetfn(c, m) ? static_cast<long>(reinterpret_cast<t_ptr_int>(object_method(c, m))) : fallback;
}

void *results_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<t_results *>(zov_uiboxes::box_alloc(s_class, JBOX_FONTATTR, argc, argv));
    if (!x)
        return nullptr;
    // Defaults go in before box_finish gets the arguments, so they cannot overwrite anything it
    // sets from them.
    x->prefix = gensym("results");
    x->controllername = gensym("");
    x->selected = -1;
    zov_uiboxes::box_finish(x, argc, argv);
    return x;
}

void results_free(t_results *x)
{
    jbox_free(&x->box);
}

void select_row(t_results *x, long index)
{
    // The count is asked for anew, and without a controller it is 0, so no row can be selected.
    // Choosing the current row again still redraws and sends the message.
    const long count = ask(x, "count", 0);
    if (index < 0 || index >= count)
        return;
    x->selected = index;
    jbox_redraw(&x->box);
    t_object *c = controller(x);
    t_symbol *m = message(x, "itemselected");
    if (c && zgetfn(c, m))
        object_method(c, m, reinterpret_cast<void *>(index));
}

void results_int(t_results *x, long index)
{
    select_row(x, index);
}

void results_mousedown(t_results *x, t_object *, t_pt p, long)
{
    const long height = ask(x, "getrowheight", 20);
    // A negative y is refused here because the cast and division round toward zero: -5 / 20 would
    // pick row 0. With height 20, y = 45 gives row 2. Clicks below the last row are turned away by
    // select_row.
    if (height > 0 && p.y >= 0)
        select_row(x, static_cast<long>(p.y) / height);
}

void results_paint(t_results *x, t_object *view)
{
    auto *g = static_cast<t_jgraphics *>(object_method(view, _sym_jgraphics));
    t_object *c = controller(x);
    if (!g || !c)
        return;
    double w = 0, h = 0;
    zov_uiboxes::box_size(&x->box, view, &w, &h);
    jgraphics_set_source_jrgba(g, &x->bgcolor);
    jgraphics_rectangle(g, 0, 0, w, h);
    jgraphics_fill(g);
    const long count = ask(x, "count", 0), height = ask(x, "getrowheight", 20);
    t_symbol *getitem = message(x, "getitem"), *colors = message(x, "itemcolors");
    // Row 0 is at the top, as the click arithmetic assumes. A row cut off by the bottom edge is
    // still drawn: with h = 90 and height 20, rows 0 to 4 appear.
    for (long i = 0; i < count && height > 0 && i * height < h; ++i) {
        // Emptied for each row, so a controller without the message yields blank text and not the
        // previous row's.
        char text[512] = "", second[512] = "";
        t_object *icon = nullptr;
        if (zgetfn(c, getitem))
            object_method(c, getitem, reinterpret_cast<void *>(i), text, reinterpret_cast<void *>(sizeof text), &icon,
                          second);
        // These stand when the controller offers no colours. bg is a copy, so an answer for one
        // row leaves the attribute alone.
        t_jrgba fg{0, 0, 0, 1}, bg = x->bgcolor;
        if (zgetfn(c, colors))
            object_method(c, colors, reinterpret_cast<void *>(i == x->selected ? 1 : 0), &fg, &bg);
        const t_rect row{0, static_cast<double>(i * height), w, static_cast<double>(height)};
        jgraphics_set_source_jrgba(g, &bg);
        jgraphics_rectangle(g, row.x, row.y, row.width, row.height);
        jgraphics_fill(g);
        // Only the text is indented; the background above spans the whole width.
        const t_rect area{static_cast<double>(x->indent), row.y, w - static_cast<double>(x->indent), row.height};
        zov_uiboxes::draw_text_line(g, &x->box, text, fg, area, JGRAPHICS_TEXT_JUSTIFICATION_CENTEREDLEFT);
    }
}

}

void results_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("results", fn_cast<method>(results_new), fn_cast<method>(results_free),
                           sizeof(t_results), nullptr, ATOM_VARARGS, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, JBOX_FONTATTR);
    class_addmethod(c, fn_cast<method>(results_paint), "paint", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(results_int), "int", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(results_mousedown), "mousedown", ATOM_PRIVATE, 0);
    // The first pair names its type so that the braced list has one; later entries can use bare
    // braces. Only symbol fields belong in this loop, and t_atom_long fields in the next.
    for (const auto &[name, offset] : {std::pair<const char *, size_t>{"prefix", offsetof(t_results, prefix)},
                                       {"controllername", offsetof(t_results, controllername)}})
        class_addattr(c, attr_offset_new(name, _sym_symbol, 0, nullptr, nullptr, static_cast<long>(offset)));
    for (const auto &[name, offset] : {std::pair<const char *, size_t>{"multiselect", offsetof(t_results, multiselect)},
                                       {"indent", offsetof(t_results, indent)}})
        class_addattr(c, attr_offset_new(name, _sym_long, 0, nullptr, nullptr, static_cast<long>(offset)));
    class_addattr(c, attr_offset_array_new("bgcolor", _sym_float64, 4, 0, nullptr, nullptr, 0,
                                           static_cast<long>(offsetof(t_results, bgcolor))));
    class_register(_sym_box, c);
    s_class = c;
}
