// "fpic": shows a picture handed to it ("surfacebuffer", a copy is kept),
// scaled to fit its box with its proportions when "autofit" is on;
// "clearsurfacebuffer" empties it.
#include "platform/uiboxes/uiboxes.h"

#include "core/object/messages/dispatch.h"
#include "graphics/draw/jgraphics_juce.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <algorithm>

namespace {

// Owns its surface: the pointer is null or a private copy, which clear() destroys.
struct t_fpic {
    t_jbox box;
    t_jsurface *surface; // our copy, or none
    char autofit;
};

t_class *s_class = nullptr;

void *fpic_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<t_fpic *>(zov_uiboxes::box_alloc(s_class, JBOX_NOGROW, argc, argv));
    if (!x)
        return nullptr;
    // Must be null before clear() can run, which takes a non-null pointer for a surface to
    // destroy.
    x->surface = nullptr;
    zov_uiboxes::box_finish(x, argc, argv);
    return x;
}

// Resets the pointer after destroying the surface, so that a second call does nothing and painting
// finds no stale picture.
void clear(t_fpic *x)
{
    if (x->surface)
        jgraphics_surface_destroy(x->surface);
    x->surface = nullptr;
}

void fpic_free(t_fpic *x)
{
    clear(x);
    jbox_free(&x->box);
}

// A null surface, or one without an image behind it, leaves the box empty: the former picture is
// gone by then. createCopy duplicates the pixels, so what the sender later draws into its own
// surface does not show here.
void fpic_surfacebuffer(t_fpic *x, t_jsurface *s)
{
    clear(x);
    if (juce::Image *image = s ? jgraphics_image_from_surface(s) : nullptr)
        x->surface = jgraphics_image_surface_create_from_juce_image(image->createCopy());
    jbox_redraw(&x->box);
}

void fpic_clearsurfacebuffer(t_fpic *x)
{
    clear(x);
    jbox_redraw(&x->box);
}

void fpic_paint(t_fpic *x, t_object *view)
{
    auto *g = static_cast<t_jgraphics *>(object_method(view, _sym_jgraphics));
    if (!g || !x->surface)
        return;
    double w = 0, h = 0;
    zov_uiboxes::box_size(&x->box, view, &w, &h);
    const double iw = jgraphics_image_surface_get_width(x->surface);
    const double ih = jgraphics_image_surface_get_height(x->surface);
    // An empty picture has nothing to draw, and its size would be a divisor below.
    if (iw <= 0 || ih <= 0)
        return;
    // Without autofit the picture keeps its own size and sits at the top left corner.
    t_rect dest{0, 0, iw, ih};
    if (x->autofit) {
        // The smaller ratio makes both sides fit, and the space left over is split evenly. A 400
        // by 100 picture in a 200 by 100 box gives ratios 0.5 and 1, so it is drawn 200 by 50 at
        // (0, 25). Small pictures are enlarged the same way.
        const double scale = std::min(w / iw, h / ih);
        dest = {(w - iw * scale) / 2, (h - ih * scale) / 2, iw * scale, ih * scale};
    }
    jgraphics_image_surface_draw(g, x->surface, t_rect{0, 0, iw, ih}, dest);
}

}

namespace zov_uiboxes {

// The picture shown, for tests: none while empty.
t_jsurface *fpic_surface(t_object *box)
{
    // The class name is compared before the cast, so a box of another class gives null. The
    // surface still belongs to the box and is gone after its next change of picture.
    return box && object_classname(box) == gensym("fpic") ? reinterpret_cast<t_fpic *>(box)->surface : nullptr;
}

void fpic_initclass()
{
    if (s_class)
        return;
    t_class *c = class_new("fpic", fn_cast<method>(fpic_new), fn_cast<method>(fpic_free), sizeof(t_fpic), nullptr,
                           ATOM_VARARGS, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 0);
    class_addmethod(c, fn_cast<method>(fpic_paint), "paint", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(fpic_surfacebuffer), "surfacebuffer", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(fpic_clearsurfacebuffer), "clearsurfacebuffer", 0);
    class_addattr(c, attr_offset_new("autofit", _sym_char, 0, nullptr, nullptr, static_cast<long>(offsetof(t_fpic, autofit))));
    class_register(_sym_box, c);
    // Set last; fpic_new() allocates from it.
    s_class = c;
}

}
