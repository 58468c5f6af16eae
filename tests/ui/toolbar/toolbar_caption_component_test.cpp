// Caption bubbles: placed beside the entry away from the toolbar's edge,
// moved (never resized) into the frame, resized to new text keeping the
// edge nearest the entry, and hidden unless the mouse is over them.
#include "tests/ui/ui_services_fixture.h"
#include "ui/toolbar/toolbar_caption_component.h"
#include "zov/systemfont.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Starts the UI services once for the suite and supplies two helpers: one computes the width a
// caption should have, the other builds a caption with fixed colours.
class toolbar_caption_test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::ui_services_init(); }

    // Measures the text at run time, so expected widths follow whatever font the machine supplies.
    // The width is rounded up before 14 is added: 22.3 would give 23 + 14 = 37.
    static int width_of(const char *text)
    {
        const juce::Font font(systemfontname(), 12.0f, juce::Font::bold);
        return static_cast<int>(std::ceil(font.getStringWidthFloat(text))) + 14;
    }

    static std::unique_ptr<ToolbarCaptionComponent> make(ToolbarCaptionContainer *owner, const char *text,
                                                         juce::Rectangle<int> anchor, int orientation,
                                                         juce::Rectangle<int> limit)
    {
        return std::make_unique<ToolbarCaptionComponent>(owner, text, anchor, orientation, limit,
                                                         juce::Colours::black, juce::Colours::white, false);
    }
};

}

TEST_F(toolbar_caption_test, sits_beside_the_entry_away_from_the_edge_and_inside_the_frame)
{
    // The frame's right edge is at 700 and its bottom at 500, so a caption pushed inside ends at x
    // = 700 - w or y = 500 - 26 = 474. Beside an entry 29 high at y = 200, the centred top is 200
    // + 14 - 13 = 201.
    const juce::Rectangle<int> frame(100, 100, 600, 400);
    const int w = width_of("Lock");
    const struct {
        const char *what;
        juce::Rectangle<int> anchor;
        int orientation;
        juce::Rectangle<int> expected;
    } cases[] = {
        {"bottom: above", {300, 460, 29, 34}, 0, {300 + 14 - w / 2, 434, w, 26}},
        {"top: below", {300, 100, 29, 34}, 1, {300 + 14 - w / 2, 134, w, 26}},
        {"left: to the right", {100, 200, 34, 29}, 2, {134, 201, w, 26}},
        {"right: to the left", {666, 200, 34, 29}, 3, {666 - w, 201, w, 26}},
        {"bottom, far left: moved right", {100, 460, 29, 34}, 0, {100, 434, w, 26}},
        {"top, far right: moved left", {690, 100, 29, 34}, 1, {700 - w, 134, w, 26}},
        {"left, at the bottom: moved up", {100, 490, 34, 29}, 2, {134, 474, w, 26}},
    };
    for (const auto &c : cases) {
        auto caption = make(nullptr, "Lock", c.anchor, c.orientation, frame);
        EXPECT_EQ(caption->getBounds(), c.expected) << c.what;
    }
}

TEST_F(toolbar_caption_test, new_text_keeps_the_edge_nearest_the_entry)
{
    // The frame is far larger than either caption and the anchor lies well inside it, so no push
    // back into the frame disturbs the edge being checked.
    const juce::Rectangle<int> frame(0, 0, 1000, 1000);
    const juce::Rectangle<int> anchor(400, 400, 34, 29);
    const int wide = width_of("Presentation Mode");
    const struct {
        int orientation;
        const char *kept;
    } cases[] = {{0, "centre"}, {1, "centre"}, {2, "left"}, {3, "right"}};
    for (const auto &c : cases) {
        auto caption = make(nullptr, "Lock", anchor, c.orientation, frame);
        const auto before = caption->getBounds();
        caption->setText("Presentation Mode");
        const auto after = caption->getBounds();
        EXPECT_EQ(after.getWidth(), wide) << c.orientation;
        EXPECT_EQ(after.getHeight(), 26) << c.orientation;
        EXPECT_EQ(after.getY(), before.getY()) << c.orientation;
        // A caption on the right grows leftwards and one on the left grows rightwards. The centred
        // ones may be off by a pixel, because halving an odd width rounds.
        if (c.orientation == 3)
            EXPECT_EQ(after.getRight(), before.getRight()) << c.kept;
        else if (c.orientation == 2)
            EXPECT_EQ(after.getX(), before.getX()) << c.kept;
        else
            EXPECT_NEAR(after.getCentreX(), before.getCentreX(), 1) << c.kept;
    }
}

TEST_F(toolbar_caption_test, leaving_hides_the_caption_unless_the_mouse_is_on_it)
{
    ToolbarCaptionContainer owner;
    // Positions relative to the caption: inside, 2 pixels off its corner, far.
    const struct {
        juce::Point<float> at;
        bool kept;
    } cases[] = {{{10, 5}, true}, {{-2, -2}, true}, {{-5, 5}, false}, {{200, 200}, false}};
    for (const auto &c : cases) {
        // Built anew for each case, since the one before may have been destroyed by the hide call.
        owner.caption = make(&owner, "Lock", {40, 40, 29, 34}, 0, {0, 0, 400, 400});
        auto *shown = owner.caption.get();
        shown->setTopLeftPosition(50, 20);
        // The caption is passed as the event's component, so the position counts from its own top
        // left corner and negative values lie outside it.
        const juce::MouseEvent e(juce::Desktop::getInstance().getMainMouseSource(), c.at, {}, 0, 0, 0, 0, 0,
                                 shown, shown, juce::Time(), c.at, juce::Time(), 1, false);
        owner.hideCaptionIfMouseNotOver(e);
        // Looks at the owner's pointer and not at shown, which dangles once the caption has been
        // hidden. The cases place the tolerance between 2 and 5 pixels.
        EXPECT_EQ(owner.caption != nullptr, c.kept) << c.at.x << "," << c.at.y;
    }
}
