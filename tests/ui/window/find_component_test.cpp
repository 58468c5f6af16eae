// The find bar: where its field, buttons and labels go at each width, what
// it tells its master for each action, and pictures of it.
#include "ui/window/find_component.h"

#include "core/object/messages/dispatch.h"
#include "support/interface_colours.h"
#include "support/x_errors.h"
#include "tests/graphics/draw/golden_compare.h"
#include "tests/ui/window/program_look.h"
#include "tests/ui/ui_services_fixture.h"
#include "zov/class.h"
#include "zov/jcolor.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

struct master {
    t_object ob;
};

// The handlers write to these globals instead of to the object, so a test reads them without
// looking at the receiver. Only hear_at adds to s_where, so the two lists share indexes only while
// nothing but result presses is heard.
std::vector<std::string> s_heard;
std::vector<juce::Point<double>> s_where;

// A handler is called without the name of its message, so the name is built in as a template
// argument, giving one distinct function per message.
template <const char *Name>
void hear(master *)
{
    s_heard.push_back(Name);
}

template <const char *Name>
void hear_at(master *, double x, double y)
{
    s_heard.push_back(Name);
    s_where.push_back({x, y});
}

// Named arrays with static storage, because a string literal can't be a template argument.
constexpr char k_text[] = "findtextchanged", k_return[] = "findreturnkeypressed", k_done[] = "finddoneclicked",
               k_selectall[] = "findselectallclicked", k_next[] = "findnextclicked", k_prev[] = "findprevclicked",
               k_results1[] = "findresults1clicked", k_results2[] = "findresults2clicked";

t_class *s_master_class = nullptr, *s_mute_class = nullptr;

class find_component_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::ui_services_init();
        zov_test::ignore_x_errors();
        jcolor_initclass();
        zov_test::load_shipped_interface_colours();
        zov_test::use_program_look();
        // The calls above run on each suite setup because TearDownTestSuite drops the look again;
        // only the registration below must happen once.
        if (s_master_class)
            return;
        s_master_class = class_new("findtestmaster", nullptr, nullptr, sizeof(master), nullptr, 0);
        // The cast brings handlers with and without coordinates to one type, so that a single
        // table can hold them.
        const std::pair<method, const char *> heard[] = {
            {fn_cast<method>(hear<k_text>), k_text},
            {fn_cast<method>(hear<k_return>), k_return},
            {fn_cast<method>(hear<k_done>), k_done},
            {fn_cast<method>(hear<k_selectall>), k_selectall},
            {fn_cast<method>(hear<k_next>), k_next},
            {fn_cast<method>(hear<k_prev>), k_prev},
            {fn_cast<method>(hear_at<k_results1>), k_results1},
            {fn_cast<method>(hear_at<k_results2>), k_results2},
        };
        for (const auto &[fn, name] : heard)
            class_addmethod(s_master_class, fn, name, ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), s_master_class);
        // A master that answers none of the label messages.
        s_mute_class = class_new("findtestmutemaster", nullptr, nullptr, sizeof(master), nullptr, 0);
        // It does answer the done message, so it is a working master that merely lacks the methods
        // a press on a label looks for.
        class_addmethod(s_mute_class, fn_cast<method>(hear<k_done>), k_done, ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), s_mute_class);
    }
    static void TearDownTestSuite() { zov_test::drop_program_look(); }

    void SetUp() override
    {
        // The lists are global and would otherwise carry messages over from the test before.
        s_heard.clear();
        s_where.clear();
        receiver = static_cast<t_object *>(object_alloc(s_master_class));
        ASSERT_NE(receiver, nullptr);
    }
    void TearDown() override { object_free(receiver); }

    // The buttons' widths and the done button's: what the field shares the bar with.
    static int buttons_width(const FindComponent &bar)
    {
        // The three widths are measured rather than written down; the 13 is the fixed width of the
        // done button.
        return bar.getSelectAllButton().getWidth() + bar.getNextButton().getWidth() +
               bar.getPrevButton().getWidth() + 13;
    }

    t_object *receiver = nullptr;
};

TEST_F(find_component_test, the_field_takes_a_third_of_what_the_buttons_leave_within_100_and_250)
{
    struct {
        // Here rest is the bar's width minus buttons_width, and field the width expected. The
        // values fit (rest - 40) / 3, rounded down and held within 100 and 250: 789 gives 749 / 3
        // = 249, 790 gives exactly 250, 793 would give 251 but is capped, 340 gives exactly 100,
        // and 100 would give 20 but is raised to 100.
        int rest, field;
    } cases[] = {{2000, 250}, {793, 250}, {792, 250}, {791, 250}, {790, 250}, {789, 249},
                 {400, 120}, {340, 100}, {100, 100}, {0, 100}};
    FindComponent bar(true);
    bar.setSize(1000, FindComponent::barHeight);
    // Measured once, with select-all shown, and reused when it is hidden. The same field widths
    // are expected both times, so a hidden select-all must still count in the layout.
    const int buttons = buttons_width(bar);
    // More than 13 means that the text buttons have a width at all; otherwise rest would not be
    // what they leave.
    ASSERT_GT(buttons, 13);
    for (bool selectAll : {true, false}) {
        bar.setSelectAllVisible(selectAll);
        for (const auto &c : cases) {
            bar.setSize(buttons + c.rest, FindComponent::barHeight);
            EXPECT_EQ(bar.getSearchField().getBounds(), juce::Rectangle<int>(5, 3, c.field, 20))
                << "rest " << c.rest << " select all " << selectAll;
        }
    }
}

TEST_F(find_component_test, buttons_follow_the_field_and_the_labels_end_at_the_done_button)
{
    for (bool selectAll : {true, false}) {
        FindComponent bar(selectAll);
        bar.setFindResult1Text("3 matches");
        bar.setFindResult2Text("(1 in a subpatcher)");
        bar.setSize(900, FindComponent::barHeight);
        const int field = bar.getSearchField().getWidth();
        const int sa = bar.getSelectAllButton().getWidth(), prev = bar.getPrevButton().getWidth();
        EXPECT_EQ(bar.getSelectAllButton().getParentComponent() == &bar, selectAll);
        // A hidden select-all leaves its gap.
        EXPECT_EQ(bar.getSelectAllButton().getPosition(), juce::Point<int>(field + 10, 3));
        // Each step adds a gap of 5: the field starts at 5, so select-all is at field + 10, prev
        // at field + sa + 15 and next at field + sa + prev + 20. Prev stands before next.
        EXPECT_EQ(bar.getPrevButton().getPosition(), juce::Point<int>(field + sa + 15, 3)) << selectAll;
        EXPECT_EQ(bar.getNextButton().getPosition(), juce::Point<int>(field + sa + prev + 20, 3)) << selectAll;
        EXPECT_EQ(bar.getNextButton().getHeight(), 20);
        // 18 is the button's 13 plus a margin of 5, so in a bar of 900 it spans 882 to 895.
        EXPECT_EQ(bar.getDoneButton().getBounds(), juce::Rectangle<int>(900 - 18, 7, 13, 13));
        const juce::Rectangle<int> r1 = bar.getResult1Label().getBounds(), r2 = bar.getResult2Label().getBounds();
        // The labels are placed from the right: the second ends at 895 and the first ends where
        // the second begins, so a longer second text moves the first one left.
        EXPECT_EQ(r2.getRight(), 900 - 5);
        EXPECT_EQ(r1.getRight(), r2.getX());
        EXPECT_EQ(r1.getY(), 2);
        EXPECT_EQ(r2.getHeight(), 20);
        // 26 is the width of an empty label, so anything above it comes from the text.
        EXPECT_GT(r1.getWidth(), 26);
        // The underlined text is the longer one.
        EXPECT_GT(r2.getWidth(), r1.getWidth());
    }
}

TEST_F(find_component_test, empty_results_are_as_wide_as_their_height_and_six)
{
    FindComponent bar(true);
    bar.setSize(600, FindComponent::barHeight);
    // The label's height of 20 plus 6.
    EXPECT_EQ(bar.getResult1Label().getWidth(), 26);
    EXPECT_EQ(bar.getResult2Label().getWidth(), 26);
    bar.setFindResult1Text("12 matches");
    const int wide = bar.getResult1Label().getWidth();
    EXPECT_GT(wide, 26);
    // No setSize comes between the text changes, so setting a text must itself lay the labels out
    // again, both to grow and to shrink.
    bar.setFindResult1Text("");
    EXPECT_EQ(bar.getResult1Label().getWidth(), 26);
    EXPECT_EQ(bar.getResult2Label().getRight(), 595);
}

TEST_F(find_component_test, select_all_comes_and_goes_as_a_child)
{
    FindComponent bar(false);
    EXPECT_FALSE(bar.isSelectAllVisible());
    EXPECT_EQ(bar.getSelectAllButton().getParentComponent(), nullptr);
    bar.setSelectAllVisible(true);
    EXPECT_EQ(bar.getSelectAllButton().getParentComponent(), &bar);
    EXPECT_TRUE(bar.getSelectAllButton().isVisible());
    // Showing it twice must not add it twice. The 7 children are the field, three text buttons,
    // the done button and two labels; hiding select-all leaves 6.
    bar.setSelectAllVisible(true);
    EXPECT_EQ(bar.getNumChildComponents(), 7);
    bar.setSelectAllVisible(false);
    EXPECT_EQ(bar.getSelectAllButton().getParentComponent(), nullptr);
    EXPECT_EQ(bar.getNumChildComponents(), 6);
}

TEST_F(find_component_test, enablement_reaches_the_three_buttons_only)
{
    FindComponent bar(true);
    // Off comes first, then on, so the buttons are also shown to recover from being disabled.
    for (bool on : {false, true}) {
        bar.setFindEnablement(on);
        EXPECT_EQ(bar.getSelectAllButton().isEnabled(), on);
        EXPECT_EQ(bar.getNextButton().isEnabled(), on);
        EXPECT_EQ(bar.getPrevButton().isEnabled(), on);
        EXPECT_EQ(bar.getFindEnablement(), on);
        EXPECT_TRUE(bar.getSearchField().isEnabled());
        EXPECT_TRUE(bar.getDoneButton().isEnabled());
    }
}

TEST_F(find_component_test, text_flags_and_results_are_kept_without_notice)
{
    FindComponent bar(true);
    // With a master that answers the text message, an unwanted notice would show up in s_heard.
    bar.setFindMaster(receiver);
    EXPECT_EQ(bar.getFindFlags(), 0xffffUL);
    bar.setFindFlags(5);
    EXPECT_EQ(bar.getFindFlags(), 5UL);
    bar.setFindText("metro");
    bar.setFindResult1Text("2 matches");
    // A notice might arrive only through the message loop, so the loop runs for a while before
    // silence is checked.
    zov_test::pump_for(50);
    EXPECT_EQ(bar.getFindText().toStdString(), "metro");
    EXPECT_EQ(bar.getFindResult1Text().toStdString(), "2 matches");
    EXPECT_TRUE(s_heard.empty());
}

TEST_F(find_component_test, each_action_tells_the_master_its_message)
{
    struct {
        const char *action;
        std::function<void(FindComponent &)> act;
        const char *message;
    } cases[] = {
        {"typing", [](FindComponent &b) { b.getSearchField().getEditor().insertTextAtCaret("m"); }, k_text},
        {"return", [](FindComponent &b) { b.getSearchField().getEditor().keyPressed(juce::KeyPress(juce::KeyPress::returnKey)); }, k_return},
        {"escape", [](FindComponent &b) { b.getSearchField().getEditor().keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)); }, k_done},
        {"done", [](FindComponent &b) { b.getDoneButton().triggerClick(); }, k_done},
        {"select all", [](FindComponent &b) { b.getSelectAllButton().triggerClick(); }, k_selectall},
        {"next", [](FindComponent &b) { b.getNextButton().triggerClick(); }, k_next},
        {"prev", [](FindComponent &b) { b.getPrevButton().triggerClick(); }, k_prev},
    };
    for (const auto &c : cases) {
        for (bool withMaster : {true, false}) {
            s_heard.clear();
            FindComponent bar(true);
            // A disabled JUCE button ignores a triggered click, so the three buttons must be
            // enabled for their cases to act.
            bar.setFindEnablement(true);
            bar.setSize(800, FindComponent::barHeight);
            if (withMaster)
                bar.setFindMaster(receiver);
            c.act(bar);
            if (withMaster) {
                // triggerClick only posts the click, so the message loop has to run before the
                // master can hear of it.
                ASSERT_TRUE(zov_test::pump_until([&] { return !s_heard.empty(); })) << c.action;
                // Runs on a little after the first message, so that a second one would arrive and
                // make the comparison with a single entry fail.
                zov_test::pump_for(20);
                EXPECT_EQ(s_heard, std::vector<std::string>{c.message}) << c.action;
            } else {
                // With no master there is no event to wait for, so the silence is checked after a
                // fixed time.
                zov_test::pump_for(30);
                EXPECT_TRUE(s_heard.empty()) << c.action;
            }
        }
    }
}

TEST_F(find_component_test, a_press_on_a_result_hands_the_master_the_labels_bottom_left_on_screen)
{
    FindComponent bar(true);
    // Away from the origin, so that screen coordinates can't be mistaken for the bar's own.
    bar.setTopLeftPosition(100, 40);
    bar.setSize(800, FindComponent::barHeight);
    bar.setFindResult1Text("3 matches");
    bar.setFindResult2Text("(2 subpatchers have matches)");
    bar.setFindMaster(receiver);
    juce::MouseInputSource source = juce::Desktop::getInstance().getMainMouseSource();
    auto press = [&](FindComponentLabel &label) {
        // The event's position is the label's top left corner, so passing on the place of the
        // click would give the wrong y; the label's bottom is expected.
        const juce::MouseEvent e(source, {}, {}, juce::MouseInputSource::defaultPressure,
                                 juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &label, &label, juce::Time::getCurrentTime(),
                                 {}, juce::Time::getCurrentTime(), 1, false);
        label.mouseDown(e);
    };
    press(bar.getResult1Label());
    press(bar.getResult2Label());
    // The handler is called directly, so nothing needs pumping. This must be an ASSERT, because
    // s_where is indexed below and would be too short if a press went unheard.
    ASSERT_EQ(s_heard, (std::vector<std::string>{k_results1, k_results2}));
    const juce::Rectangle<int> r1 = bar.getResult1Label().getScreenBounds(), r2 = bar.getResult2Label().getScreenBounds();
    EXPECT_EQ(s_where[0], juce::Point<double>(r1.getX(), r1.getBottom()));
    EXPECT_EQ(s_where[1], juce::Point<double>(r2.getX(), r2.getBottom()));
    // The same point worked out by hand: the label's right edge is at 100 + 800 - 5 = 895 on
    // screen, less its width, and its bottom is at 40 plus its top of 2 and height of 20, which is
    // 62.
    EXPECT_EQ(s_where[1], juce::Point<double>(100 + 800 - 5 - r2.getWidth(), 40 + 22));

    // A master without the methods, and none at all, hear nothing.
    t_object *mute = static_cast<t_object *>(object_alloc(s_mute_class));
    ASSERT_NE(mute, nullptr);
    s_heard.clear();
    bar.setFindMaster(mute);
    press(bar.getResult1Label());
    // This also detaches the mute master, so the bar no longer points to it when it is freed
    // below.
    bar.setFindMaster(nullptr);
    press(bar.getResult2Label());
    EXPECT_TRUE(s_heard.empty());
    object_free(mute);
}

TEST_F(find_component_test, pictures_of_the_bar_with_and_without_select_all)
{
    for (bool selectAll : {true, false}) {
        FindComponent bar(selectAll);
        bar.setSize(640, FindComponent::barHeight);
        bar.setFindText("metro");
        bar.setFindResult1Text("3 matches");
        bar.setFindResult2Text("(1 in a subpatcher)");
        bar.setFindEnablement(true);
        zov_test::pump_for(20);
        // Starts cleared to transparent, so any pixel the bar leaves unpainted is the same in each
        // run.
        juce::Image picture(juce::Image::ARGB, 640, FindComponent::barHeight, true);
        {
            // The inner block ends the graphics context before the picture is read, so that all
            // drawing has reached the image.
            juce::Graphics g(picture);
            // Paints the bar and its children straight into the image, with no window needed.
            bar.paintEntireComponent(g, false);
        }
        zov_test::expect_matches_golden(picture, zov_test::source_folder("tests/ui/window/golden"),
                                        selectAll ? "find_bar_with_select_all" : "find_bar_without_select_all");
    }
}

}
