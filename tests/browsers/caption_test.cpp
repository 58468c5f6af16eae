#include "browsers/caption.h"
#include "tests/app/toolkit/toolkit_fixture.h"
#include "core/object/messages/dispatch.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/systemfont.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <string>

namespace {

class Caption : public zov_test::toolkit_test {
protected:
    void SetUp() override
    {
        caption_initclass();
        caption = static_cast<t_object *>(object_new(gensym("nobox"), gensym("caption")));
        ASSERT_NE(caption, nullptr);
    }
    void TearDown() override { object_free(caption); }
    void show(t_rect r, const char *text, const t_jrgba *textcolor = nullptr, const t_jrgba *bg = nullptr)
    {
        object_method(caption, gensym("show"), nullptr, &r, text, textcolor, bg, 1L, 1L);
    }
    t_object *caption = nullptr;
};

TEST_F(Caption, shows_a_borderless_window_at_the_rectangle_and_replaces_it)
{
    EXPECT_EQ(zov_browsers::caption_window(caption), nullptr);
    show({100, 120, 160, 18}, "Background Color");
    juce::Component *first = zov_browsers::caption_window(caption);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isOnDesktop());
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->getScreenBounds(), juce::Rectangle<int>(100, 120, 160, 18));
    ASSERT_NE(first->getPeer(), nullptr);
    EXPECT_EQ(first->getPeer()->getStyleFlags() & juce::ComponentPeer::windowHasTitleBar, 0);
    EXPECT_STREQ(zov_browsers::caption_text(caption), "Background Color");

    const t_jrgba white{1, 1, 1, 1}, black{0, 0, 0, 1};
    show({10, 10, 80, 18}, "Text Color", &white, &black);
    EXPECT_STREQ(zov_browsers::caption_text(caption), "Text Color");
    EXPECT_EQ(zov_browsers::caption_window(caption)->getScreenBounds(), juce::Rectangle<int>(10, 10, 80, 18));

    object_method(caption, gensym("hide"));
    EXPECT_EQ(zov_browsers::caption_window(caption), nullptr);
    // Nothing to show: it stays hidden.
    show({10, 10, 0, 18}, "empty");
    EXPECT_EQ(zov_browsers::caption_window(caption), nullptr);
    object_method(caption, gensym("show"), nullptr, nullptr, "no rectangle", nullptr, nullptr, 1L, 1L);
    EXPECT_EQ(zov_browsers::caption_window(caption), nullptr);
}

}

TEST_F(Caption, the_bold_face_of_the_interface_font_replaces_regular_by_bold)
{
    std::string expected = systemfontsym()->s_name;
    const size_t at = expected.find("Regular");
    if (at != std::string::npos)
        expected.replace(at, 7, "Bold");
    EXPECT_STREQ(systemfontname_bold(), expected.c_str());
    EXPECT_EQ(std::string(systemfontname_bold()).find("Regular"), std::string::npos);
}
