/*
 * Checks SVG drawings by rendering them to small canvases and reading pixels back. A drawing comes
 * from XML text, a file or the cache by name, and is then measured, drawn fitted into a rectangle
 * or in user space, or recoloured into a new drawing. Drawings made directly or by remapping are
 * destroyed by the test, while those from the cache are left to it.
 */
#include "tests/graphics/draw/draw_fixture.h"

#include "core/path/files/fileformat.h"
#include "support/console_capture.h"
#include "support/path_helpers.h"
#include "zov/symbol.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

using zov_test::canvas;

class svg_test : public zov_test::draw_test {};

// A red square of 10 filling its view box, and a blue one outside it.
const char square[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10" width="10" height="10">
<rect x="0" y="0" width="10" height="10" fill="#ff0000"/></svg>)";
const char overflowing[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10" width="10" height="10">
<rect x="0" y="0" width="10" height="10" fill="#ff0000"/><rect x="10" y="0" width="10" height="10" fill="#0000ff"/></svg>)";

TEST_F(svg_test, the_size_is_the_drawings_bounds)
{
    t_jsvg *svg = jsvg_create_from_xmlstring(
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><rect x="2" y="3" width="4" height="5"/></svg>)");
    ASSERT_NE(svg, nullptr);
    double w = -1, h = -1;
    jsvg_get_size(svg, &w, &h);
    // The size is the far edge of the shape seen from the origin, 2 + 4 = 6 and 3 + 5 = 8, and not
    // the 10 by 10 of the viewBox attribute.
    EXPECT_EQ(w, 6);
    EXPECT_EQ(h, 8);
    t_rect box;
    jsvg_get_viewbox(svg, &box);
    // In spite of the call's name, the box is also the drawn bounds: it starts at the rectangle's
    // x of 2 and is 5 high.
    EXPECT_EQ(box.x, 2);
    EXPECT_EQ(box.height, 5);
    jsvg_destroy(svg);

    // XML that does not parse gives null, but well-formed XML with an unknown root gives an empty
    // drawing of size 0, so a non-null answer does not mean there is anything to draw.
    EXPECT_EQ(jsvg_create_from_xmlstring("<svg><rect></svg>"), nullptr);
    EXPECT_EQ(jsvg_create_from_xmlstring("not xml"), nullptr);
    t_jsvg *empty = jsvg_create_from_xmlstring("<nothing/>");
    ASSERT_NE(empty, nullptr);
    jsvg_get_size(empty, nullptr, &h);
    EXPECT_EQ(h, 0);
    jsvg_destroy(empty);
    jsvg_destroy(nullptr);
}

TEST_F(svg_test, fitted_drawing_is_centred_and_ignores_the_user_transform)
{
    t_jsvg *svg = jsvg_create_from_xmlstring(square);
    canvas c(100, 50);
    jgraphics_translate(c.g, 30, 0);
    t_rect r{0, 0, 100, 50};
    // The square grows to the smaller side, 50, and is centred: (100 - 50) / 2 = 25, so it covers
    // columns 25 to 74. Had the translation of 30 counted, it would have started at 55.
    jgraphics_draw_jsvg(c.g, svg, &r, 0, 1);
    EXPECT_EQ(c.at(50, 25), juce::Colour(0xffff0000));
    EXPECT_EQ(c.covered_in_row(25), 50);
    EXPECT_EQ(c.alpha(26, 25), 255);
    EXPECT_EQ(c.alpha(24, 25), 0);
    // A rectangle without width leaves no scale to fit to, so nothing is drawn.
    t_rect flat{0, 0, 0, 10};
    canvas d(10, 10);
    jgraphics_draw_jsvg(d.g, svg, &flat, 0, 1);
    EXPECT_EQ(d.covered_in_row(5), 0);
    // jsvg_render follows the user transform.
    canvas e(40, 20);
    // Moves the 10-wide square to columns 20 to 29, so column 25 is covered and column 5 is not.
    jgraphics_translate(e.g, 20, 0);
    jsvg_render(svg, e.g);
    EXPECT_EQ(e.alpha(25, 5), 255);
    EXPECT_EQ(e.alpha(5, 5), 0);
    jsvg_destroy(svg);
}

TEST_F(svg_test, flag_two_clips_to_the_view_box)
{
    t_jsvg *svg = jsvg_create_from_xmlstring(overflowing);
    for (int flags : {0, 2}) {
        SCOPED_TRACE(flags);
        canvas c(40, 20);
        t_rect r{0, 0, 20, 20};
        jgraphics_draw_jsvg(c.g, svg, &r, flags, 1);
        bool blue = false;
        // Scans the full row, so the check does not depend on where scaling puts the blue square.
        // The threshold passes over faint edge blends.
        for (int x = 0; x < 40; ++x)
            blue |= c.at(x, 10).getBlue() > 200;
        EXPECT_EQ(blue, flags == 0);
    }
    jsvg_destroy(svg);
}

TEST_F(svg_test, remapping_changes_exact_colours_only)
{
    t_jsvg *svg = jsvg_create_from_xmlstring(overflowing);
    void *remap = jsvg_remap_create(svg);
    t_jrgba red{1, 0, 0, 1}, green{0, 1, 0, 1};
    // Only fills equal to the first colour change: the red square turns green and the blue one
    // stays.
    jsvg_remap_addcolor(remap, &red, &green);
    t_jsvg *out = nullptr;
    jsvg_remap_perform(remap, &out);
    ASSERT_NE(out, nullptr);
    canvas c(20, 10);
    jsvg_render(out, c.g);
    EXPECT_EQ(c.at(5, 5), juce::Colour(0xff00ff00));
    EXPECT_EQ(c.at(15, 5), juce::Colour(0xff0000ff));
    jsvg_destroy(out);
    // This form names no source colour, so blue turns red as well. The remap can be performed
    // again after the addition, and each run gives a new drawing to destroy.
    jsvg_remap_addsinglecolor(remap, &red);
    jsvg_remap_perform(remap, &out);
    canvas d(20, 10);
    jsvg_render(out, d.g);
    EXPECT_EQ(d.at(15, 5), juce::Colour(0xffff0000));
    jsvg_destroy(out);
    jsvg_remap_destroy(remap);
    jsvg_destroy(svg);
}

TEST_F(svg_test, files_and_the_cache)
{
    char name[] = "/tmp/zov-svg-XXXXXX";
    fs::path folder = mkdtemp(name);
    std::ofstream(folder / "i51icon.svg") << square;
    short path = zov_test::folder_id(folder.string());
    t_jsvg *direct = jsvg_create_from_file("i51icon.svg", path);
    ASSERT_NE(direct, nullptr);
    jsvg_destroy(direct);
    EXPECT_EQ(jsvg_create_from_file("none.svg", path), nullptr);
    {
        zov_test::console_capture console;
        // The id stands for no folder, so the call fails before looking for the file and posts a
        // message. The inner block ends the capture right after it.
        EXPECT_EQ(jsvg_create_from_file("x.svg", -32000), nullptr);
        EXPECT_EQ(console.texts(), (std::vector<std::string>{"jsvg_create_from_file: can't get pathname"}));
    }
    // SVG files are typed by their suffix, as the start-up formats list says.
    fileformat_add(gensym(".svg"), gensym("svg "), 0, gensym("SVG drawing"), gensym("image"));
    // The cached loads take a name without a path, so the folder must be on the search path first.
    path_setdefault(path, 0);
    t_jsvg *a = nullptr, *b = nullptr;
    jsvg_load_cached(gensym("i51icon.svg"), &a);
    ASSERT_NE(a, nullptr);
    jsvg_load_cached(gensym("i51icon.svg"), &b);
    EXPECT_EQ(a, b);
    juce::Drawable *drawable = nullptr;
    jsvg_load_drawable(gensym("i51icon.svg"), &drawable);
    EXPECT_NE(drawable, nullptr);
    // The pointers a and b are not used after this, as their cache entry is dropped. The next load
    // by name must work afresh.
    jsvg_uncache_drawable(gensym("i51icon.svg"));
    t_jsvg *again = nullptr;
    jsvg_load_cached(gensym("i51icon.svg"), &again);
    EXPECT_NE(again, nullptr);
    // Starting from null makes the check hold whether a failed load writes null or leaves the
    // output alone.
    t_jsvg *missing = nullptr;
    jsvg_load_cached(gensym("i51_no_such_icon.svg"), &missing);
    EXPECT_EQ(missing, nullptr);
    fs::remove_all(folder);
}

}
