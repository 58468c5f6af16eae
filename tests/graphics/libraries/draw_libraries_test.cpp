// fontconfig, FreeType and libpng are each opened by the first of their own
// calls, not when the program starts: a program of its own, so that no other
// test has drawn text or read an image before.
#include "graphics/libraries/draw_libraries.h"

#include "support/library_loaded.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <string>

namespace {

using zov_test::library_loaded;

struct open_state {
    bool png, freetype, fontconfig;
};

void expect_open(open_state expected, const char *after)
{
    EXPECT_EQ(library_loaded("libpng16.so.16"), expected.png) << after;
    EXPECT_EQ(library_loaded("libfreetype.so.6"), expected.freetype) << after;
    EXPECT_EQ(library_loaded("libfontconfig.so.1"), expected.fontconfig) << after;
}

TEST(draw_libraries, each_is_opened_by_its_first_call)
{
    expect_open({false, false, false}, "start");
    // The exit's finalisation has nothing to finalise and opens nothing.
    FcFini();
    expect_open({false, false, false}, "FcFini");

    // A PNG written and read back keeps every pixel.
    const struct {
        int x, y;
        juce::Colour colour;
    } pixels[] = {
        {0, 0, juce::Colour(0xff102030)}, {1, 0, juce::Colour(0xffffffff)}, {2, 0, juce::Colour(0x00000000)},
        {0, 1, juce::Colour(0xff000000)}, {1, 1, juce::Colour(0xff0000ff)}, {2, 1, juce::Colour(0xffff8000)},
    };
    juce::Image image(juce::Image::ARGB, 3, 2, true);
    for (const auto &p : pixels)
        image.setPixelAt(p.x, p.y, p.colour);
    juce::MemoryOutputStream out;
    ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(image, out));
    expect_open({true, false, false}, "PNG written");
    EXPECT_TRUE(draw_libraries_png());
    juce::Image back = juce::ImageFileFormat::loadFrom(out.getData(), out.getDataSize());
    ASSERT_TRUE(back.isValid());
    ASSERT_EQ(back.getWidth(), 3);
    ASSERT_EQ(back.getHeight(), 2);
    for (const auto &p : pixels)
        EXPECT_EQ(back.getPixelAt(p.x, p.y).getARGB(), p.colour.getARGB()) << p.x << "," << p.y;

    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    EXPECT_NE(library, nullptr);
    expect_open({true, true, false}, "FreeType made");
    EXPECT_TRUE(draw_libraries_freetype());
    EXPECT_EQ(FT_Done_FreeType(library), 0);

    FcPattern *pattern = FcPatternCreate();
    ASSERT_NE(pattern, nullptr);
    expect_open({true, true, true}, "pattern made");
    EXPECT_TRUE(draw_libraries_fontconfig());
    EXPECT_TRUE(FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>("DejaVu Sans")));
    EXPECT_TRUE(FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_BOLD));
    FcChar8 *family = nullptr;
    ASSERT_EQ(FcPatternGetString(pattern, FC_FAMILY, 0, &family), FcResultMatch);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(family)), "DejaVu Sans");
    int weight = 0;
    ASSERT_EQ(FcPatternGetInteger(pattern, FC_WEIGHT, 0, &weight), FcResultMatch);
    EXPECT_EQ(weight, FC_WEIGHT_BOLD);
    EXPECT_EQ(FcPatternGetInteger(pattern, FC_SLANT, 0, &weight), FcResultNoMatch);
    FcPatternDestroy(pattern);
}

} // namespace
