// Pixels of image surfaces: reading, writing, locking, scrolling, and
// drawing surfaces into a context.
#include "graphics/draw/draw_records.h"
#include "graphics/draw/jgraphics_juce.h"
#include "graphics/draw/raw_image.h"

#include <cmath>

namespace {

// Gives access to a surface's pixels and draws surfaces into a context. Locking keeps one
// BitmapData in the surface, whose pointer and strides the caller uses until an unlock or the next
// lock drops it. Memory brought by a caller is wrapped in a RawImage and used in place. Drawing
// takes its position from the context's user and base transforms, rounded to whole pixels.
bool has_pixels(const t_jsurface *s)
{
    return s && s->image.isValid();
}

int rounded(double v)
{
    // nearbyint rounds halves to even by default, and the small bias sends them up: 2.5 gives 3,
    // not 2, and -2.5 gives -2.
    return static_cast<int>(std::nearbyint(v + 1.5e-8));
}

unsigned char *lock(t_jsurface *s, int x, int y, int width, int height, int *linestride, int *pixelstride,
                    juce::Image::BitmapData::ReadWriteMode mode)
{
    if (!has_pixels(s))
        return nullptr;
    // One lock at a time per surface: the earlier one ends here, even if the new area turns out
    // empty, and its pointer must not be used again.
    s->locked.reset();
    // Only the part inside the image can be handed out.
    auto area = juce::Rectangle<int>(x, y, width, height).getIntersection(s->image.getBounds());
    if (area.isEmpty())
        return nullptr;
    s->locked = std::make_unique<juce::Image::BitmapData>(s->image, area.getX(), area.getY(), area.getWidth(),
                                                           area.getHeight(), mode);
    if (linestride)
        *linestride = s->locked->lineStride;
    if (pixelstride)
        *pixelstride = s->locked->pixelStride;
    // Points at the clipped area's corner: a lock from x = -5 starts at column 0, so callers allow
    // for the part cut off.
    return s->locked->data;
}

void unlock(t_jsurface *s)
{
    if (s)
        s->locked.reset();
}

}

t_jsurface *jgraphics_image_surface_create_from_juce_image(const juce::Image &image)
{
    auto *s = new t_jsurface;
    // A juce::Image is a shared handle, so the surface and the caller's image use the same pixels.
    s->image = image;
    return s;
}

// The pointer is into the surface and is good while the surface lives.
juce::Image *jgraphics_image_from_surface(t_jsurface *s)
{
    return s ? &s->image : nullptr;
}

extern "C" {

t_jsurface *jgraphics_image_surface_create_for_data(unsigned char *data, t_jgraphics_format format, int width,
                                                    int height, int stride, void (*freefun)(void *), void *freearg)
{
    // On this return freefun is not called, so the memory stays the caller's.
    if (!data || width < 1 || height < 1)
        return nullptr;
    auto pixel_format = format == JGRAPHICS_FORMAT_ARGB32 ? juce::Image::ARGB
                        : format == JGRAPHICS_FORMAT_RGB24 ? juce::Image::RGB
                                                           : juce::Image::SingleChannel;
    // Alpha-only memory is laid out 4 bytes a pixel, like ARGB.
    int pixel_stride = pixel_format == juce::Image::RGB ? 3 : 4;
    auto *s = new t_jsurface;
    // freefun runs when the last image handle goes, which can be later than the surface if a fill
    // still holds the image.
    s->image = juce::Image(*new RawImage(pixel_format, width, height, pixel_stride, stride, data, freefun, freearg));
    return s;
}

t_jsurface *jgraphics_image_surface_create_for_data_premult(unsigned char *data, t_jgraphics_format format,
                                                            int width, int height, int stride,
                                                            void (*freefun)(void *), void *freearg)
{
    // The colours are multiplied in the caller's own memory, so passing the same block twice would
    // darken it twice.
    if (data && format == JGRAPHICS_FORMAT_ARGB32)
        for (int y = 0; y < height; ++y) {
            unsigned char *p = data + static_cast<size_t>(y) * stride;
            for (int x = 0; x < width; ++x, p += 4) {
                unsigned a = p[3];
                if (a == 255)
                    continue;
                // Alpha 128 turns 200 into (200 * 128 + 127) >> 8 = 100; alpha 0 clears the
                // colour.
                for (int c = 0; c < 3; ++c)
                    p[c] = a == 0 ? 0 : static_cast<unsigned char>((p[c] * a + 127) >> 8);
            }
        }
    return jgraphics_image_surface_create_for_data(data, format, width, height, stride, freefun, freearg);
}

int jgraphics_image_surface_get_width(t_jsurface *s)
{
    return has_pixels(s) ? s->image.getWidth() : 0;
}

int jgraphics_image_surface_get_height(t_jsurface *s)
{
    return has_pixels(s) ? s->image.getHeight() : 0;
}

void jgraphics_image_surface_set_pixel(t_jsurface *s, int x, int y, t_jrgba color)
{
    if (has_pixels(s))
        s->image.setPixelAt(x, y, zov_draw::colour_from_jrgba(color));
}

void jgraphics_image_surface_get_pixel(t_jsurface *s, int x, int y, t_jrgba *color)
{
    if (has_pixels(s) && color)
        *color = zov_draw::jrgba_from_colour(s->image.getPixelAt(x, y));
}

void jgraphics_image_surface_clear(t_jsurface *s, int x, int y, int width, int height)
{
    if (has_pixels(s))
        s->image.clear({x, y, width, height});
}

void jgraphics_image_surface_scroll(t_jsurface *s, int x, int y, int width, int height, int dx, int dy,
                                    t_jpath **invalid)
{
    if (!has_pixels(s))
        return;
    juce::Rectangle<int> area(x, y, width, height);
    if (invalid) {
        // What the moved area no longer covers: a 100 by 50 area at y 0 moved by dy = -10 leaves
        // the strip from y 40 to 50. The caller owns the new path.
        juce::RectangleList<int> exposed(area);
        exposed.subtract(area.translated(dx, dy));
        auto *p = new t_jpath;
        for (const auto &r : exposed)
            p->path.addRectangle(r);
        *invalid = p;
    }
    s->image.moveImageSection(x + dx, y + dy, x, y, width, height);
}

unsigned char *jgraphics_image_surface_lockpixels(t_jsurface *s, int x, int y, int width, int height,
                                                  int *linestride, int *pixelstride)
{
    return lock(s, x, y, width, height, linestride, pixelstride, juce::Image::BitmapData::readWrite);
}

unsigned char *jgraphics_image_surface_lockpixels_readonly(t_jsurface *s, int x, int y, int width, int height,
                                                           int *linestride, int *pixelstride)
{
    return lock(s, x, y, width, height, linestride, pixelstride, juce::Image::BitmapData::readOnly);
}

void jgraphics_image_surface_unlockpixels(t_jsurface *s, unsigned char *)
{
    // Both unlock calls ignore the pointer, as the surface has a single lock.
    unlock(s);
}

void jgraphics_image_surface_unlockpixels_readonly(t_jsurface *s, unsigned char *)
{
    unlock(s);
}

void jgraphics_surface_set_device_offset(t_jsurface *s, double x_offset, double y_offset)
{
    if (!s)
        return;
    // setOrigin adds to the origin in force, so just the change is passed: from 10 to 15 moves it
    // by 5. The stored offset must be updated after this.
    if (s->graphics)
        s->graphics->setOrigin(rounded(x_offset - s->device_offset_x), rounded(y_offset - s->device_offset_y));
    s->device_offset_x = x_offset;
    s->device_offset_y = y_offset;
}

void jgraphics_surface_get_device_offset(t_jsurface *s, double *x_offset, double *y_offset)
{
    if (!s)
        return;
    if (x_offset)
        *x_offset = s->device_offset_x;
    if (y_offset)
        *y_offset = s->device_offset_y;
}

void jgraphics_image_surface_draw(t_jgraphics *g, t_jsurface *s, t_rect srcRect, t_rect destRect)
{
    juce::Graphics *gr = g->state->graphics();
    if (!gr || !has_pixels(s))
        return;
    juce::AffineTransform t = g->state->user.followedBy(g->state->base);
    double x1 = destRect.x, y1 = destRect.y;
    double x2 = destRect.x + destRect.width, y2 = destRect.y + destRect.height;
    // Two opposite corners are mapped and the size is taken between them: with a scale of 2, a 20
    // by 20 rectangle at 10 covers 20 to 60.
    zov_draw::map_point(t, &x1, &y1);
    zov_draw::map_point(t, &x2, &y2);
    // Sets the opacity the image is drawn with, and replaces the fill that apply_source set.
    gr->setColour(g->state->colour);
    gr->drawImage(s->image, rounded(x1), rounded(y1), rounded(x2 - x1), rounded(y2 - y1), rounded(srcRect.x),
                  rounded(srcRect.y), rounded(srcRect.width), rounded(srcRect.height), false);
}

void jgraphics_image_surface_draw_fast(t_jgraphics *g, t_jsurface *s)
{
    juce::Graphics *gr = g->state->graphics();
    if (!gr || !has_pixels(s))
        return;
    // Just the translation is used, so the image keeps its own size whatever the scale.
    juce::AffineTransform t = g->state->user.followedBy(g->state->base);
    gr->setColour(g->state->colour);
    gr->drawImageAt(s->image, rounded(t.getTranslationX()), rounded(t.getTranslationY()));
}

}
