// A chooser with the colours its style gives, as a user sees it in the
// release program: its rows striped in two colours over which the items'
// text shows, the canvas nowhere through.
#include "tests/graphics/draw/golden_compare.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "support/preset_fixture_program.h"

namespace {

TEST(chooser_program_test, a_chooser_with_its_default_colours_draws_its_rows_and_text)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs under scripts/with-display";
    zov_test::preset_fixture_program program;
    ASSERT_TRUE(program.start());
    // The loadbang has filled the choosers with a, b, c, d.
    ASSERT_TRUE(program.printed("A: 1", 1)) << program.console();
    // The first chooser, at 20, 80, 80 by 90, in from its frame; the canvas
    // beside it, where no box or cord is.
    const juce::Rectangle<int> inside(program.at(24, 84), program.at(96, 166));
    juce::Image image;
    std::map<juce::uint32, int> counts;
    int canvas = 0;
    auto drawn = [&] {
        image = program.shot();
        const juce::Colour background = image.getPixelAt(program.at(110, 130).x, program.at(110, 130).y);
        counts.clear();
        canvas = 0;
        for (int y = inside.getY(); y < inside.getBottom(); ++y)
            for (int x = inside.getX(); x < inside.getRight(); ++x) {
                const juce::Colour c = image.getPixelAt(x, y);
                ++counts[c.getARGB()];
                canvas += c == background;
            }
        // Two row colours that cover most of it, and the text's.
        int large = 0;
        for (const auto &[colour, n] : counts)
            large += n > inside.getWidth() * 8;
        return canvas < inside.getWidth() * inside.getHeight() / 10 && large >= 2 && counts.size() >= 4;
    };
    const bool ok = zov_test::wait_until(drawn, 30000, 100);
    zov_test::write_png(image, zov_test::golden_output_folder() / "chooser_program_default_colours.png");
    EXPECT_TRUE(ok) << canvas << " canvas pixels, " << counts.size() << " colours";
}

}
