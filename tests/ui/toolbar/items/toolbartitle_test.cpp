// The toolbar's title: the active view's title with everything through its
// last space bold and the rest light, drawn in the entry's colours.
#include "tests/ui/toolbar/item_fixture.h"
#include "tests/graphics/draw/golden_compare.h"
#include "graphics/draw/font_resolve.h"
#include "support/interface_colours.h"
#include "ui/toolbar/items/toolbartitle.h"
#include "graphics/draw/jgraphics_juce.h"

namespace {

class toolbartitle_test : public zov_test::toolbar_item_fixture {
protected:
    // The fixture's own setup runs first, then the shipped colours, then the item's class, so both
    // are in place before a test makes an item.
    static void SetUpTestSuite()
    {
        toolbar_item_fixture::SetUpTestSuite();
        zov_test::load_shipped_interface_colours();
        toolbartitle_initclass();
        juce::LookAndFeel::setDefaultLookAndFeel(&fonts());
    }
    static void TearDownTestSuite()
    {
        // JUCE keeps the default look and feel as one setting for the whole process, so it is
        // cleared here, before the static in fonts() is destroyed at exit.
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
        jgraphics_shutdown();
    }
    static zov_draw::font_map_look_and_feel &fonts()
    {
        static zov_draw::font_map_look_and_feel laf;
        return laf;
    }
    juce::Image titled(const char *title)
    {
        // The title is in the view before the item is made, so no notice of a title change is
        // needed for the drawing to show it.
        view->title = gensym(title);
        auto &holder = hold("toolbartesttitle", "toolbartitle", 200);
        auto *c = component_of<ToolbarTitleComponent>(holder);
        EXPECT_NE(c, nullptr);
        juce::Image image(juce::Image::ARGB, 200, 34, true);
        juce::Graphics g(image);
        g.fillAll(juce::Colours::white);
        // EXPECT_NE does not stop the test, so a missing component is skipped here and the caller
        // gets a plain white image.
        if (c)
            c->paint(g);
        return image;
    }
};

}

TEST_F(toolbartitle_test, the_head_runs_through_the_last_space)
{
    // The cut falls after the last space: "a b c" gives the four characters "a b ". Without a
    // space the whole title is the head, and a title ending in a space leaves nothing light.
    const struct {
        const char *title, *head;
    } cases[] = {{"Untitled Patch", "Untitled "}, {"Single", "Single"}, {"a b c", "a b "}, {"", ""}, {"end ", "end "}};
    for (const auto &c : cases)
        EXPECT_EQ(ToolbarTitleComponent::head(juce::String(c.title)), juce::String(c.head)) << c.title;
}

TEST_F(toolbartitle_test, bold_and_light_faces_of_the_system_font)
{
    EXPECT_EQ(ToolbarTitleComponent::face("Bold").getTypefaceName(), juce::String("Lato Bold"));
    EXPECT_EQ(ToolbarTitleComponent::face("Light").getTypefaceName(), juce::String("Lato Light"));
    EXPECT_EQ(ToolbarTitleComponent::face("Bold").getHeight(), 16.0f);
}

TEST_F(toolbartitle_test, draws_the_title_in_two_faces)
{
    const auto folder = zov_test::source_folder("tests/ui/toolbar/golden");
    zov_test::expect_matches_golden(titled("Untitled Patch"), folder, "toolbar_title_two_words");
    // Drops the first item, so the second title is drawn by a component made after it was set.
    holders.clear();
    zov_test::expect_matches_golden(titled("Single"), folder, "toolbar_title_one_word");
}
