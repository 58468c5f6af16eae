/*
 * Defines the "stripey" box, which paints diagonal stripes over a background and can outline one
 * rectangle on top. The class is registered once; after that each box gets its defaults, then its
 * arguments, and is painted through the "paint" method. That method only finds the graphics
 * context and the size and leaves the drawing to stripey_draw, which reads everything else from
 * the box's attributes.
 */
#include "graphics/formatpalette/palette_boxes.h"

#include "graphics/rectbar/rgba_attr.h"
#include "core/object/messages/dispatch.h"
#include "platform/uiboxes/uiboxes.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <cstddef>

namespace {

// Null until stripey_initclass has run, and needed by stripey_new, so registration comes before
// the first box.
t_class *s_class = nullptr;

void *stripey_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<t_stripey *>(zov_uiboxes::box_alloc(s_class, 67, argc, argv));
    if (!x)
        return nullptr;
    // These are set before box_finish is given the arguments, so that values from there are not
    // overwritten by the defaults.
    x->thickness = 5;
    x->hilitethickness = 3;
    x->hiliterect = {0, 0, 0, 0};
    zov_uiboxes::box_finish(x, argc, argv);
    return x;
}

void stripey_free(t_stripey *x)
{
    jbox_free(&x->box);
}

void stripey_paint(t_stripey *x, t_object *view)
{
    auto *g = static_cast<t_jgraphics *>(object_method(view, _sym_jgraphics));
    if (!g)
        return;
    double w = 0, h = 0;
    zov_uiboxes::box_size(&x->box, view, &w, &h);
    stripey_draw(x, g, w, h);
}

}

extern "C" {

void stripey_draw(t_stripey *x, t_jgraphics *g, double w, double h)
{
    jgraphics_set_source_jrgba(g, &x->bgcolor);
    jgraphics_rectangle_fill_fast(g, 0, 0, w, h);
    // The stripes advance by three thicknesses: without a positive one the
    // loop would never end, so there are none.
    if (x->thickness > 0) {
        jgraphics_set_source_jrgba(g, &x->color);
        jgraphics_set_line_width(g, x->thickness);
        // With a thickness of 5 the stripes start at 0, 15, 30 and so on while below w; a width of
        // 100 gives seven, the last at 90. Each runs from the top edge down to the left at 45
        // degrees, moving h sideways over the height h.
        for (double sx = 0; sx < w; sx += 3 * x->thickness) {
            jgraphics_move_to(g, sx, 0);
            jgraphics_line_to(g, sx - h, h);
        }
        // All the lines are collected in one path and stroked together.
        jgraphics_stroke(g);
    }
    // A zero width or height switches the outline off, which is the state of a new box.
    if (x->hiliterect.width != 0 && x->hiliterect.height != 0) {
        jgraphics_set_source_jrgba(g, &x->hilitecolor);
        jgraphics_set_line_width(g, x->hilitethickness);
        jgraphics_rectangle(g, x->hiliterect.x, x->hiliterect.y, x->hiliterect.width, x->hiliterect.height);
        jgraphics_stroke(g);
    }
}

void stripey_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("stripey", fn_cast<method>(stripey_new), fn_cast<method>(stripey_free), sizeof(t_stripey),
                           nullptr, ATOM_VARARGS, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 0);
    class_addmethod(c, fn_cast<method>(stripey_paint), "paint", ATOM_PRIVATE, 0);
    class_attr_addattr_parse(c, _sym_patching_rect, "default", _sym_float64, 0, "0. 0. 100. 100.");
    zov_boxattr::add_rgba(c, "bgcolor", offsetof(t_stripey, bgcolor));
    zov_boxattr::add_rgba(c, "color", offsetof(t_stripey, color));
    zov_boxattr::add_rgba(c, "hilitecolor", offsetof(t_stripey, hilitecolor));
    class_addattr(c, attr_offset_new("thickness", _sym_float64, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_stripey, thickness))));
    class_attr_addattr_parse(c, gensym("thickness"), "default", _sym_float64, 0, "5");
    class_addattr(c, attr_offset_new("hilitethickness", _sym_float64, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_stripey, hilitethickness))));
    class_attr_addattr_parse(c, gensym("hilitethickness"), "default", _sym_float64, 0, "3");
    // The rectangle is exposed as an array of four doubles, so t_rect must stay four doubles in a
    // row: x, y, width, height.
    class_addattr(c, attr_offset_array_new("hiliterect", _sym_float64, 4, 0, nullptr, nullptr, 0,
                                           static_cast<long>(offsetof(t_stripey, hiliterect))));
    class_attr_addattr_parse(c, gensym("hiliterect"), "paint", _sym_long, 0, "1");
    class_register(_sym_box, c);
    // Set last, so the guard at the top holds only once the class is fully registered.
    s_class = c;
}

}
