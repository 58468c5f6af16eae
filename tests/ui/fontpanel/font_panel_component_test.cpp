// The font panel's component: what it publishes on the application object
// for each choice, the size's text, fixed-width families, type-ahead in its
// lists, the slider's keys and its picture.
#include "ui/fontpanel/font_panel_component.h"

#include "core/object/messages/dispatch.h"
#include "tests/app/toolkit/toolkit_fixture.h"
#include "tests/graphics/draw/golden_compare.h"
#include "ui/fontpanel/font_panel_colors.h"
#include "ui/fontpanel/font_panel_lists.h"
#include "support/interface_colours.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

// The application object's two font attributes.
struct app_stand_in {
    // The header comes first, so the one pointer from object_alloc() serves both as the object and
    // as this struct.
    t_object ob;
    t_symbol *fontname;
    double fontsize;
};

// Each test gets a fresh panel and a fresh application object, bound to the symbol "zov", where
// the panel's published choices reach it.
class font_panel_test : public zov_test::toolkit_test {
protected:
    void SetUp() override
    {
        // Made once for the process, since the class is registered by name; later tests allocate
        // from the same class.
        static t_class *c = [] {
            t_class *k = class_new("fontpanelappstandin", nullptr, nullptr, sizeof(app_stand_in), nullptr, 0);
            // Both attributes are plain offsets into the struct, so a published value can be read
            // straight from the field.
            class_addattr(k, attr_offset_new("fontpanelfontname", _sym_symbol, 0, nullptr, nullptr,
                                             offsetof(app_stand_in, fontname)));
            class_addattr(k, attr_offset_new("fontpanelfontsize", _sym_float64, 0, nullptr, nullptr,
                                             offsetof(app_stand_in, fontsize)));
            class_register(_sym_nobox, k);
            return k;
        }();
        // Also done once, before the first panel is made; the shipped colours are loaded ahead of
        // initColors().
        static const bool coloured = [] {
            zov_test::load_shipped_interface_colours();
            FontPanelColorProvider::get().initColors();
            return true;
        }();
        (void)coloured;
        app = static_cast<app_stand_in *>(object_alloc(c));
        // No test chooses "unset" or -1, so finding them later proves that nothing was published.
        app->fontname = gensym("unset");
        app->fontsize = -1;
        saved = gensym("zov")->s_thing;
        gensym("zov")->s_thing = app;
        panel = std::make_unique<FontPanelComponent>();
    }
    void TearDown() override
    {
        // The panel goes first, while its application object is still bound. The old binding is
        // then put back before the object is freed, so the symbol never points at freed memory.
        panel.reset();
        gensym("zov")->s_thing = saved;
        object_free(app);
    }
    std::string published() const { return app->fontname->s_name; }

    app_stand_in *app = nullptr;
    void *saved = nullptr;
    std::unique_ptr<FontPanelComponent> panel;
};

TEST_F(font_panel_test, a_typeface_choice_publishes_the_family_and_its_typeface_unless_regular)
{
    // The last argument decides whether the call publishes: with false the panel only shows the
    // font, with true, as further down, the application object is written too.
    panel->handleFontChange("Lato", "Regular", 12, false);
    EXPECT_EQ(published(), "unset"); // showing is no choice
    const struct {
        const char *typeface;
        const char *name;
    } cases[] = {{"Bold", "Lato Bold"}, {"Regular", "Lato"}, {"Italic", "Lato Italic"}};
    // Each case differs from the typeface selected before it, Regular at first, so every
    // selectRow() is a real change for the list to report.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typeface);
        const int row = panel->typefaces().indexOf(c.typeface);
        // indexOf() gives -1 for a typeface the family lacks; stopping here keeps that from being
        // used as a row.
        ASSERT_GE(row, 0);
        panel->typefaceListBox().selectRow(row);
        EXPECT_EQ(published(), c.name);
        // The size started at -1, so 12 shows that a typeface choice publishes the size shown
        // along with the name.
        EXPECT_EQ(app->fontsize, 12.0);
    }
    // An empty typeface leaves the family and one blank.
    panel->handleFontChange("Lato", "", 12, true);
    EXPECT_EQ(published(), "Lato ");
    // A family chosen in the list keeps the typeface.
    panel->handleFontChange("Lato", "Bold", 12, false);
    const int dejavu = panel->families().indexOf("DejaVu Sans");
    ASSERT_GE(dejavu, 0);
    panel->familyListBox().selectRow(dejavu);
    EXPECT_EQ(published(), "DejaVu Sans Bold");
}

TEST_F(font_panel_test, sizes_show_one_decimal_without_a_trailing_zero_and_none_is_not_published)
{
    panel->handleFontChange("Lato", "Regular", 10, false);
    // The rows run in order on one panel. 9.25 is shown as "9.2" but published in full; "abc" and
    // "-3" blank the text and publish nothing, so the 9.25 of the row before them must still
    // stand.
    const struct {
        const char *typed;
        const char *shown;
        double published;
    } cases[] = {{"12.5", "12.5", 12.5}, {"14", "14", 14}, {"9.25", "9.2", 9.25}, {"abc", "", 9.25}, {"-3", "", 9.25}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        // The synchronous notification runs the panel's handler before setText() returns, so the
        // results can be checked without pumping messages.
        panel->sizeEditor().setText(c.typed, juce::sendNotificationSync);
        EXPECT_EQ(panel->sizeText(), juce::String(c.shown));
        EXPECT_EQ(app->fontsize, c.published);
    }
    // A size from the list.
    panel->sizeListBox().selectRow(3);
    EXPECT_EQ(panel->sizeText(), "12");
    EXPECT_EQ(app->fontsize, 12.0);
    EXPECT_EQ(panel->slider().getValue(), 12.0);
}

TEST_F(font_panel_test, fixed_width_families_and_back_show_plain_names)
{
    // Lato is proportional and must be installed for the test to mean anything: without it, the
    // check that it leaves the list would pass by itself.
    ASSERT_TRUE(panel->families().contains("Lato"));
    panel->setFixedWidthOnly(true);
    EXPECT_TRUE(panel->families().contains("DejaVu Sans Mono"));
    EXPECT_FALSE(panel->families().contains("Lato"));
    panel->setFixedWidthOnly(false);
    ASSERT_TRUE(panel->families().contains("Lato"));
    for (int i = 0; i < panel->families().size(); ++i)
        EXPECT_EQ(panel->shownFamily(i), panel->families()[i]);
}

TEST_F(font_panel_test, typing_selects_by_prefix_and_a_pause_starts_again)
{
    // The clock is static, shared by every FontPanelListBox, and here reads a local variable. It
    // must be set back before the test returns, or later lists would call into a dead stack frame.
    juce::uint32 now = 10000;
    FontPanelListBox::clock = [&] { return now; };
    FontPanelListBox list;
    StringArrayListBoxModel model(list, {"Arial", "Helvetica", "heiti", "Hoefler", "Times"}, juce::Font(12.0f),
                                  StringArrayListBoxModel::NullTranslator);
    // Matching ignores case and runs in list order. Keys 100 ms apart build "h", "he", "hei", and
    // only the last leaves Helvetica for heiti. After 1500 ms "h" starts anew from the row below
    // heiti, giving Hoefler; repeating it wraps round to Helvetica, then heiti. No item starts
    // with "x", so Times stays selected.
    const struct {
        juce::uint32 after_ms;
        char key;
        const char *selected;
    } steps[] = {
        {0, 'h', "Helvetica"}, {100, 'e', "Helvetica"}, {100, 'i', "heiti"},
        // A pause: a new search; a repeated letter steps through.
        {1500, 'h', "Hoefler"}, {100, 'h', "Helvetica"}, {100, 'h', "heiti"},
        {1500, 't', "Times"},   {1500, 'x', "Times"},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(std::string(1, s.key));
        now += s.after_ms;
        // The key counts as handled even when nothing matches, as with "x".
        EXPECT_TRUE(list.keyPressed(juce::KeyPress(s.key, 0, static_cast<juce::juce_wchar>(s.key))));
        EXPECT_EQ(model.getItems()[list.getSelectedRow()], s.selected);
    }
    FontPanelListBox::clock = [] { return juce::Time::getMillisecondCounter(); };
    // With no rows there is nothing closest, and the search answers -1 instead of a row.
    FontPanelListBox empty;
    StringArrayListBoxModel none(empty, {}, juce::Font(12.0f), StringArrayListBoxModel::NullTranslator);
    EXPECT_EQ(none.findNextRowClosestToString("a"), -1);
}

TEST_F(font_panel_test, the_slider_keys_step_by_one_within_its_range)
{
    // 1 is the bottom of the slider's range, so the down key has nowhere to go: it is reported as
    // not handled and the value stays.
    panel->handleFontChange("Lato", "Regular", 1, false);
    FontPanelSlider &s = panel->slider();
    EXPECT_FALSE(s.keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_EQ(s.getValue(), 1.0);
    EXPECT_TRUE(s.keyPressed(juce::KeyPress(juce::KeyPress::upKey)));
    // The change reaches the panel later, and is then published.
    ASSERT_TRUE(zov_test::pump_until([&] { return app->fontsize == 2.0; }));
    EXPECT_EQ(panel->sizeText(), "2");
    // Keys other than the slider's own are left for someone else to handle.
    EXPECT_FALSE(s.keyPressed(juce::KeyPress('a', 0, 'a')));
}

TEST_F(font_panel_test, the_panel_draws_as_its_golden)
{
    panel->handleFontChange("Lato", "Bold", 12, false);
    // Lays the children out at the current size before the picture is taken; the snapshot's scale
    // of 1 keeps one image pixel to each unit of the bounds.
    panel->resized();
    juce::Image image = panel->createComponentSnapshot(panel->getLocalBounds(), true, 1.0f);
    zov_test::expect_matches_golden(image, zov_test::source_folder("tests/ui/fontpanel/golden"), "font_panel");
}

} // namespace
