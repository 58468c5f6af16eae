// The page is cairo's PDF surface with an identity matrix: every shape,
// pattern and glyph is placed in page pixels here, so the toolkit's state
// (transform, integer clip bounds, fill, font) is kept beside cairo's clip.
#include "graphics/pdf/pdf_core_graphics_context.h"

#include "core/path/paths/path_replacefile.h"
#include "graphics/draw/font_resolve.h"
#include "zov/logging.h"
#include "zov/path.h"

#include "graphics/pdf/cairo_library.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Every call is made for a page, and a page is made only when the library
// is there.
const cairo_calls &cairo()
{
    return *cairo_library();
}

cairo_status_t append_bytes(void *closure, const unsigned char *data, unsigned int length)
{
    // The PDF gathers in memory, and the file is written only when the context is destroyed.
    static_cast<std::string *>(closure)->append(reinterpret_cast<const char *>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

cairo_matrix_t matrix_of(const juce::AffineTransform &t)
{
    cairo_matrix_t m;
    // cairo takes the matrix column by column (xx, yx, xy, yy) and then the offset, hence the
    // order of the elements.
    cairo().matrix_init(&m, t.mat00, t.mat10, t.mat01, t.mat11, t.mat02, t.mat12);
    return m;
}

// Patterns map page points to pattern space: the inverse of where the
// pattern's own space lands on the page.
void set_pattern_matrix(cairo_pattern_t *p, const juce::AffineTransform &toPage)
{
    // If an image is placed at (10, 20), page point (10, 20) has to map to image point (0, 0),
    // which is what the inverse gives.
    const cairo_matrix_t m = matrix_of(toPage.inverted());
    cairo().pattern_set_matrix(p, &m);
}

cairo_filter_t filter_of(juce::Graphics::ResamplingQuality q)
{
    switch (q) {
    case juce::Graphics::lowResamplingQuality:
        return CAIRO_FILTER_NEAREST;
    case juce::Graphics::highResamplingQuality:
        return CAIRO_FILTER_BEST;
    default:
        return CAIRO_FILTER_GOOD;
    }
}

// The image's pixels as a cairo surface: colour images as ARGB32 (the same
// premultiplied layout), single-channel ones as an alpha mask.
cairo_surface_t *surface_of(const juce::Image &source)
{
    // The caller owns the returned surface. It can be in cairo's error state, in which case no
    // pixels were copied.
    const bool alphaOnly = source.isSingleChannel();
    const juce::Image image = alphaOnly || source.isARGB() ? source : source.convertedToFormat(juce::Image::ARGB);
    const int w = image.getWidth(), h = image.getHeight();
    cairo_surface_t *s = cairo().image_surface_create(alphaOnly ? CAIRO_FORMAT_A8 : CAIRO_FORMAT_ARGB32, w, h);
    if (cairo().surface_status(s) != CAIRO_STATUS_SUCCESS)
        return s;
    // cairo asks for a flush before its pixels are touched directly and for mark_dirty afterwards,
    // so that it does not go on using older contents.
    cairo().surface_flush(s);
    const juce::Image::BitmapData data(image, juce::Image::BitmapData::readOnly);
    unsigned char *dst = cairo().image_surface_get_data(s);
    const int stride = cairo().image_surface_get_stride(s);
    // Rows are copied one by one because the two sides may pad them differently: cairo rounds rows
    // up to four bytes, so an alpha row 5 pixels wide takes 8.
    const size_t rowBytes = static_cast<size_t>(w) * (alphaOnly ? 1 : 4);
    for (int y = 0; y < h; ++y) {
        const juce::uint8 *row = data.getLinePointer(y);
        // Tightly packed pixels are copied as a row. The loop takes one byte a pixel, for
        // single-channel images whose levels lie further apart.
        if (data.pixelStride == (alphaOnly ? 1 : 4))
            std::memcpy(dst + static_cast<size_t>(y) * stride, row, rowBytes);
        else
            for (int x = 0; x < w; ++x)
                dst[static_cast<size_t>(y) * stride + x] = row[x * data.pixelStride];
    }
    cairo().surface_mark_dirty(s);
    return s;
}

// A hash of an ARGB image's pixels, row by row a word at a time.
std::uint64_t pixels_hash(const juce::Image::BitmapData &data)
{
    const size_t rowBytes = static_cast<size_t>(data.width) * 4;
    // The size is part of the start value, so blank images of 2 x 8 and 4 x 4, which have the same
    // bytes, start from different values.
    std::uint64_t h = 0x9e3779b97f4a7c15ULL ^ (static_cast<std::uint64_t>(data.width) << 32 | data.height);
    for (int y = 0; y < data.height; ++y) {
        const juce::uint8 *row = data.getLinePointer(y);
        size_t i = 0;
        for (; i + 8 <= rowBytes; i += 8) {
            // Copied with memcpy because a row need not be aligned for 64-bit reads. A row 3
            // pixels wide has 12 bytes: one word here and four single bytes in the loop below.
            std::uint64_t w;
            std::memcpy(&w, row + i, 8);
            h = (h ^ w) * 0xff51afd7ed558ccdULL;
            h ^= h >> 29;
        }
        for (; i < rowBytes; ++i)
            h = (h ^ row[i]) * 0x100000001b3ULL;
    }
    return h;
}

// Whether the surface made for an image holds these ARGB pixels.
bool same_pixels(cairo_surface_t *s, const juce::Image::BitmapData &data)
{
    // The status comes first, so the pixels of a failed surface are not read; format and size must
    // agree before rows can be compared.
    if (cairo().surface_status(s) != CAIRO_STATUS_SUCCESS ||
        cairo().image_surface_get_format(s) != CAIRO_FORMAT_ARGB32 ||
        cairo().image_surface_get_width(s) != data.width || cairo().image_surface_get_height(s) != data.height)
        return false;
    const unsigned char *pixels = cairo().image_surface_get_data(s);
    const size_t stride = static_cast<size_t>(cairo().image_surface_get_stride(s));
    // Only the pixels are compared; padding at the end of a row is ignored.
    const size_t rowBytes = static_cast<size_t>(data.width) * 4;
    for (int y = 0; y < data.height; ++y)
        if (std::memcmp(pixels + static_cast<size_t>(y) * stride, data.getLinePointer(y), rowBytes) != 0)
            return false;
    return true;
}

// An image's alpha as a pattern: the alpha channel, the single channel, or
// all opaque.
cairo_pattern_t *alpha_pattern_of(const juce::Image &image, const juce::AffineTransform &toPage)
{
    cairo_surface_t *s = nullptr;
    // An RGB image has no alpha, so an opaque mask of its size stands in. Outside its surface a
    // pattern is transparent, so the mask still limits drawing to the image's area.
    if (image.isRGB()) {
        s = cairo().image_surface_create(CAIRO_FORMAT_A8, image.getWidth(), image.getHeight());
        cairo_t *fill = cairo().create(s);
        cairo().set_source_rgba(fill, 0, 0, 0, 1);
        cairo().paint(fill);
        cairo().destroy(fill);
    } else
        s = surface_of(image);
    cairo_pattern_t *p = cairo().pattern_create_for_surface(s);
    // The pattern holds its own reference, so the surface lives as long as the pattern. The caller
    // destroys the pattern.
    cairo().surface_destroy(s);
    set_pattern_matrix(p, toPage);
    return p;
}

// The rectangle in whole page pixels, when it lies on them (give or take
// the rounding of its transform).
bool whole_pixels(const juce::Rectangle<float> &r, juce::Rectangle<int> &whole)
{
    // The result is written even when the answer is false. The tolerance is about 0.00098, so an
    // edge at 10.0005 counts as 10 while one at 10.25 does not.
    whole = r.toNearestInt();
    constexpr float off = 1.0f / 1024;
    return std::abs(r.getX() - whole.getX()) <= off && std::abs(r.getY() - whole.getY()) <= off &&
           std::abs(r.getWidth() - whole.getWidth()) <= off && std::abs(r.getHeight() - whole.getHeight()) <= off;
}

juce::Rectangle<int> page_bounds(const juce::Rectangle<float> &r, const juce::AffineTransform &t)
{
    // Rounded outwards, so the bounds cover at least the transformed rectangle; a rotated one gets
    // its enclosing box.
    return r.transformedBy(t).getSmallestIntegerContainer();
}

void log_error(const char *text)
{
    zovlogger_log(nullptr, ZOVLOG_LEVEL_ERROR, "%s", text);
}

}

// Makes a page that collects its bytes in memory. On failure cr stays null, and the drawing calls
// test it and do nothing.
PDFCoreGraphicsContext::PDFCoreGraphicsContext(const juce::String &path, int width, int height) : file(path)
{
    // The base state, which popState leaves in place, so that there is always a current state.
    states.emplace_back();
    if (path.isEmpty() || !juce::File::isAbsolutePath(path) || juce::File(path).isDirectory()) {
        log_error("[OSXPDFRenderer] CFURLCreateWithFileSystemPath failed");
        return;
    }
    // A page under 1 x 1 would be a file of nothing; without cairo there
    // is no page either.
    if (width >= 1 && height >= 1 && cairo_library())
        surface = cairo().pdf_surface_create_for_stream(append_bytes, &bytes, width, height);
    if (surface && cairo().surface_status(surface) == CAIRO_STATUS_SUCCESS)
        cr = cairo().create(surface);
    // cairo reports failure through an object in an error state, not only through null, so the
    // status is checked and what was made is destroyed.
    if (!cr || cairo().status(cr) != CAIRO_STATUS_SUCCESS) {
        log_error("[OSXPDFRenderer] Error creating pdf context");
        if (cr)
            cairo().destroy(cr);
        if (surface)
            cairo().surface_destroy(surface);
        // Both are cleared so that a null cr alone tells the other methods there is no page.
        cr = nullptr;
        surface = nullptr;
        return;
    }
    // The kept bounds start as the whole page.
    state().clip = {0, 0, width, height};
}

PDFCoreGraphicsContext::~PDFCoreGraphicsContext()
{
    // Ends the page in a fixed order: open states and groups are closed, the context is released,
    // the surface is finished, and only then are the bytes complete enough to write.
    if (cr) {
        while (states.size() > 1)
            popState();
        // The base state can hold masks too, when an image alpha clip was set without a saved
        // state. Groups nest, so the last one opened is closed first.
        for (auto it = state().masks.rbegin(); it != state().masks.rend(); ++it) {
            cairo().pop_group_to_source(cr);
            cairo().mask(cr, *it);
            cairo().pattern_destroy(*it);
        }
        state().masks.clear();
        cairo().destroy(cr);
        // Finishing writes the rest of the PDF through append_bytes. The status must be read after
        // that and before the surface is destroyed.
        cairo().surface_finish(surface);
        const bool complete = cairo().surface_status(surface) == CAIRO_STATUS_SUCCESS;
        cairo().surface_destroy(surface);
        short folder = 0;
        char name[MAX_PATH_CHARS];
        if (!complete || path_frompotentialpathname(file.toRawUTF8(), &folder, name) != 0 ||
            path_writefile_replacing(folder, name, bytes.data(), bytes.size()) != 0)
            zovlogger_log(nullptr, ZOVLOG_LEVEL_ERROR, "%s: error saving file", file.toRawUTF8());
    }
    // The caches hold one reference to each surface and font, released only now because the page
    // may refer to them until it is finished.
    for (auto &[key, s] : images)
        cairo().surface_destroy(s);
    for (auto &[key, f] : faces) {
        cairo().scaled_font_destroy(f.unit);
        cairo().font_face_destroy(f.face);
    }
}

void PDFCoreGraphicsContext::setOrigin(juce::Point<int> o)
{
    // The offset is in the current coordinates, so it applies before the existing transform: under
    // a scale of 2, an origin of (10, 0) lands at page x 20.
    state().transform = juce::AffineTransform::translation(o).followedBy(state().transform);
}

void PDFCoreGraphicsContext::addTransform(const juce::AffineTransform &t)
{
    // As in setOrigin, the newer transform acts first and the older ones on its result.
    state().transform = t.followedBy(state().transform);
}

// Replaces cairo's current path with this one. Points are transformed here because cairo's own
// matrix stays the identity; callers therefore pass the complete transform to page pixels.
void PDFCoreGraphicsContext::addPath(const juce::Path &path, const juce::AffineTransform &t)
{
    cairo().new_path(cr);
    juce::Path::Iterator i(path);
    // The end of the last segment, in the path's own coordinates before the transform; the
    // quadratic case computes its control points from it.
    float lastX = 0, lastY = 0;
    auto at = [&](float x, float y) {
        t.transformPoint(x, y);
        return juce::Point<double>(x, y);
    };
    while (i.next()) {
        switch (i.elementType) {
        case juce::Path::Iterator::startNewSubPath: {
            const auto p = at(i.x1, i.y1);
            cairo().move_to(cr, p.x, p.y);
            lastX = i.x1, lastY = i.y1;
            break;
        }
        case juce::Path::Iterator::lineTo: {
            const auto p = at(i.x1, i.y1);
            cairo().line_to(cr, p.x, p.y);
            lastX = i.x1, lastY = i.y1;
            break;
        }
        case juce::Path::Iterator::quadraticTo: {
            // As the cubic with the same curve.
            const auto c1 = at(lastX + 2.0f / 3.0f * (i.x1 - lastX), lastY + 2.0f / 3.0f * (i.y1 - lastY));
            // On one axis, with start 0, control 3 and end 6, the first control point is 2 and
            // this one is 6 + 2/3 * (3 - 6) = 4.
            const auto c2 = at(i.x2 + 2.0f / 3.0f * (i.x1 - i.x2), i.y2 + 2.0f / 3.0f * (i.y1 - i.y2));
            const auto p = at(i.x2, i.y2);
            cairo().curve_to(cr, c1.x, c1.y, c2.x, c2.y, p.x, p.y);
            lastX = i.x2, lastY = i.y2;
            break;
        }
        case juce::Path::Iterator::cubicTo: {
            const auto c1 = at(i.x1, i.y1), c2 = at(i.x2, i.y2), p = at(i.x3, i.y3);
            cairo().curve_to(cr, c1.x, c1.y, c2.x, c2.y, p.x, p.y);
            lastX = i.x3, lastY = i.y3;
            break;
        }
        case juce::Path::Iterator::closePath:
            cairo().close_path(cr);
            break;
        }
    }
}

// Narrows both clips together. cairo keeps the exact shape, while the state keeps only whole-pixel
// bounds around it, which may be larger than what is really visible but serve the quick empty and
// overlap tests.
void PDFCoreGraphicsContext::clipToCurrentPath(const juce::Rectangle<float> &pageBounds, bool evenOdd)
{
    cairo().set_fill_rule(cr, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    // Clipping uses up cairo's current path, so each caller builds a new one first.
    cairo().clip(cr);
    state().clip = state().clip.getIntersection(pageBounds.getSmallestIntegerContainer());
}

bool PDFCoreGraphicsContext::clipToRectangle(const juce::Rectangle<int> &r)
{
    if (!cr)
        return false;
    juce::Path p;
    p.addRectangle(r.toFloat());
    addPath(p, state().transform);
    clipToCurrentPath(p.getBoundsTransformed(state().transform), false);
    return !isClipEmpty();
}

bool PDFCoreGraphicsContext::clipToRectangleList(const juce::RectangleList<int> &list)
{
    if (!cr)
        return false;
    if (list.isEmpty()) {
        // An empty list hides everything: the bounds become empty and cairo gets a clip of no
        // area. The false result tells the caller that nothing is left to draw on.
        state().clip = {};
        cairo().reset_clip(cr);
        cairo().new_path(cr);
        cairo().rectangle(cr, 0, 0, 0, 0);
        cairo().clip(cr);
        return false;
    }
    juce::Path p;
    for (const auto &r : list)
        p.addRectangle(r.toFloat());
    addPath(p, state().transform);
    clipToCurrentPath(p.getBoundsTransformed(state().transform), false);
    return !isClipEmpty();
}

void PDFCoreGraphicsContext::excludeClipRectangle(const juce::Rectangle<int> &r)
{
    if (!cr || isClipEmpty())
        return;
    // The clip's bounds with the rectangle inside, even-odd: the hole is
    // left out of the clip.
    juce::Path p;
    p.addRectangle(r.toFloat());
    p.applyTransform(state().transform);
    // Taken before the clip's rectangle is added, since the bounds would then cover both.
    const juce::Rectangle<float> hole = p.getBounds();
    p.addRectangle(state().clip.toFloat());
    // The points are already in page pixels, hence the identity transform.
    addPath(p, {});
    cairo().set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo().clip(cr);
    // The bounds are emptied only when the hole surely covers them. Under a rotation the hole's
    // enclosing box is larger than the hole itself, so it proves nothing; in other cases the
    // bounds stay as they were, at least as large as the real clip.
    if (state().transform.isOnlyTranslation() && hole.contains(state().clip.toFloat()))
        state().clip = {};
}

void PDFCoreGraphicsContext::clipToPath(const juce::Path &path, const juce::AffineTransform &t)
{
    if (!cr)
        return;
    const juce::AffineTransform toPage = t.followedBy(state().transform);
    addPath(path, toPage);
    clipToCurrentPath(path.getBoundsTransformed(toPage), !path.isUsingNonZeroWinding());
}

void PDFCoreGraphicsContext::clipToImageAlpha(const juce::Image &image, const juce::AffineTransform &t)
{
    if (!cr)
        return;
    if (!image.isValid()) {
        // An image without pixels lets nothing through, so the clip becomes an empty rectangle.
        clipToRectangle({});
        return;
    }
    const juce::AffineTransform toPage = t.followedBy(state().transform);
    // What follows is drawn into a group that the alpha masks when the
    // state is restored.
    state().masks.push_back(alpha_pattern_of(image, toPage));
    // The group must be closed by popState or the destructor, which find it through the mask just
    // stored. push_group also saves cairo's state and popping the group restores it, so clips set
    // in between end with the group.
    cairo().push_group(cr);
    state().clip = state().clip.getIntersection(page_bounds(image.getBounds().toFloat(), toPage));
}

bool PDFCoreGraphicsContext::clipRegionIntersects(const juce::Rectangle<int> &r)
{
    // Compares bounds only, so it can be true for a rectangle that the exact clip shape misses.
    return page_bounds(r.toFloat(), state().transform).intersects(state().clip);
}

juce::Rectangle<int> PDFCoreGraphicsContext::getClipBounds() const
{
    // Gives the bounds in the current coordinates. A whole-pixel shift is undone exactly: a clip
    // at (10, 10) under a translation of (10, 5) is reported at (0, 5). Other transforms go
    // through the inverse and are rounded outwards.
    const drawing_state &s = state();
    if (s.transform.isOnlyTranslation() && s.transform.mat02 == std::floor(s.transform.mat02) &&
        s.transform.mat12 == std::floor(s.transform.mat12))
        return s.clip.translated(-static_cast<int>(s.transform.mat02), -static_cast<int>(s.transform.mat12));
    return page_bounds(s.clip.toFloat(), s.transform.inverted());
}

bool PDFCoreGraphicsContext::isClipEmpty() const
{
    return state().clip.isEmpty();
}

void PDFCoreGraphicsContext::pushState()
{
    // The new state inherits transform, clip, fill, font and quality. Masks and layer stay with
    // the state that opened them; if copied, their groups would be closed and their patterns
    // destroyed twice. An opacity of -1 means no layer, since 0 is a valid opacity.
    drawing_state next = state();
    next.masks.clear();
    next.layerOpacity = -1;
    states.push_back(std::move(next));
    if (cr)
        cairo().save(cr);
}

void PDFCoreGraphicsContext::popState()
{
    // The base state is not popped, so a surplus restore does nothing.
    if (states.size() < 2)
        return;
    if (cr) {
        // The reference is into the stack, so the groups are closed before the entry is removed at
        // the end.
        drawing_state &s = state();
        for (auto it = s.masks.rbegin(); it != s.masks.rend(); ++it) {
            cairo().pop_group_to_source(cr);
            cairo().mask(cr, *it);
            cairo().pattern_destroy(*it);
        }
        // After the masks, because the layer's group was opened right after the state was pushed
        // and so encloses them. cairo's restore comes last, matching the save in pushState.
        if (s.layerOpacity >= 0) {
            cairo().pop_group_to_source(cr);
            cairo().paint_with_alpha(cr, s.layerOpacity);
        }
        cairo().restore(cr);
    }
    states.pop_back();
}

void PDFCoreGraphicsContext::saveState()
{
    pushState();
}

void PDFCoreGraphicsContext::restoreState()
{
    popState();
}

void PDFCoreGraphicsContext::beginTransparencyLayer(float opacity)
{
    pushState();
    // Clamping also keeps a negative opacity from looking like the "no layer" mark: -0.5 becomes 0
    // and the group is still closed.
    state().layerOpacity = juce::jlimit(0.0f, 1.0f, opacity);
    if (cr)
        cairo().push_group(cr);
}

void PDFCoreGraphicsContext::endTransparencyLayer()
{
    // Layers and saved states share one stack, so calls to begin and end, save and restore have to
    // nest properly.
    popState();
}

void PDFCoreGraphicsContext::setFill(const juce::FillType &fill)
{
    state().fill = fill;
}

void PDFCoreGraphicsContext::setOpacity(float opacity)
{
    state().fill.setOpacity(opacity);
}

void PDFCoreGraphicsContext::setInterpolationQuality(juce::Graphics::ResamplingQuality q)
{
    state().quality = q;
}

// Makes the current fill cairo's source, in page pixels. The area matters only to image fills,
// which are drawn for that part of the page; callers that do not know their extent pass the clip.
void PDFCoreGraphicsContext::setSource(juce::Rectangle<int> tileArea)
{
    const juce::FillType &fill = state().fill;
    // The fill's own transform applies first, then the state's.
    const juce::AffineTransform toPage = fill.transform.followedBy(state().transform);
    if (fill.isColour()) {
        const juce::Colour c = fill.colour;
        cairo().set_source_rgba(cr, c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), c.getFloatAlpha());
        return;
    }
    cairo_pattern_t *p = nullptr;
    if (fill.isGradient()) {
        const juce::ColourGradient &g = *fill.gradient;
        // Both circles share the centre point1, with radii from 0 to the distance of point2, so
        // the first colour lies at the centre and the last at that distance.
        if (g.isRadial)
            p = cairo().pattern_create_radial(g.point1.x, g.point1.y, 0, g.point1.x, g.point1.y,
                                            g.point1.getDistanceFrom(g.point2));
        else
            p = cairo().pattern_create_linear(g.point1.x, g.point1.y, g.point2.x, g.point2.y);
        for (int i = 0; i < g.getNumColours(); ++i) {
            const juce::Colour c = g.getColour(i);
            cairo().pattern_add_color_stop_rgba(p, g.getColourPosition(i), c.getFloatRed(), c.getFloatGreen(),
                                              c.getFloatBlue(), c.getFloatAlpha());
        }
        cairo().pattern_set_extend(p, CAIRO_EXTEND_PAD);
    } else {
        // Tiles are laid out here over the area drawn: readers join
        // repeated patterns with seams.
        const juce::Rectangle<int> area = tileArea.getIntersection(state().clip);
        // Nothing would be visible, so a transparent source makes the caller's following paint add
        // nothing, and no image of zero size is made.
        if (area.isEmpty()) {
            cairo().set_source_rgba(cr, 0, 0, 0, 0);
            return;
        }
        juce::Image tiles(juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
        {
            juce::Graphics g(tiles);
            // Shifted so that the area's corner falls on the tile image's corner: for an area at
            // (100, 50), image pixel (0, 0) shows page pixel (100, 50). The pattern matrix below
            // shifts it back.
            g.setFillType(juce::FillType(fill.image, toPage.translated(-area.getX(), -area.getY())));
            g.fillAll();
        }
        cairo_surface_t *s = surface_of(tiles);
        p = cairo().pattern_create_for_surface(s);
        cairo().surface_destroy(s);
        set_pattern_matrix(p, juce::AffineTransform::translation(area.getPosition()));
        cairo().set_source(cr, p);
        // The context keeps its own reference to the source, so this one can go.
        cairo().pattern_destroy(p);
        return;
    }
    set_pattern_matrix(p, toPage);
    cairo().set_source(cr, p);
    cairo().pattern_destroy(p);
}

void PDFCoreGraphicsContext::fillCurrentPath(bool evenOdd)
{
    cairo().set_fill_rule(cr, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // Depends on the fill rule set above. The extents are rounded outwards so that image tiles
    // reach the shape's edges.
    cairo().fill_extents(cr, &x1, &y1, &x2, &y2);
    setSource(juce::Rectangle<double>::leftTopRightBottom(x1, y1, x2, y2).getSmallestIntegerContainer());
    const juce::FillType &fill = state().fill;
    // Gradients and tiles carry the opacity beside them.
    if (!fill.isColour() && fill.getOpacity() < 1.0f) {
        // The path becomes a clip through which the source is painted with the fill's opacity. The
        // save and restore confine that clip to this one shape.
        cairo().save(cr);
        cairo().clip(cr);
        cairo().paint_with_alpha(cr, fill.getOpacity());
        cairo().restore(cr);
        return;
    }
    cairo().fill(cr);
}

void PDFCoreGraphicsContext::fillRect(const juce::Rectangle<int> &r, bool)
{
    // A page has nothing beneath to replace.
    fillRect(r.toFloat());
}

void PDFCoreGraphicsContext::fillRect(const juce::Rectangle<float> &r)
{
    juce::Path p;
    p.addRectangle(r);
    fillPath(p, {});
}

// Sorts the list into rows for strokeRows and the remaining rectangles in the path. Rows are in
// page pixels, but the remaining rectangles keep the list's coordinates, because fillPath applies
// the state's transform to them.
void PDFCoreGraphicsContext::findRows(const juce::RectangleList<float> &list, juce::Path &rest)
{
    rows.clear();
    pageRects.clear();
    for (const auto &r : list) {
        juce::Rectangle<int> whole;
        // A rectangle off the pixel grid is entered as an empty one, which keeps the indices in
        // step with the list. An empty entry neither starts nor joins a row.
        pageRects.push_back(whole_pixels(r.transformedBy(state().transform), whole) ? whole : juce::Rectangle<int>());
    }
    const size_t n = pageRects.size();
    for (size_t i = 0; i < n;) {
        const juce::Rectangle<int> &first = pageRects[i];
        size_t next = i + 1;
        int step = 0;
        if (!first.isEmpty())
            for (; next < n; ++next) {
                const juce::Rectangle<int> &r = pageRects[next];
                if (r.getY() != first.getY() || r.getWidth() != first.getWidth() ||
                    r.getHeight() != first.getHeight())
                    break;
                const int along = r.getX() - pageRects[next - 1].getX();
                // The first distance sets the step and must be greater than the width, so that a
                // gap remains; the later ones must equal it. Rectangles of width 2 at x 0, 10, 20,
                // 30 and 45 give a row of four with step 10, and the one at 45 starts the next
                // run.
                if (next == i + 1 ? along <= first.getWidth() : along != step)
                    break;
                step = along;
            }
        // Runs of one or two are filled as ordinary rectangles.
        if (next - i >= 3)
            rows.push_back({first, step, static_cast<int>(next - i)});
        else
            for (size_t k = i; k < next; ++k)
                rest.addRectangle(list.getRectangle(static_cast<int>(k)));
        // At least one further than i, so the loop always advances.
        i = next;
    }
}

void PDFCoreGraphicsContext::strokeRows()
{
    for (auto from = rows.begin(); from != rows.end();) {
        // A copy, not a reference, because the partition moves the elements about while it
        // compares them with this one.
        const rect_row like = *from;
        // Brings rows with the same step and size to the front, so that they share one path, one
        // dash pattern and one stroke. The order of the rows changes, which does not show because
        // they have one opaque colour.
        const auto to = std::partition(from, rows.end(), [&like](const rect_row &r) {
            return r.step == like.step && r.first.getWidth() == like.first.getWidth() &&
                   r.first.getHeight() == like.first.getHeight();
        });
        cairo().new_path(cr);
        for (auto r = from; r != to; ++r) {
            // The line runs through the middle of the row and is as wide as the row is high: at y
            // 10 and height 4 it lies at 12 and covers 10 to 14.
            const double y = r->first.getY() + r->first.getHeight() / 2.0;
            cairo().move_to(cr, r->first.getX(), y);
            // Ends at the right edge of the last rectangle: from x 0 with four of width 2 and step
            // 10, that is 3 * 10 + 2 = 32.
            cairo().line_to(cr, r->first.getX() + (r->count - 1) * r->step + r->first.getWidth(), y);
        }
        // Butt caps, cairo's default and never changed here, end each dash
        // at its rectangle's edges.
        const double dashes[2] = {static_cast<double>(like.first.getWidth()),
                                  static_cast<double>(like.step - like.first.getWidth())};
        cairo().set_line_width(cr, like.first.getHeight());
        // The offset of 0 starts the pattern with a full dash, and it begins anew with each row's
        // move_to. Fills take no notice of the width and dashes left set here.
        cairo().set_dash(cr, dashes, 2, 0);
        setSource(state().clip);
        cairo().stroke(cr);
        from = to;
    }
    rows.clear();
}

void PDFCoreGraphicsContext::fillRectList(const juce::RectangleList<float> &list)
{
    if (!cr || isClipEmpty() || list.isEmpty())
        return;
    juce::Path rest;
    const juce::FillType &fill = state().fill;
    const juce::AffineTransform &t = state().transform;
    // Rows of like rectangles on whole pixels (a grid's dots) are stroked as
    // dashed lines: the same area in a few numbers of the page instead of
    // eight a rectangle. Readers align thin strokes to pixels, so rows off
    // them stay filled; strokes and fill paint apart, which only an opaque
    // colour hides.
    if (fill.isColour() && fill.colour.isOpaque() && t.mat01 == 0 && t.mat10 == 0) {
        // Without rotation or shear a rectangle stays a rectangle on the page, which findRows
        // relies on when it compares the transformed bounds.
        findRows(list, rest);
        strokeRows();
    } else
        for (const auto &r : list)
            rest.addRectangle(r);
    // When rows took the whole list the path is empty and fillPath returns at once.
    fillPath(rest, {});
}

void PDFCoreGraphicsContext::fillPath(const juce::Path &path, const juce::AffineTransform &t)
{
    if (!cr || isClipEmpty() || path.isEmpty())
        return;
    // The path's own transform comes first, then the state's, as for clips and images.
    addPath(path, t.followedBy(state().transform));
    fillCurrentPath(!path.isUsingNonZeroWinding());
}

void PDFCoreGraphicsContext::drawImage(const juce::Image &image, const juce::AffineTransform &t)
{
    if (!cr || isClipEmpty() || !image.isValid())
        return;
    const juce::AffineTransform toPage = t.followedBy(state().transform);
    // The clip to the image's outline holds for this image only, so the kept bounds are not
    // changed and restore removes it.
    cairo().save(cr);
    juce::Path outline;
    outline.addRectangle(image.getBounds().toFloat());
    addPath(outline, toPage);
    cairo().clip(cr);
    if (image.isSingleChannel()) {
        // The fill drawn through the image's levels.
        setSource(state().clip);
        // Made anew for each drawing and destroyed below, unlike the colour images, which share
        // surfaces.
        cairo_pattern_t *mask = alpha_pattern_of(image, toPage);
        cairo().pattern_set_filter(mask, filter_of(state().quality));
        cairo().mask(cr, mask);
        cairo().pattern_destroy(mask);
    } else {
        // The surface belongs to the image cache and the pattern takes its own reference, so only
        // the pattern is destroyed here.
        cairo_pattern_t *p = cairo().pattern_create_for_surface(sharedSurface(image));
        set_pattern_matrix(p, toPage);
        // Shown pixel for pixel, an image is not to be smoothed by readers.
        const bool pixelForPixel = toPage.isOnlyTranslation() && toPage.mat02 == std::floor(toPage.mat02) &&
                                   toPage.mat12 == std::floor(toPage.mat12);
        cairo().pattern_set_filter(p, pixelForPixel ? CAIRO_FILTER_NEAREST : filter_of(state().quality));
        cairo().set_source(cr, p);
        // Of the current fill only the opacity applies to a colour image.
        cairo().paint_with_alpha(cr, state().fill.getOpacity());
        cairo().pattern_destroy(p);
    }
    cairo().restore(cr);
}

// Returns a surface that the cache owns; callers must not destroy it. It may be in an error state.
cairo_surface_t *PDFCoreGraphicsContext::sharedSurface(const juce::Image &source)
{
    // Looked up by the image's own pixels: most are drawn before, and a
    // surface is made only for a new picture.
    const juce::Image image = source.isARGB() ? source : source.convertedToFormat(juce::Image::ARGB);
    std::uint64_t key = 0;
    {
        // The pixel access ends with this block, before surface_of opens the image again.
        const juce::Image::BitmapData data(image, juce::Image::BitmapData::readOnly);
        key = pixels_hash(data);
        // Different pictures can share a hash, so each candidate is compared pixel by pixel before
        // it is reused.
        for (auto [it, end] = images.equal_range(key); it != end; ++it)
            if (same_pixels(it->second, data))
                return it->second;
    }
    cairo_surface_t *s = surface_of(image);
    if (cairo().surface_status(s) != CAIRO_STATUS_SUCCESS) {
        // Kept only so that the destructor releases it. The key does not matter, because
        // same_pixels rejects a failed surface.
        images.emplace(0, s);
        return s;
    }
    // The page embeds every surface of one identifier once.
    const std::string id = "zov-image-" + std::to_string(++imagesNamed);
    // The identifier needs memory that outlives this call, since cairo keeps the pointer. If there
    // is none, the image is still drawn, only without an identifier.
    auto *kept = static_cast<unsigned char *>(std::malloc(id.size()));
    if (kept) {
        std::memcpy(kept, id.data(), id.size());
        // On success cairo owns the copy and frees it when it lets go of the data; on failure it
        // is still ours to free.
        if (cairo().surface_set_mime_data(s, CAIRO_MIME_TYPE_UNIQUE_ID, kept, id.size(), std::free, kept) !=
            CAIRO_STATUS_SUCCESS)
            std::free(kept);
    }
    images.emplace(key, s);
    return s;
}

void PDFCoreGraphicsContext::drawLine(const juce::Line<float> &line)
{
    juce::Path p;
    // The line becomes a filled shape one unit thick before the transform, so a scale of 2 makes
    // it two pixels thick.
    p.addLineSegment(line, 1.0f);
    fillPath(p, {});
}

void PDFCoreGraphicsContext::setFont(const juce::Font &font)
{
    state().font = font;
}

// Finds or loads the font file behind a typeface and returns an entry that the cache owns, or null
// when the file is unknown or cannot be used.
const PDFCoreGraphicsContext::pdf_face *PDFCoreGraphicsContext::faceFor(const juce::Font &font)
{
    juce::Typeface::Ptr typeface = font.getTypefacePtr();
    if (!typeface)
        return nullptr;
    int index = 0;
    const juce::String path = zov_draw::font_file_for_face(typeface->getName(), typeface->getStyle(), index);
    if (path.isEmpty())
        return nullptr;
    // One font file can hold several faces, so the index is part of the key.
    const std::string key = (path + "|" + juce::String(index)).toStdString();
    if (auto it = faces.find(key); it != faces.end())
        return it->second.face ? &it->second : nullptr;
    // The entry is made before loading, so a font that fails leaves one without a face, and the
    // lookup above then returns null without trying again.
    pdf_face &made = faces[key];
    FcPattern *pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8 *>(path.toRawUTF8()));
    FcPatternAddInteger(pattern, FC_INDEX, index);
    cairo_font_face_t *face = cairo().ft_font_face_create_for_pattern(pattern);
    FcPatternDestroy(pattern);
    cairo_matrix_t unit;
    cairo().matrix_init_identity(&unit);
    cairo_font_options_t *options = cairo().font_options_create();
    // This one-unit font serves only to reach the FreeType face for measures and character
    // lookups; drawing sets its own size on the context.
    cairo_scaled_font_t *scaled = cairo().scaled_font_create(face, &unit, &unit, options);
    cairo().font_options_destroy(options);
    FT_Face ft = cairo().scaled_font_status(scaled) == CAIRO_STATUS_SUCCESS ? cairo().ft_scaled_font_lock_face(scaled)
                                                                            : nullptr;
    // The toolkit's outlines make ascender minus descender one font height.
    if (ft && ft->ascender - ft->descender > 0) {
        // The factor turns a font height into an em size: with 1000 units per em, ascender 900 and
        // descender -300 it is 1000 / 1200, so a height of 12 gives an em of 10.
        made = {face, scaled, static_cast<double>(ft->units_per_EM) / (ft->ascender - ft->descender)};
        // Each successful lock needs its unlock, so the FreeType face is used only in between and
        // not stored.
        cairo().ft_scaled_font_unlock_face(scaled);
        return &made;
    }
    if (ft)
        cairo().ft_scaled_font_unlock_face(scaled);
    cairo().scaled_font_destroy(scaled);
    cairo().font_face_destroy(face);
    return nullptr;
}

void PDFCoreGraphicsContext::drawGlyph(int glyph, const juce::AffineTransform &t)
{
    if (!cr || isClipEmpty())
        return;
    const juce::Font &font = state().font;
    const float h = font.getHeight();
    const pdf_face *face = faceFor(font);
    // FreeType's index 0 stands for a missing glyph, so 0 also serves here as "not found".
    unsigned long index = 0;
    if (face && glyph > 0) {
        FT_Face ft = cairo().ft_scaled_font_lock_face(face->unit);
        index = ft ? FT_Get_Char_Index(ft, static_cast<FT_ULong>(glyph)) : 0;
        cairo().ft_scaled_font_unlock_face(face->unit);
    }
    // Reached without a usable face, for codes of 0 or less and for characters the face does not
    // map. The scale in front of t turns an outline of unit height into the font's size; fillPath
    // adds the state's transform.
    if (index == 0) {
        // A character the face lacks is filled as the toolkit's outline.
        juce::Path outline;
        if (juce::Typeface::Ptr typeface = font.getTypefacePtr(); typeface && typeface->getOutlineForGlyph(glyph, outline))
            fillPath(outline, juce::AffineTransform::scale(h * font.getHorizontalScale(), h).followedBy(t));
        return;
    }
    const float em = static_cast<float>(h * face->em);
    const juce::AffineTransform toPage = t.followedBy(state().transform);
    // Size, horizontal scale, the glyph's transform and the state's become one font matrix, so
    // rotated or stretched text needs no change to cairo's own matrix.
    cairo_matrix_t m = matrix_of(juce::AffineTransform::scale(em * font.getHorizontalScale(), em).followedBy(toPage));
    // The position is given with the glyph below; left in the font matrix it would shift the glyph
    // a second time.
    m.x0 = m.y0 = 0;
    cairo().set_font_face(cr, face->face);
    cairo().set_font_matrix(cr, &m);
    cairo_font_options_t *options = cairo().font_options_create();
    // Hinting is turned off so that the outlines are not bent to a pixel grid, which a scalable
    // page does not have.
    cairo().font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo().font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo().set_font_options(cr, options);
    cairo().font_options_destroy(options);
    // The glyph's extent is not computed, so an image fill is laid out for the whole clip.
    setSource(state().clip);
    double x = toPage.mat02, y = toPage.mat12;
    // Upright text sits on whole pixel rows, as the screen shows it.
    if (t.isOnlyTranslation() && state().transform.mat01 == 0 && state().transform.mat10 == 0) {
        // A baseline at 20.4 goes to 20. The x position is rounded only for a hinted typeface, so
        // that 7.5 becomes 8; otherwise it keeps its fraction. Rotated or sheared text keeps both.
        y = juce::roundToInt(y);
        if (juce::Typeface::Ptr typeface = font.getTypefacePtr(); typeface && typeface->isHinted())
            x = std::floor(x + 0.5);
    }
    cairo_glyph_t g{index, x, y};
    cairo().show_glyphs(cr, &g, 1);
}
