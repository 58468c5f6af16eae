// Plain image surfaces: creation and references.
#include "graphics/draw/draw_records.h"

#include <cstdint>
#include <limits>

namespace zov_draw {

// Creates image surfaces and frees them when the last reference goes. Sizes below 1 become 1, and
// null comes back when the pixels at 4 bytes each pass the signed 32-bit maximum: 23170 by 23170
// fits, 23171 by 23171 does not. A drawing context is made on first demand.
t_jsurface *surface_new(t_jgraphics_format format, int width, int height)
{
    width = std::max(width, 1);
    height = std::max(height, 1);
    auto pixel_format = format == JGRAPHICS_FORMAT_ARGB32 ? juce::Image::ARGB
                        : format == JGRAPHICS_FORMAT_RGB24 ? juce::Image::RGB
                                                           : juce::Image::SingleChannel;
    // JUCE keeps sizes and line strides in ints.
    if (static_cast<std::int64_t>(width) * height * 4 > std::numeric_limits<std::int32_t>::max())
        return nullptr;
    auto *s = new t_jsurface;
    s->image = juce::Image(pixel_format, width, height, true);
    return s;
}

juce::Graphics *surface_graphics(t_jsurface *s)
{
    if (!s->graphics && s->image.isValid()) {
        s->graphics = new juce::Graphics(s->image);
        // Marks the context as made here, so that the last release deletes it.
        s->owns_graphics = 1;
    }
    return s->graphics;
}

}

extern "C" {

t_jsurface *jgraphics_image_surface_create(t_jgraphics_format format, int width, int height)
{
    return zov_draw::surface_new(format, width, height);
}

t_jsurface *jgraphics_surface_reference(t_jsurface *s)
{
    if (s)
        ++s->refcount;
    return s;
}

void jgraphics_surface_destroy(t_jsurface *s)
{
    if (!s || --s->refcount > 0)
        return;
    // The named table holds an uncounted pointer, so its entry goes before the surface does.
    zov_draw::surface_cache_forget(s);
    s->locked.reset();
    if (s->owns_graphics)
        delete s->graphics;
    delete s;
}

}
