// A PDF page drawn through the toolkit's calls: its size, its text kept as
// text, the page rasterised against the same drawing in pixels, and the
// paths that write nothing.
#include "graphics/pdf/pdf_core_graphics_context.h"

#include "tests/graphics/draw/draw_fixture.h"
#include "tests/graphics/draw/golden_compare.h"
#include "tests/graphics/pdf/pdf_tools.h"
#include "core/object/interfaces/logging_support.h"
#include "support/log_files.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using zov_test::temp_folder;

class pdf_context_test : public zov_test::draw_test {};

// Quarters: two blue, one orange and one clear, or all opaque.
juce::Image checker(int size, bool opaque = false)
{
    // The image starts out clear, so the lower left quarter, which no fill below touches, stays
    // transparent unless the white fill comes first.
    juce::Image image(juce::Image::ARGB, size, size, true);
    juce::Graphics g(image);
    if (opaque)
        g.fillAll(juce::Colours::white);
    g.setColour(juce::Colour(0xff2060c0));
    g.fillRect(0, 0, size / 2, size / 2);
    g.fillRect(size / 2, size / 2, size / 2, size / 2);
    // The plain checker gets its orange at alpha 0x80, about half, so its quarters have full, half
    // and no alpha. That makes it useful as a clip mask as well as a picture.
    g.setColour(juce::Colour(opaque ? 0xffe04010 : 0x80e04010));
    g.fillRect(size / 2, 0, size / 2, size / 2);
    return image;
}

// Every kind of call a component's painting makes.
void scene(juce::Graphics &g)
{
    // Tests compare the page with a picture over white, so the scene lays down an opaque
    // background before anything else.
    g.fillAll(juce::Colours::white);
    g.setColour(juce::Colour(0xff30a050));
    g.fillRect(10, 10, 60, 30);
    g.setColour(juce::Colours::black);
    g.drawRect(8, 8, 64, 34, 2);
    g.drawLine(80, 10, 150, 40, 3.0f);

    g.setGradientFill(juce::ColourGradient(juce::Colours::red, 10, 50, juce::Colours::blue, 110, 50, false));
    g.fillRect(10, 50, 100, 20);
    // A radial gradient: the centre is (150, 80) and the second point, 20 to the right, sets the
    // radius. The ellipse below spans 130 to 170 and 60 to 100, so purple is reached right at its
    // edge.
    g.setGradientFill(juce::ColourGradient(juce::Colours::yellow, 150, 80, juce::Colours::purple, 170, 80, true));
    g.fillEllipse(130, 60, 40, 40);

    {
        // A hole left out of a fill.
        juce::Graphics::ScopedSaveState keep(g);
        // The hole covers x 30 to 50 and y 85 to 95 of the fill below, leaving an orange frame 10
        // wide at the sides and 5 high above and below. The saved state keeps the hole out of
        // later drawing.
        g.excludeClipRegion({30, 85, 20, 10});
        g.setColour(juce::Colours::orange);
        g.fillRect(20, 80, 40, 20);
    }
    {
        juce::Graphics::ScopedSaveState keep(g);
        juce::Path round;
        round.addEllipse(70, 75, 40, 30);
        // The rectangle filled below is larger than the ellipse on every side, so the shape seen
        // on the page comes from the clip alone and its curved edge is tested.
        g.reduceClipRegion(round);
        g.setColour(juce::Colours::darkcyan);
        g.fillRect(60, 70, 60, 40);
    }
    // Scaling comes before the move, so the offset is not doubled: the 16 pixel image covers x 180
    // to 212 and y 10 to 42.
    g.drawImageTransformed(checker(16, true), juce::AffineTransform::scale(2).translated(180, 10));
    {
        juce::Graphics::ScopedSaveState keep(g);
        // The image's alpha is the clip here, not its colours: magenta shows fully in the two blue
        // quarters, at about half strength in the orange one, and not at all in the clear one.
        g.reduceClipRegion(checker(16), juce::AffineTransform::scale(2).translated(180, 60));
        g.setColour(juce::Colours::magenta);
        g.fillRect(180, 60, 32, 32);
    }

    // The two rectangles overlap at x 230 to 260 and y 70 to 80. Inside the layer the red covers
    // the black there, and the result is then blended at half strength. Giving each rectangle half
    // alpha instead would let the black show through the red.
    g.beginTransparencyLayer(0.5f);
    g.setColour(juce::Colours::black);
    g.fillRect(220, 60, 40, 20);
    g.setColour(juce::Colours::red);
    g.fillRect(230, 70, 40, 20);
    g.endTransparencyLayer();

    g.setColour(juce::Colours::black);
    g.setFont(juce::Font("DejaVu Sans", 16.0f, juce::Font::plain));
    g.drawText("Zov page text", 10, 115, 200, 20, juce::Justification::left);
    g.setFont(juce::Font("Lato Regular", 14.0f, juce::Font::bold));
    g.drawText("Bold wide", 10, 135, 200, 20, juce::Justification::left);
    // The pivot (240, 130) is the centre of the 30 by 16 rectangle filled below, so it turns in
    // place. No saved state surrounds this transform, so anything drawn after it would be turned
    // too; it belongs last.
    g.addTransform(juce::AffineTransform::rotation(0.3f, 240, 130));
    g.setColour(juce::Colours::brown);
    g.fillRect(225, 122, 30, 16);
}

// Both objects end with the call, the Graphics before the context it draws into. Callers read the
// file after this returns, when the page is finished. The drawing is passed as a function so that
// the same one can also paint a pixel image.
void write_page(const std::string &file, int w, int h, const std::function<void(juce::Graphics &)> &draw)
{
    PDFCoreGraphicsContext context(file, w, h);
    juce::Graphics g(context);
    draw(g);
}

TEST_F(pdf_context_test, the_page_has_the_size_keeps_text_and_rasterises_as_the_toolkit_draws)
{
    temp_folder dir;
    const std::string file = dir / "scene.pdf";
    write_page(file, 280, 160, scene);
    const std::string info = zov_test::pdf_info(file);
    // The strings follow pdfinfo's column layout, so the run of spaces is part of what is matched.
    EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
    EXPECT_NE(info.find("Page size:       280 x 160 pts"), std::string::npos) << info;
    const std::string text = zov_test::pdf_text(file);
    EXPECT_NE(text.find("Zov page text"), std::string::npos) << text;
    EXPECT_NE(text.find("Bold"), std::string::npos) << text;

    // The picture has the page's size in points, because the raster has one pixel a point and
    // share_off gives 1 for sizes that differ.
    juce::Image pixels(juce::Image::ARGB, 280, 160, true);
    {
        juce::Graphics g(pixels);
        scene(g);
    }
    const juce::Image page = zov_test::pdf_raster(file);
    ASSERT_TRUE(page.isValid());
    // Of the 44800 pixels, 896 may differ by more than the default 16 levels, which leaves room
    // for text and curved edges being smoothed differently.
    EXPECT_LE(zov_test::share_off(page, pixels), 0.02);

}

// Dots are listed row by row from (0, 0) at a fixed step. For example, grid(15, 1, 12, 7) gives 84
// dots, the last at (165, 90).
juce::RectangleList<float> grid(float step, float size, int across, int down)
{
    // Adding without merging keeps neighbouring or overlapping members separate and in order, so
    // the list reaches the context as it was built.
    juce::RectangleList<float> dots;
    for (int j = 0; j < down; ++j)
        for (int i = 0; i < across; ++i)
            dots.addWithoutMerging({i * step, j * step, size, size});
    return dots;
}

// Rows that break: a wider member, a step missed by a pixel, a pair,
// members that overlap, a row drawn right to left, heights that alternate;
// a row off whole pixels, and a row of dots over a bar.
juce::RectangleList<float> broken_rows()
{
    juce::RectangleList<float> list;
    for (float x : {0.0f, 15.0f, 30.0f})
        list.addWithoutMerging({x, 10, 1, 1});
    // The first three dots are 15 apart and 1 wide. This one keeps the step but is 2 wide, so
    // treating the row as equal dots would draw it too narrow.
    list.addWithoutMerging({45, 10, 2, 1});
    // The step goes 15, 16, 15, 15: taking the first step for the whole row would put the dots
    // from 91 on a pixel too far left.
    for (float x : {60.0f, 75.0f, 91.0f, 106.0f, 121.0f})
        list.addWithoutMerging({x, 10, 1, 1});
    // Members 6 wide at a step of 4 overlap by 2. With the translucent colour, painting the shared
    // strips twice would make them denser than painting them once.
    for (float x : {140.0f, 144.0f, 148.0f, 152.0f})
        list.addWithoutMerging({x, 10, 6, 3});
    for (float x : {200.0f, 185.0f, 170.0f})
        list.addWithoutMerging({x, 20, 2, 2});
    for (int i = 0; i < 8; ++i)
        list.addWithoutMerging({i * 12.0f, 30, 2, i % 2 ? 3.0f : 1.0f});
    // A step of 7.3 and a size of 2.5 put most edges between pixels. The last dot starts at 221.7
    // and ends at 224.2, still within the page's 240.
    for (int i = 0; i < 30; ++i)
        list.addWithoutMerging({10 + i * 7.3f, 60, 2.5f, 2.5f});
    // The bar comes before the dots that lie wholly inside it, so this is overlap between members
    // of different sizes instead of neighbours in one row.
    list.addWithoutMerging({0, 80, 60, 12});
    for (float x : {2.0f, 17.0f, 32.0f, 47.0f})
        list.addWithoutMerging({x, 82, 5, 5});
    return list;
}

TEST_F(pdf_context_test, rectangle_lists_rasterise_as_the_toolkit_fills_them)
{
    // The share of pixels off by more than 48 of 255 levels: none for lists
    // on whole pixels, a few edges where the reader's smoothing of shapes
    // off them differs from the toolkit's.
    const juce::Colour grey(0xff606060), translucent(0x800040ff);
    // The last field is the largest share of pixels that may be off. On the 240 by 120 page, 0.001
    // allows 28 pixels, 0.002 allows 57, and 0 demands that none exceed the limit.
    struct row {
        const char *name;
        juce::RectangleList<float> list;
        juce::AffineTransform transform;
        juce::Colour colour;
        double most;
    } rows[] = {
        {"the dots of a grid", grid(15, 1, 12, 7), juce::AffineTransform::translation(3, 2), grey, 0},
        {"a grid at three times the size", grid(15, 1, 5, 2), juce::AffineTransform::scale(3).translated(1, 0),
         juce::Colours::black, 0},
        {"a zoomed grid", grid(22.5f, 1.5f, 11, 6), {}, juce::Colours::black, 0.001},
        {"a grid scaled unevenly", grid(15, 1, 8, 6), juce::AffineTransform::scale(2, 1.5f).translated(1, 1), grey,
         0.001},
        {"a mirrored grid", grid(15, 1, 12, 8), juce::AffineTransform::scale(-1, 1).translated(230, 0), grey, 0.001},
        {"a rotated grid", grid(15, 2, 10, 5), juce::AffineTransform::rotation(0.2f).translated(40, 0), grey, 0.001},
        {"rows broken by odd members", broken_rows(), {}, juce::Colours::black, 0.002},
        {"a translucent colour over overlaps", broken_rows(), {}, translucent, 0.001},
    };
    temp_folder dir;
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        // One function paints both the PDF and the pixel image, so a difference between them comes
        // from the two renderers and not from the drawing.
        const auto draw = [&r](juce::Graphics &g) {
            // White goes down before the transform is added, so it covers the full page even where
            // the list is turned, mirrored or scaled.
            g.fillAll(juce::Colours::white);
            g.addTransform(r.transform);
            g.setColour(r.colour);
            g.fillRectList(r.list);
        };
        const std::string file = dir / "rects.pdf";
        write_page(file, 240, 120, draw);
        juce::Image pixels(juce::Image::ARGB, 240, 120, true);
        {
            juce::Graphics g(pixels);
            draw(g);
        }
        const juce::Image page = zov_test::pdf_raster(file);
        ASSERT_TRUE(page.isValid());
        EXPECT_LE(zov_test::share_off(page, pixels, 48), r.most);
    }
}

TEST_F(pdf_context_test, a_tiled_image_fill_repeats_from_its_origin)
{
    temp_folder dir;
    const std::string file = dir / "tiles.pdf";
    write_page(file, 64, 32, [](juce::Graphics &g) {
        g.fillAll(juce::Colours::white);
        // The transform places the first tile's corner at (8, 0). The rectangle below starts there
        // and is 48 by 32, which is exactly three tiles by two.
        g.setFillType(juce::FillType(checker(16, true), juce::AffineTransform::translation(8, 0)));
        g.fillRect(8, 0, 48, 32);
    });
    const juce::Image page = zov_test::pdf_raster(file);
    ASSERT_TRUE(page.isValid());
    const juce::Colour blue(0xff2060c0), orange(0xffe04010), white(juce::Colours::white);
    // Block centres (4 pixels from every edge): three tiles across, two down.
    struct row {
        // The expected colour follows from the place within a tile. For (44, 20), 44 - 8 is 36,
        // which is 4 into the third tile, and 20 is 4 into the second row: the blue upper left
        // quarter. The points at x 4 and 60 lie outside the fill.
        int x, y;
        juce::Colour expected;
    } rows[] = {{4, 4, white}, {12, 4, blue}, {20, 4, orange}, {28, 4, blue}, {20, 12, blue},
                {12, 12, white}, {44, 20, blue}, {52, 28, blue}, {60, 4, white}};
    for (const row &r : rows) {
        SCOPED_TRACE(testing::Message() << r.x << "," << r.y);
        const juce::Colour c = page.getPixelAt(r.x, r.y);
        // Red and blue are enough to tell the three colours apart: blue has 0x20 and 0xc0, orange
        // 0xe0 and 0x10, white 0xff for both.
        EXPECT_LE(std::abs(c.getRed() - r.expected.getRed()) + std::abs(c.getBlue() - r.expected.getBlue()), 8);
    }
}

TEST_F(pdf_context_test, images_of_the_same_pixels_are_kept_once_and_each_drawn_where_asked)
{
    // Two images of one picture (as two boxes that look alike draw them),
    // and a third of other pixels: the file holds two pictures, and each
    // of the three is on the page where it was drawn.
    temp_folder dir;
    const std::string file = dir / "alike.pdf";
    // Opaque pictures matter for the count below: PDF keeps transparency in a soft mask, which is
    // an image object of its own and would be counted too.
    juce::Image other = checker(16, true);
    // A single changed pixel must be enough to make this a separate picture. It sits in the
    // corner, where the raster can be asked for it.
    other.setPixelAt(0, 0, juce::Colours::black);
    write_page(file, 48, 16, [&](juce::Graphics &g) {
        g.fillAll(juce::Colours::white);
        g.drawImageAt(checker(16, true), 0, 0);
        g.drawImageAt(checker(16, true), 16, 0);
        g.drawImageAt(other, 32, 0);
    });
    juce::MemoryBlock block;
    ASSERT_TRUE(juce::File(file).loadFileAsData(block));
    const std::string bytes(static_cast<const char *>(block.getData()), block.getSize());
    int pictures = 0;
    // The search restarts one byte past the last match, so each image dictionary in the file
    // counts once.
    for (size_t at = bytes.find("/Subtype /Image"); at != std::string::npos; at = bytes.find("/Subtype /Image", at + 1))
        ++pictures;
    EXPECT_EQ(pictures, 2);
    const juce::Image page = zov_test::pdf_raster(file);
    ASSERT_TRUE(page.isValid());
    const juce::Colour blue(0xff2060c0), orange(0xffe04010), black(juce::Colours::black);
    // The third image is drawn at x 32, so its changed corner is at (32, 0) and must be black. The
    // same corner of the second copy, at (16, 0), must still be blue, which shows that the
    // pictures were not mixed up.
    struct row {
        int x, y;
        juce::Colour expected;
    } rows[] = {{4, 4, blue}, {12, 4, orange}, {20, 4, blue}, {28, 4, orange}, {20, 12, juce::Colours::white},
                {36, 4, blue}, {44, 4, orange}, {32, 0, black}, {16, 0, blue}};
    for (const row &r : rows) {
        SCOPED_TRACE(testing::Message() << r.x << "," << r.y);
        const juce::Colour c = page.getPixelAt(r.x, r.y);
        EXPECT_LE(std::abs(c.getRed() - r.expected.getRed()) + std::abs(c.getGreen() - r.expected.getGreen()) +
                      std::abs(c.getBlue() - r.expected.getBlue()),
                  12);
    }
}

TEST_F(pdf_context_test, clip_bounds_follow_the_origin_clips_and_saved_states)
{
    temp_folder dir;
    PDFCoreGraphicsContext context(dir / "clip.pdf", 100, 50);
    ASSERT_TRUE(context.hasPage());
    EXPECT_TRUE(context.isVectorDevice());
    EXPECT_EQ(context.getClipBounds(), juce::Rectangle<int>(0, 0, 100, 50));
    context.saveState();
    // Bounds are given in the moved coordinates: with the origin at (10, 5), the page's own corner
    // becomes (-10, -5) while the size stays 100 by 50.
    context.setOrigin({10, 5});
    EXPECT_EQ(context.getClipBounds(), juce::Rectangle<int>(-10, -5, 100, 50));
    EXPECT_TRUE(context.clipToRectangle({0, 0, 30, 20}));
    EXPECT_EQ(context.getClipBounds(), juce::Rectangle<int>(0, 0, 30, 20));
    // This rectangle shares the 5 by 5 corner from (25, 15) to (30, 20) with the clip. The next
    // one starts at x 40, beyond the clip's right edge at 30.
    EXPECT_TRUE(context.clipRegionIntersects({25, 15, 10, 10}));
    EXPECT_FALSE(context.clipRegionIntersects({40, 0, 10, 10}));
    // The excluded area runs from -5 to 45 both ways and covers the whole 30 by 20 clip, so
    // nothing is left to draw in.
    context.excludeClipRectangle({-5, -5, 50, 50});
    EXPECT_TRUE(context.isClipEmpty());
    // One restore undoes the origin, the clip and the exclusion together, since they were made
    // after the same save.
    context.restoreState();
    EXPECT_EQ(context.getClipBounds(), juce::Rectangle<int>(0, 0, 100, 50));
    EXPECT_FALSE(context.isClipEmpty());
}

TEST_F(pdf_context_test, a_path_that_cannot_be_a_file_or_a_page_under_one_pixel_writes_nothing)
{
    temp_folder dir;
    // The first three rows fail on the path: a folder, a relative name and an empty one. The last
    // two have usable paths but no height or no width, and log the other message.
    struct row {
        std::string path;
        int w, h;
        const char *logged;
    } rows[] = {
        {dir.path(), 50, 50, "[OSXPDFRenderer] CFURLCreateWithFileSystemPath failed"},
        {"relative.pdf", 50, 50, "[OSXPDFRenderer] CFURLCreateWithFileSystemPath failed"},
        {"", 50, 50, "[OSXPDFRenderer] CFURLCreateWithFileSystemPath failed"},
        {dir / "flat.pdf", 50, 0, "[OSXPDFRenderer] Error creating pdf context"},
        {dir / "thin.pdf", 0, 50, "[OSXPDFRenderer] Error creating pdf context"},
    };
    // The kernel's start opened the process's log elsewhere.
    logging_shutdown();
    // The session starts after the earlier log is shut down, so that the errors logged below go to
    // the log it reads.
    zov_test::log_session log;
    for (const row &r : rows) {
        SCOPED_TRACE(r.path);
        PDFCoreGraphicsContext context(r.path, r.w, r.h);
        EXPECT_FALSE(context.hasPage());
        // Painting on a context without a page must do nothing: the fill and the text may add
        // neither a log line nor a file.
        juce::Graphics g(context);
        g.fillAll(juce::Colours::black);
        g.drawText("nothing", 0, 0, 40, 10, juce::Justification::left);
    }
    std::vector<zov_test::log_line> expected;
    for (const row &r : rows)
        expected.push_back({"error", r.logged});
    // The whole log is compared in order, so one error a row is required and a second message from
    // the drawing calls would fail the test.
    EXPECT_EQ(log.finish(), expected);
    EXPECT_EQ(zov_test::folder_entries(dir.path()), std::vector<std::string>{});
}

TEST_F(pdf_context_test, the_file_is_replaced_whole)
{
    temp_folder dir;
    const std::string file = dir / "again.pdf";
    write_page(file, 40, 30, [](juce::Graphics &g) { g.fillAll(juce::Colours::red); });
    // The second page differs in width, height and colour, so remains of the first would show in
    // the size or in the raster.
    write_page(file, 60, 20, [](juce::Graphics &g) { g.fillAll(juce::Colours::blue); });
    EXPECT_NE(zov_test::pdf_info(file).find("Page size:       60 x 20 pts"), std::string::npos);
    // The single entry shows that no helper file stays behind. The folder is listed before the
    // rasterising, which puts a .png beside the PDF for a while.
    EXPECT_EQ(zov_test::folder_entries(dir.path()), std::vector<std::string>{"again.pdf"});
    const juce::Image page = zov_test::pdf_raster(file);
    ASSERT_TRUE(page.isValid());
    EXPECT_EQ(page.getPixelAt(30, 10), juce::Colour(0xff0000ff));
}

}
