// A one-page PDF file drawn through the toolkit's graphics calls: a vector
// device at scale 1 whose points are pixels, origin top left. Text stays
// text, shown with the face the font map draws it with.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_pattern cairo_pattern_t;
typedef struct _cairo_font_face cairo_font_face_t;
typedef struct _cairo_scaled_font cairo_scaled_font_t;

class PDFCoreGraphicsContext : public juce::LowLevelGraphicsContext {
public:
    /** A page of the size for the file (an absolute path); without a page the
        context draws nothing and writes nothing. */
    PDFCoreGraphicsContext(const juce::String &path, int width, int height);
    /** Ends the page and writes the file in one step. */
    ~PDFCoreGraphicsContext() override;

    /** Whether there is a page to draw on. */
    bool hasPage() const noexcept { return cr != nullptr; }

    bool isVectorDevice() const override { return true; }
    void setOrigin(juce::Point<int>) override;
    void addTransform(const juce::AffineTransform &) override;
    float getPhysicalPixelScaleFactor() override { return 1.0f; }

    bool clipToRectangle(const juce::Rectangle<int> &) override;
    bool clipToRectangleList(const juce::RectangleList<int> &) override;
    void excludeClipRectangle(const juce::Rectangle<int> &) override;
    void clipToPath(const juce::Path &, const juce::AffineTransform &) override;
    void clipToImageAlpha(const juce::Image &, const juce::AffineTransform &) override;
    bool clipRegionIntersects(const juce::Rectangle<int> &) override;
    juce::Rectangle<int> getClipBounds() const override;
    bool isClipEmpty() const override;

    void saveState() override;
    void restoreState() override;
    void beginTransparencyLayer(float opacity) override;
    void endTransparencyLayer() override;

    void setFill(const juce::FillType &) override;
    void setOpacity(float) override;
    void setInterpolationQuality(juce::Graphics::ResamplingQuality) override;

    void fillRect(const juce::Rectangle<int> &, bool replaceExistingContents) override;
    void fillRect(const juce::Rectangle<float> &) override;
    void fillRectList(const juce::RectangleList<float> &) override;
    void fillPath(const juce::Path &, const juce::AffineTransform &) override;
    void drawImage(const juce::Image &, const juce::AffineTransform &) override;
    void drawLine(const juce::Line<float> &) override;

    void setFont(const juce::Font &) override;
    const juce::Font &getFont() override { return state().font; }
    void drawGlyph(int glyphNumber, const juce::AffineTransform &) override;

private:
    // The toolkit's part of the drawing state; cairo keeps the clip shape
    // itself, with the page matrix always the identity.
    struct drawing_state {
        juce::AffineTransform transform;
        juce::Rectangle<int> clip; // page pixels
        juce::FillType fill;
        juce::Font font;
        juce::Graphics::ResamplingQuality quality = juce::Graphics::mediumResamplingQuality;
        std::vector<cairo_pattern_t *> masks; // image-alpha clips, each over a group
        float layerOpacity = -1; // a transparency layer's, when this state opened one
    };

    drawing_state &state() noexcept { return states.back(); }
    const drawing_state &state() const noexcept { return states.back(); }
    void pushState();
    void popState();
    void addPath(const juce::Path &path, const juce::AffineTransform &t);
    void clipToCurrentPath(const juce::Rectangle<float> &pageBounds, bool evenOdd);
    // The fill as cairo's source; a tiled image is laid out over the area.
    void setSource(juce::Rectangle<int> tileArea);
    void fillCurrentPath(bool evenOdd);
    // Rectangles of one size an even step apart along a line, in page
    // pixels: the dots of a grid's row.
    struct rect_row {
        juce::Rectangle<int> first;
        int step;
        int count;
    };
    // The rows of three or more rectangles on whole pixels in the list, into
    // `rows`; the rectangles in no row are added to `rest`.
    void findRows(const juce::RectangleList<float> &list, juce::Path &rest);
    // The rows found, each a dashed line of the rectangles' height.
    void strokeRows();
    // A face of a font file, its unit-sized font for character lookups, and
    // its em size for a toolkit font height of 1.
    struct pdf_face {
        cairo_font_face_t *face = nullptr;
        cairo_scaled_font_t *unit = nullptr;
        double em = 1;
    };
    const pdf_face *faceFor(const juce::Font &font);

    // The image drawn, as a surface shared by every image of the same
    // pixels, so that the page holds each picture once however often it is
    // drawn (the boxes of a patcher mostly look alike).
    cairo_surface_t *sharedSurface(const juce::Image &image);

    juce::String file;
    cairo_surface_t *surface = nullptr;
    // Surfaces drawn so far by a hash of their pixels; each named by its
    // own identifier for the page.
    std::unordered_multimap<std::uint64_t, cairo_surface_t *> images;
    std::uint64_t imagesNamed = 0;
    cairo_t *cr = nullptr;
    std::string bytes;
    std::vector<drawing_state> states;
    // Scratch of the rectangle lists filled, kept from one list to the next.
    std::vector<juce::Rectangle<int>> pageRects; // empty where off whole pixels
    std::vector<rect_row> rows;
    std::map<std::string, pdf_face> faces;
};
