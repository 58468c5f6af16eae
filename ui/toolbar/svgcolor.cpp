#include "ui/toolbar/svgcolor.h"

#include "core/object/messages/dispatch.h"
#include "platform/uiboxes/uiboxes.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jgraphics.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

namespace {

t_class *s_class = nullptr;

// Eight numbers make a pair: the colour to replace, its replacement.
void add_pair(double *list, t_atom_long *count, long ac, t_atom *av)
{
    if (ac != 8 || *count + 8 > k_svgcolor_maxremaps)
        return;
    for (long i = 0; i < 8; ++i) {
        if (atom_gettype(av + i) != ATOM_FLOAT && atom_gettype(av + i) != ATOM_LONG)
            return;
    }
    for (long i = 0; i < 8; ++i)
        list[*count + i] = atom_getfloat(av + i);
    *count += 8;
}

void remap_into(void *remap, const double *list, t_atom_long count)
{
    for (t_atom_long i = 0; i + 8 <= count; i += 8) {
        const t_jrgba from{list[i], list[i + 1], list[i + 2], list[i + 3]};
        const t_jrgba to{list[i + 4], list[i + 5], list[i + 6], list[i + 7]};
        jsvg_remap_addcolor(remap, &from, &to);
    }
}

void *svgcolor_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<t_svgcolor *>(zov_uiboxes::box_alloc(s_class, 0, argc, argv));
    if (!x)
        return nullptr;
    x->filename = gensym("");
    x->draggable = 1;
    zov_uiboxes::box_finish(x, argc, argv);
    return x;
}

void svgcolor_free(t_svgcolor *x)
{
    jbox_free(&x->box);
}

void svgcolor_remap_on(t_svgcolor *x, t_symbol *, long ac, t_atom *av)
{
    add_pair(x->on_remap, &x->oncount, ac, av);
    jbox_redraw(&x->box);
}

void svgcolor_remap_off(t_svgcolor *x, t_symbol *, long ac, t_atom *av)
{
    add_pair(x->off_remap, &x->offcount, ac, av);
    jbox_redraw(&x->box);
}

void svgcolor_remap_global(t_svgcolor *x, t_symbol *, long ac, t_atom *av)
{
    add_pair(x->global_remap, &x->globalcount, ac, av);
    jbox_redraw(&x->box);
}

void svgcolor_clear(t_svgcolor *x)
{
    x->oncount = x->offcount = x->globalcount = 0;
    jbox_redraw(&x->box);
}

void svgcolor_int(t_svgcolor *x, long state)
{
    x->state = state != 0;
    jbox_redraw(&x->box);
}

void svgcolor_mousedown(t_svgcolor *x, t_object *, t_pt, long)
{
    object_notify(x, gensym("mousedown"), nullptr);
}

void svgcolor_mouseup(t_svgcolor *x, t_object *, t_pt, long)
{
    if (x->togglemode)
        svgcolor_int(x, !x->state);
    object_notify(x, gensym("mouseup"), nullptr);
}

void svgcolor_paint(t_svgcolor *x, t_object *view)
{
    auto *g = static_cast<t_jgraphics *>(object_method(view, _sym_jgraphics));
    if (!g || !x->filename || !*x->filename->s_name)
        return;
    t_jsvg *svg = nullptr;
    jsvg_load_cached(x->filename, &svg);
    if (!svg)
        return;
    double w = 0, h = 0;
    zov_uiboxes::box_size(&x->box, view, &w, &h);
    void *remap = jsvg_remap_create(svg);
    t_jsvg *shown = svg;
    if (remap) {
        remap_into(remap, x->global_remap, x->globalcount);
        if (x->state)
            remap_into(remap, x->on_remap, x->oncount);
        else
            remap_into(remap, x->off_remap, x->offcount);
        jsvg_remap_perform(remap, &shown);
    }
    t_rect r{0, 0, w, h};
    jgraphics_draw_jsvg(g, shown ? shown : svg, &r, 0, 1);
    if (shown && shown != svg)
        jsvg_destroy(shown);
    if (remap)
        jsvg_remap_destroy(remap);
}

}

extern "C" void svgcolor_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("svgcolor", fn_cast<method>(svgcolor_new), fn_cast<method>(svgcolor_free),
                           sizeof(t_svgcolor), nullptr, ATOM_VARARGS, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 0);
    class_addmethod(c, fn_cast<method>(svgcolor_paint), "paint", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(svgcolor_remap_on), "remap_on", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(svgcolor_remap_off), "remap_off", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(svgcolor_remap_global), "remap_global", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(svgcolor_clear), "clear", 0);
    class_addmethod(c, fn_cast<method>(svgcolor_int), "int", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(svgcolor_mousedown), "mousedown", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(svgcolor_mouseup), "mouseup", ATOM_PRIVATE, 0);
    class_addattr(c, attr_offset_new("filename", _sym_symbol, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_svgcolor, filename))));
    class_addattr(c, attr_offset_new("togglemode", _sym_long, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_svgcolor, togglemode))));
    class_addattr(c, attr_offset_new("draggable", _sym_long, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_svgcolor, draggable))));
    class_addattr(c, attr_offset_array_new("on_remap", _sym_float64, k_svgcolor_maxremaps, 0, nullptr, nullptr,
                                           static_cast<long>(offsetof(t_svgcolor, oncount)),
                                           static_cast<long>(offsetof(t_svgcolor, on_remap))));
    class_addattr(c, attr_offset_array_new("off_remap", _sym_float64, k_svgcolor_maxremaps, 0, nullptr, nullptr,
                                           static_cast<long>(offsetof(t_svgcolor, offcount)),
                                           static_cast<long>(offsetof(t_svgcolor, off_remap))));
    class_register(_sym_box, c);
    s_class = c;
}
