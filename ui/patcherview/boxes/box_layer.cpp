// Box layers: a named image per box and view, drawn again only after an
// invalidation or a change of size or zoom, and the functions with which box
// classes use them. The view finds the layers in its box components.
#include "ui/patcherview/boxes/box_layer.h"

#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <algorithm>
#include <cmath>

namespace {

// Null until boxlayer_initclass has run, which also makes it the mark that the class exists.
t_class *s_boxlayer_class = nullptr;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// The context goes before the surface it draws on. Clearing both pointers prevents a second
// destruction.
void boxlayer_free(t_boxlayer *x)
{
    if (x->graphics)
        jgraphics_destroy(x->graphics);
    if (x->surface)
        jgraphics_surface_destroy(x->surface);
    x->graphics = nullptr;
    x->surface = nullptr;
}

void *boxlayer_invalidate(t_boxlayer *x)
{
    // Sets a flag and nothing more: the old image stays until the next jbox_start_layer replaces
    // it.
    if (x)
        x->invalid = 1;
    return nullptr;
}

void *boxlayer_getsurface(t_boxlayer *x)
{
    // The surface remains the layer's property and lasts until the next redraw or the layer's end.
    return x ? x->surface : nullptr;
}

// The view owns the lookup. Null comes back for a missing argument or a view that does not know
// the message, and the functions below treat that as having no layer.
t_boxlayer *layer_of(t_object *box, t_object *view, t_symbol *name)
{
    if (!box || !view || !name || !zgetfn(view, S("getboxlayer")))
        return nullptr;
    return static_cast<t_boxlayer *>(object_method(view, S("getboxlayer"), box, name));
}

// The view's display density: 2 on a high-density display.
double device_scale(t_object *view)
{
    double scale = 1;
    if (zgetfn(view, S("getdevicescalefactor")))
        object_method(view, S("getdevicescalefactor"), &scale);
    // A zero or negative answer would make empty images, so it counts as 1.
    return scale > 0 ? scale : 1;
}

// The message to the view, or to every view of the box's patcher; the last answer.
template <typename... Args>
void *tell_views(t_object *box, t_object *view, t_symbol *message, Args... args)
{
    // A view that does not know the message answers null, which also replaces an earlier view's
    // answer in the loop below.
    const auto tell = [&](t_object *v) { return zgetfn(v, message) ? object_method(v, message, box, args...) : nullptr; };
    if (view)
        return tell(view);
    void *answer = nullptr;
    t_object *patcher = box ? jbox_get_patcher(box) : nullptr;
    for (t_object *v = patcher ? jpatcher_get_firstview(patcher) : nullptr; v; v = patcherview_get_nextview(v))
        answer = tell(v);
    return answer;
}

}

void boxlayer_initclass()
{
    if (s_boxlayer_class)
        return;
    // No constructor is registered, since layers are made through boxlayer_new.
    t_class *c = class_new("boxlayer", nullptr, fn_cast<method>(boxlayer_free), sizeof(t_boxlayer), nullptr, 0);
    class_addmethod(c, fn_cast<method>(boxlayer_invalidate), "invalidate", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(boxlayer_getsurface), "getsurface", ATOM_PRIVATE, 0);
    class_register(S("nobox"), c);
    s_boxlayer_class = c;
}

t_boxlayer *boxlayer_new(t_symbol *name)
{
    boxlayer_initclass();
    auto *x = static_cast<t_boxlayer *>(object_alloc(s_boxlayer_class));
    if (!x)
        return nullptr;
    x->name = name;
    x->width = x->height = x->zoom = x->surfacezoom = 0;
    x->surface = nullptr;
    x->graphics = nullptr;
    // Starts invalid, so the first jbox_start_layer asks for drawing.
    x->invalid = 1;
    return x;
}

extern "C" {

// Returns a context when the image has to be drawn, and the caller then closes it with
// jbox_end_layer. Null means that the cached image is still good or that none could be made.
t_jgraphics *jbox_start_layer(t_object *box, t_object *view, t_symbol *name, double width, double height)
{
    t_boxlayer *x = layer_of(box, view, name);
    if (!x)
        return nullptr;
    // A zero width or height stands for the box's own size in this view.
    if (width == 0 || height == 0) {
        t_rect r{};
        jbox_get_rect_for_view(box, view, &r);
        if (width == 0)
            width = r.width;
        if (height == 0)
            height = r.height;
    }
    const double scale = device_scale(view);
    const double zoom = patcherview_get_zoomfactor(view);
    // Limits the image's resolution. At zoom 8 and density 2, a 100 unit wide layer gets 100 * 4 *
    // 2 = 800 pixels instead of 1600, and zooming further does not force a redraw.
    const double surfacezoom = std::min(zoom, 4.0);
    const int bw = static_cast<int>(width * surfacezoom * scale);
    const int bh = static_cast<int>(height * surfacezoom * scale);
    // Compared in whole pixels, so a change of size too small to alter the pixel count keeps the
    // image.
    if (!x->invalid && x->surface && jgraphics_image_surface_get_width(x->surface) == bw &&
        jgraphics_image_surface_get_height(x->surface) == bh)
        return nullptr;
    // Stays set if one of the steps below fails, so the next paint tries again.
    x->invalid = 1;
    // A context is still open here if an earlier start was not followed by jbox_end_layer.
    if (x->graphics)
        jgraphics_destroy(x->graphics);
    x->graphics = nullptr;
    if (x->surface)
        jgraphics_surface_destroy(x->surface);
    x->surface = nullptr;
    x->zoom = zoom;
    x->surfacezoom = surfacezoom;
    if (bw <= 0 || bh <= 0)
        return nullptr;
    x->surface = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, bw, bh);
    if (!x->surface)
        return nullptr;
    x->width = width;
    x->height = height;
    // Cleared before the caller draws, so an invalidation that arrives during the drawing is kept
    // for the next start.
    x->invalid = 0;
    // Scaled to match the pixel size, so the caller draws in box units.
    x->graphics = jgraphics_create_zoomed(x->surface, surfacezoom * scale);
    return x->graphics;
}

// Closes the context and keeps the surface for painting. Fails if no drawing was started.
t_zov_err jbox_end_layer(t_object *box, t_object *view, t_symbol *name)
{
    t_boxlayer *x = layer_of(box, view, name);
    if (!x || !x->graphics)
        return ERR_FAILED;
    jgraphics_destroy(x->graphics);
    x->graphics = nullptr;
    return ERR_NONE;
}

// Draws the layer, or the part of it in rect, at x, y in the view's current context, so it works
// while a paint has set one. Fails when there is no layer, no image or no context.
t_zov_err jbox_paint_layer_rect(t_object *box, t_object *view, t_symbol *name, t_rect *rect, double x, double y)
{
    t_boxlayer *l = layer_of(box, view, name);
    t_jgraphics *g = view ? patcherview_get_jgraphics(view) : nullptr;
    if (!l || !l->surface || !g)
        return ERR_FAILED;
    // Converts box units to image pixels with the zoom the image was made at, not the view's
    // present one. With a surface zoom of 2 and density 2, x = 10 reads from pixel 40.
    const double s = device_scale(view) * l->surfacezoom;
    if (rect)
        jgraphics_image_surface_draw(g, l->surface, t_rect{rect->x * s, rect->y * s, rect->width * s, rect->height * s},
                                     t_rect{x, y, rect->width, rect->height});
    else
        jgraphics_image_surface_draw(g, l->surface, t_rect{0, 0, l->width * s, l->height * s},
                                     t_rect{x, y, l->width, l->height});
    return ERR_NONE;
}

t_zov_err jbox_paint_layer(t_object *box, t_object *view, t_symbol *name, double x, double y)
{
    return jbox_paint_layer_rect(box, view, name, nullptr, x, y);
}

void *jbox_invalidate_layer(t_object *box, t_object *view, t_symbol *name)
{
    // A null name means all of the box's layers. A null view, here and in jbox_remove_layer, means
    // every view of the box's patcher.
    if (name)
        return tell_views(box, view, S("invalidateboxlayer"), name);
    return tell_views(box, view, S("invalidateallboxlayers"));
}

void *jbox_remove_layer(t_object *box, t_object *view, t_symbol *name)
{
    return tell_views(box, view, S("removeboxlayer"), name);
}

}
