// The view-mode menu: the view's layouts then "Patching" and "Presentation",
// the current one ticked, choices setting the layout or the mode, and a
// plain presentation switch for a view without layouts.
#include "tests/ui/toolbar/item_fixture.h"
#include "support/interface_colours.h"
#include "tests/graphics/colortools/popup_fixture.h"
#include "support/search_path.h"
#include "ui/toolbar/items/toolbarpatcherviewmode.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A plain single left click; the position is fixed, as these tests ask only that the menu was
// clicked.
juce::MouseEvent click(juce::Component *c)
{
    const juce::Point<float> at{5, 5};
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at,
                            juce::ModifierKeys::leftButtonModifier, 0, 0, 0, 0, 0, c, c, juce::Time(), at,
                            juce::Time(), 1, false);
}

std::vector<std::string> names(const ToolbarPatcherviewModeMenuComponent &menu)
{
    std::vector<std::string> out;
    // Separators are kept as "---" because they take up an index of their own, which the selected
    // values count.
    for (const MenuItem &item : menu.items)
        out.push_back(item.separator ? "---" : item.name);
    return out;
}

class viewmode_test : public zov_test::toolbar_item_fixture {
protected:
    static void SetUpTestSuite()
    {
        toolbar_item_fixture::SetUpTestSuite();
        zov_test::load_shipped_interface_colours();
        zov_test::colorpopup_icons();
        toolbarpatcherviewmode_initclass();
    }
    void SetUp() override
    {
        toolbar_item_fixture::SetUp();
        // The empty symbol, not null, means that no layout is chosen; the tests read the name's
        // text without a check.
        view->layoutname = _sym_nothing;
        // The view keeps a pointer to this vector, which is empty in each new test: the view has
        // no layouts unless a test fills it or hands a list to buildMenu().
        view->layouts = &layouts;
    }
    ToolbarPatcherviewModeMenuComponent *menu()
    {
        return component_of<ToolbarPatcherviewModeMenuComponent>(hold("toolbartestviewmode", "toolbarpatcherviewmode", 34));
    }
    std::vector<t_symbol *> layouts;
};

}

TEST_F(viewmode_test, the_current_layout_or_mode_is_ticked)
{
    // With two layouts the indices are A 0, B 1, the separator 2, Patching 3 and Presentation 4. A
    // known layout wins over the mode, so "A" with presentation on ticks 0; an unknown one such as
    // "C" falls back to the mode and ticks 3.
    const std::vector<t_symbol *> ab{gensym("A"), gensym("B")};
    const struct {
        const char *layout;
        char presentation;
        long selected;
    } cases[] = {{"B", 0, 1}, {"A", 1, 0}, {"", 0, 3}, {"", 1, 4}, {"C", 0, 3}};
    auto *m = menu();
    ASSERT_NE(m, nullptr);
    for (const auto &c : cases) {
        view->layoutname = gensym(c.layout);
        view->presentation = c.presentation;
        m->buildMenu(ab);
        EXPECT_EQ(names(*m), (std::vector<std::string>{"A", "B", "---", "Patching", "Presentation"})) << c.layout;
        EXPECT_EQ(m->selected, c.selected) << c.layout << int(c.presentation);
    }
}

TEST_F(viewmode_test, a_choice_sets_the_layout_or_the_mode)
{
    auto *m = menu();
    ASSERT_NE(m, nullptr);
    m->buildMenu({gensym("A"), gensym("B")});
    const struct {
        long selected;
        char presentation;
        const char *layout;
    } cases[] = {{4, 1, ""}, {3, 0, ""}, {1, 0, "B"}, {0, 0, "A"}};
    // The rows run on one view. Choosing a mode sets presentation and leaves the layout name
    // empty; choosing a layout then sets the name, with presentation still at the 0 of the second
    // row.
    for (const auto &c : cases) {
        m->selected = c.selected;
        m->itemSelected();
        EXPECT_EQ(view->presentation, c.presentation) << c.selected;
        EXPECT_STREQ(view->layoutname->s_name, c.layout) << c.selected;
    }
}

TEST_F(viewmode_test, without_layouts_a_click_switches_presentation)
{
    auto *m = menu();
    ASSERT_NE(m, nullptr);
    // The view starts out of presentation, so the clicks turn it on, off and on again. The items
    // stay empty, which shows that no menu was built on the way.
    for (char expected : {1, 0, 1}) {
        m->mouseDown(click(m));
        EXPECT_EQ(view->presentation, expected);
    }
    EXPECT_TRUE(m->items.empty());
}

TEST_F(viewmode_test, draws_the_presentation_icon_without_a_layout)
{
    const char *source = std::getenv("ZOV_TEST_SOURCE_DIR");
    // Stops the test here, since building a std::string from a null pointer is undefined.
    ASSERT_NE(source, nullptr);
    // Set before the menu is made and painted, so that the icon can be found; the path is emptied
    // again at the end because it is not part of the fixture.
    zov_test::search_path_set({std::string(source) + "/app/data/icons"});
    auto *m = menu();
    ASSERT_NE(m, nullptr);
    m->setBounds(0, 0, 34, 34);
    juce::Image image(juce::Image::ARGB, 34, 34, true);
    {
        juce::Graphics g(image);
        m->paint(g);
    }
    juce::Colour on, off;
    m->getEnabledColors(on, off);
    int drawn = 0, foreground = 0;
    for (int y = 0; y < 34; ++y)
        for (int x = 0; x < 34; ++x) {
            // Any pixel with some alpha counts as drawn, soft edges included, but only an exact
            // match of the off colour counts as foreground. The limit of 10 is therefore far below
            // the size of the icon.
            const juce::Colour c = image.getPixelAt(x, y);
            drawn += c.getAlpha() > 0;
            foreground += c == off;
        }
    // Black became the foreground; nothing outside the 16-pixel icon square.
    EXPECT_GT(foreground, 10);
    EXPECT_LE(drawn, 16 * 16);
    // The counts say nothing about where the icon lies, so a pixel near the corner must have
    // stayed clear.
    EXPECT_EQ(image.getPixelAt(2, 2).getAlpha(), 0);
    zov_test::search_path_set({});
}
