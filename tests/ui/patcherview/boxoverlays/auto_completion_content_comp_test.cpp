// The auto-completion list's content: the list above a footer of 59 pixels
// (or the whole height without one), the footer's background strip, and the
// actant its links go through, made once.
#include "ui/patcherview/boxoverlays/auto_completion_content_comp.h"

#include "app/ui/theme_colour.h"
#include "database/help_open.h"
#include "database/refpage.h"
#include "graphics/markup/markup_component.h"
#include "support/interface_colours.h"
#include "tests/ui/patcherview/view_test_support.h"
#include "ui/lists/hierarchical_list_box.h"
#include "zov/class.h"
#include "zov/common_symbols.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The reference pages the links ask for.
std::vector<std::string> s_opened;

// Defined here with C linkage, so a call to openrefpage in this program lands in this recorder and
// the page name can be compared afterwards. A null page is kept as the text "(null)", because
// building a std::string from a null pointer is undefined.
extern "C" long openrefpage(const char *page)
{
    s_opened.push_back(page ? page : "(null)");
    return -1;
}

namespace {

class auto_completion_content_comp_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::editor_views_init();
        zov_test::load_shipped_interface_colours();
    }
    // The lists are given only the address of this model. As a member of the fixture it outlives
    // the lists, which are local to each test.
    HierarchicalListBoxModel model;
};

TEST_F(auto_completion_content_comp_test, the_footer_takes_the_bottom_or_waits_outside)
{
    // With a footer, 160 - 59 = 101 is where the footer starts, and the list ends at 100, which
    // leaves one free row between them. Without one, the footer is parked at y 170, ten pixels
    // below the content's bottom edge, so it can't cover the list.
    struct row {
        bool footer;
        int width, height;
        juce::Rectangle<int> list, foot;
    } rows[] = {
        {true, 200, 160, {0, 0, 200, 100}, {0, 101, 200, 59}},
        {false, 200, 160, {0, 0, 200, 160}, {0, 170, 10, 10}},
    };
    for (const row &r : rows) {
        HierarchicalListBox list("completions", &model);
        AutoCompletionContentComp content(&list, nullptr, r.footer);
        content.setSize(r.width, r.height);
        EXPECT_EQ(list.getBounds(), r.list) << r.footer;
        EXPECT_EQ(content.getFooter()->getBounds(), r.foot) << r.footer;
        EXPECT_EQ(list.getParentComponent(), &content);
        EXPECT_FALSE(content.getFooter()->isVisible());
        EXPECT_FALSE(content.getWantsKeyboardFocus());
    }
}

TEST_F(auto_completion_content_comp_test, one_actant_serves_every_content)
{
    HierarchicalListBox list("completions", &model);
    AutoCompletionContentComp first(&list, nullptr, true);
    t_object *actant = AutoCompletionContentComp::getActant();
    ASSERT_NE(actant, nullptr);
    EXPECT_NE(class_findbyname(_sym_nobox, gensym("autocompletion_actant")), nullptr);
    EXPECT_NE(zgetfn(actant, gensym("action")), nullptr);
    HierarchicalListBox other("completions", &model);
    AutoCompletionContentComp second(&other, nullptr, false);
    EXPECT_EQ(AutoCompletionContentComp::getActant(), actant);
    // Starts null, so the second check proves that the lookup itself wrote an element and did not
    // merely report success.
    void *element = nullptr;
    EXPECT_EQ(hashtab_lookup(first.getElementTable(), gensym("o"), &element), ERR_NONE);
    EXPECT_NE(element, nullptr);
}

TEST_F(auto_completion_content_comp_test, a_footer_paints_its_strip_only_at_the_bottom)
{
    juce::Colour strip(juce::Colours::lightgrey);
    jcolor_getjucecolor(gensym("toolbar_background_active"), strip);
    for (bool footer : {true, false}) {
        AutoCompletionContentComp content(nullptr, nullptr, footer);
        // At a height of 120 the footer begins at 120 - 59 = 61. The pixel at y 10 is therefore in
        // the list's part and the one at y 100 in the strip.
        content.setSize(100, 120);
        juce::Image image(juce::Image::ARGB, 100, 120, true);
        {
            juce::Graphics g(image);
            content.paint(g);
        }
        // The image starts fully transparent, so alpha 0 here means that paint left the list's
        // part alone.
        EXPECT_EQ(image.getPixelAt(50, 10).getAlpha(), 0) << footer;
        EXPECT_EQ(image.getPixelAt(50, 100) == strip, footer) << footer;
    }
}

// A link "object NAME" opens the class's reference page; other links and
// a bare "object" open nothing.
TEST_F(auto_completion_content_comp_test, an_object_link_opens_the_reference_page_of_its_class)
{
    HierarchicalListBox list("completions", &model);
    AutoCompletionContentComp content(&list, nullptr, true);
    t_object *actant = AutoCompletionContentComp::getActant();
    ASSERT_NE(actant, nullptr);
    struct {
        const char *link;
        std::vector<std::string> opened;
    } cases[] = {
        {"object metro", {"metro"}},
        {"object line~ extra", {"line~"}},
        {"object", {}},
        {"patcher metro", {}},
        {"object 5", {}},
        {"", {}},
    };
    // Only the second word names the page: "line~ extra" asks for "line~". A number in that place,
    // as in "object 5", is no name and opens nothing.
    for (const auto &c : cases) {
        s_opened.clear();
        object_method(actant, gensym("action"), const_cast<char *>(c.link));
        EXPECT_EQ(s_opened, c.opened) << c.link;
    }
    // Clicked in the pane's markup, the link reaches the actant the same way.
    s_opened.clear();
    content.getFooter()->linkClicked(nullptr, "object print");
    EXPECT_EQ(s_opened, std::vector<std::string>{"print"});
}

}
