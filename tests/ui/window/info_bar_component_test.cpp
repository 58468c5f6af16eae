// The info bar: how a clue's title is split, when the bubble shows and how
// long it lingers, how the mouse holds or dismisses it, how a long text is
// cut, and what the bubble looks like.
#include "tests/graphics/draw/golden_compare.h"
#include "tests/ui/toolbar/toolbar_item_fixture.h"
#include "tests/ui/window/program_look.h"
#include "ui/window/patcher_frame_component.h"

#include "app/object/zov_object.h"
#include "app/prefs/preferences.h"
#include "database/docs/tabmenu.h"
#include "zov/jcolor.h"
#include "zov/jpopupmenu.h"
#include "zov/symbol.h"
#include "zov/systemfont.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The object menu as the popup layer was asked to show it, and the item
// the user chooses there.
std::vector<std::string> g_menu;
// The number the popup below returns, read as the id of the chosen item. With 0 nothing was chosen
// and no result call follows. The test that changes it sets it back to 0, because the other test
// that clicks the title expects a menu left without a choice.
int g_choice = 0;

// Builds an event whose position is in the component's own coordinates. The y of 5 is fixed
// because the tests vary only how far along the bubble the mouse is. The modifiers are empty, so
// no button is reported as held, even when the event goes to mouseDown.
juce::MouseEvent mouse_at(juce::Component &c, float x)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {x, 5.0f}, {}, 0.0f, 0.0f, 0.0f,
                            0.0f, 0.0f, &c, &c, juce::Time(), {x, 5.0f}, juce::Time(), 1, false);
}

// The toolbars and the look are set up once for the suite, while each test gets a new frame and so
// a bar that has joined nothing yet. The clue mode lives in the preferences and outlasts a frame,
// which is why it is set to 1 on both sides of a test.
class info_bar : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::toolbar_suite_init();
        zov_test::use_program_look();
        // The preferences need the object system. It is created only when no instance exists, so a
        // suite that ran earlier in the same program may have made it already.
        if (!zov_instance())
            m_obj_init(); // the preferences
        // The top toolbar holds the two entries the bubble sits between.
        zov_test::command_item("edit", "Edit", nullptr);
        zov_test::command_item("transport", "Transport", nullptr);
        // An empty toolbar for the positions of the group that should hold nothing. The frame from
        // SetUp is opened under this name rather than the group's, so it has no edit or transport
        // entry. Only the test that opens "infotestgroup" gets them.
        zov_test::toolbar_definition("infotestnone", {});
        zov_test::toolbar_definition("infotesttop", {"edit", "transport"});
        jtoolbargroup_new(gensym("infotestgroup"), gensym("infotestnone"), gensym("infotesttop"),
                          gensym("infotestnone"), gensym("infotestnone"));
    }
    static void TearDownTestSuite() { zov_test::drop_program_look(); }
    void SetUp() override
    {
        window = std::make_unique<zov_test::toolbar_frame>("infotestnone");
        frame = window->frame.get();
        frame->setBounds(0, 0, 600, 400);
        setMode(1);
    }
    void TearDown() override
    {
        // Some tests leave the mode at 0 or 2. Without this the next suite to show a clue in the
        // same program would inherit that.
        setMode(1);
        window.reset();
    }
    static void setMode(long mode)
    {
        // Without the preferences class the call does nothing, so the tests that need no
        // particular mode still run. The test of the modes asserts first that the class exists.
        if (preferences_class())
            preferences_setlong("toolbarcluemode", mode);
    }
    PatcherFrameInfoComponent &bar() { return *frame->getInfoBar(); }
    // Both conditions are needed: the bar exists before it has a parent, and after a clear it is
    // hidden without this helper asking whether it left the frame.
    bool shown() { return bar().isVisible() && bar().getParentComponent() == frame; }

    std::unique_ptr<zov_test::toolbar_frame> window;
    // Borrowed from window, so it is valid only between SetUp and TearDown.
    PatcherFrameComponent *frame = nullptr;
};

// The cut is made at the first colon followed by a space, and what follows replaces the
// description passed in. "a: b: c" gives "a" and "b: c", since the later colon is not looked at.
// "time:stamp" has no such pair, so the title stays whole and the passed description "x" is kept.
TEST_F(info_bar, a_colon_and_space_in_the_title_split_it_from_the_description)
{
    struct split_case {
        const char *title, *description, *shownTitle, *shownDescription;
    };
    const split_case cases[] = {
        {"metro: Output bangs", "ignored", "metro", "Output bangs"},
        {"metro", "Output bangs", "metro", "Output bangs"},
        {"a: b: c", "", "a", "b: c"},
        {"time:stamp", "x", "time:stamp", "x"}, // no space after the colon
        {": only text", "ignored", "", "only text"},
    };
    for (const split_case &c : cases) {
        bar().activate(1, 0, c.title, c.description);
        EXPECT_EQ(bar().getTitle(), juce::String(c.shownTitle)) << c.title;
        EXPECT_EQ(bar().getDescription(), juce::String(c.shownDescription)) << c.title;
    }
}

TEST_F(info_bar, it_joins_the_frame_on_the_first_clue_and_leaves_when_cleared)
{
    EXPECT_EQ(bar().getParentComponent(), nullptr);
    bar().activate(1, 0, "metro", "Output bangs");
    EXPECT_TRUE(shown());
    EXPECT_TRUE(bar().isInToolbar());
    EXPECT_GT(bar().getTitleWidth(), 0);
    EXPECT_GT(bar().getDescriptionWidth(), 0);
    // The second argument asks for the bubble to go at once. With false, as in the tests of the
    // wait, it stays visible until the timer fires.
    bar().clear(1, true);
    EXPECT_FALSE(bar().isVisible());
    bar().activate(1, 0, "metro", "Output bangs"); // and comes back
    EXPECT_TRUE(shown());
}

// The wait is chosen by the kind given to clear: 3000 ms for 2 and 8, and 1500 ms for the other
// kinds tried here. Activating starts no timer, so a clue stays up for as long as it is current.
TEST_F(info_bar, kinds_two_and_eight_linger_twice_as_long)
{
    struct linger_case {
        long kind;
        int ms;
    };
    for (const linger_case &c : {linger_case{2, 3000}, {8, 3000}, {1, 1500}, {0, 1500}, {5, 1500}, {7, 1500}}) {
        bar().activate(c.kind, 0, "metro", "Output bangs");
        EXPECT_FALSE(bar().isTimerRunning()) << c.kind;
        bar().clear(c.kind, false);
        EXPECT_EQ(bar().getTimerInterval(), c.ms) << c.kind;
        EXPECT_TRUE(bar().isVisible()) << c.kind; // until the timer fires
        // Called by hand, so the test neither sleeps nor depends on a running message loop. The
        // callback must also stop the timer, or it would go on firing at a hidden bubble.
        bar().timerCallback();
        EXPECT_FALSE(bar().isVisible()) << c.kind;
        EXPECT_FALSE(bar().isTimerRunning()) << c.kind;
    }
}

TEST_F(info_bar, the_mouse_over_the_bubble_holds_it_and_leaving_restarts_the_wait)
{
    bar().activate(2, 0, "metro", "Output bangs");
    bar().setBounds(0, 0, 400, 30);
    // Starts the wait, so that the mouse entering has a running timer to stop.
    bar().clear(2, false);
    bar().mouseEnter(mouse_at(bar(), 10.0f));
    EXPECT_FALSE(bar().isTimerRunning());
    EXPECT_TRUE(bar().isTitleHovered());
    // The description begins within 20 pixels after the title's width, so this point is off the
    // title but still inside the 400 pixel bubble.
    bar().mouseMove(mouse_at(bar(), static_cast<float>(bar().getTitleWidth() + 20)));
    EXPECT_FALSE(bar().isTitleHovered());
    bar().mouseExit(mouse_at(bar(), 500.0f));
    // Kind 2 waits 3000 ms after a clear, but leaving with the mouse starts the short wait
    // whatever the kind.
    EXPECT_EQ(bar().getTimerInterval(), 1500);
    EXPECT_TRUE(bar().isVisible());
}

// Mode 0 shows no bubble. Mode 2 shows it but hides it as soon as the mouse enters, where mode 1
// would hold it, as the test of the mouse above relies on.
TEST_F(info_bar, the_clue_mode_decides_whether_the_bubble_shows_and_stays_under_the_mouse)
{
    ASSERT_NE(preferences_class(), nullptr);
    setMode(0);
    bar().activate(1, 0, "metro", "Output bangs");
    EXPECT_FALSE(shown());
    setMode(2);
    bar().activate(1, 0, "metro", "Output bangs");
    EXPECT_TRUE(shown());
    bar().mouseEnter(mouse_at(bar(), 10.0f));
    EXPECT_FALSE(bar().isVisible());
}

TEST_F(info_bar, clicking_the_title_opens_and_closes_its_menu_and_the_clue_goes)
{
    bar().activate(1, 0, "metro", "Output bangs");
    bar().setBounds(0, 0, 400, 30);
    bar().mouseDown(mouse_at(bar(), static_cast<float>(bar().getTitleWidth() + 20))); // on the description
    EXPECT_TRUE(bar().isVisible());
    // The popup answered below returns immediately, so the menu has opened and closed again by the
    // time mouseDown returns. That is why the menu is already reported as closed on the next line.
    bar().mouseDown(mouse_at(bar(), 10.0f));
    EXPECT_FALSE(bar().isMenuOpen());
    EXPECT_FALSE(bar().isVisible());
}

TEST_F(info_bar, the_title_menu_names_the_object_with_help_and_reference)
{
    bar().activate(1, 0, "metro", "Output bangs");
    bar().setBounds(0, 0, 400, 30);
    // The first click hides the bubble, and the second is delivered straight to the component
    // without a new activation. The title must therefore survive the hiding for the header to read
    // "metro" both times.
    for (int choice : {0, 2}) {
        g_menu.clear();
        g_choice = choice;
        bar().mouseDown(mouse_at(bar(), 10.0f));
        const std::vector<std::string> shown{"header metro", "item 1 Help", "item 2 Reference", "above -1"};
        std::vector<std::string> expected = shown;
        if (choice)
            expected.push_back("result 2 metro help metro ref metro");
        EXPECT_EQ(g_menu, expected) << choice;
    }
    g_choice = 0;
}

// The bubble is anchored on its right edge and grows leftwards up to 15 pixels from the edit
// entry. If edit ended at 40 and transport began at 240, a bubble needing 120 pixels would start
// at 120, and one needing 400 would be held at 55.
TEST_F(info_bar, the_bubble_ends_at_the_transport_entry_and_starts_past_the_edit_entry)
{
    zov_test::toolbar_frame editor("infotestgroup");
    PatcherFrameComponent &f = *editor.frame;
    f.setBounds(0, 0, 700, 400);
    juce::Component *edit = f.getToolbarItemForCommand(gensym("edit"));
    juce::Component *transport = f.getToolbarItemForCommand(gensym("transport"));
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(transport, nullptr);
    // The entries of the test's toolbar stand side by side: room for a few pixels.
    transport->setTopLeftPosition(edit->getRight() + 200, transport->getY());
    // The entries sit inside a toolbar while the bubble is a child of the frame, so their bounds
    // are converted to the frame's coordinates before they are compared.
    const juce::Rectangle<int> e = f.getLocalArea(edit, edit->getLocalBounds());
    const juce::Rectangle<int> t = f.getLocalArea(transport, transport->getLocalBounds());
    PatcherFrameInfoComponent &info = *f.getInfoBar();
    for (const char *text : {"go", "a clue far too long to fit between the two entries of the toolbar"}) {
        info.activate(1, 0, "metro", text);
        const int needed = info.getTitleWidth() + info.getDescriptionWidth() + 33;
        EXPECT_EQ(info.getParentComponent(), &f) << text;
        EXPECT_EQ(info.getRight(), t.getX()) << text;
        EXPECT_EQ(info.getX(), std::max(e.getRight() + 15, t.getX() - needed)) << text;
        EXPECT_EQ(info.getY(), t.getY()) << text;
        EXPECT_EQ(info.getHeight(), t.getHeight()) << text;
    }
    // The loop's maximum would also accept a long text that happened to fit. This line proves that
    // the limit was reached, and relies on the long text being the last one activated.
    EXPECT_EQ(info.getX(), e.getRight() + 15); // the long one
}

// With nothing to align to, layout must leave the bounds alone. The other tests depend on this
// when they call setBounds on the bar themselves.
TEST_F(info_bar, without_the_edit_and_transport_entries_the_bubble_keeps_its_place)
{
    bar().activate(1, 0, "metro", "Output bangs");
    bar().setBounds(10, 20, 300, 30);
    bar().layout();
    EXPECT_EQ(bar().getBounds(), juce::Rectangle<int>(10, 20, 300, 30));
}

TEST_F(info_bar, a_description_too_long_for_two_lines_ends_with_an_ellipsis)
{
    // Six copies make 258 characters, far more than two lines of a 300 pixel bubble can hold.
    const juce::String longText = juce::String::repeatedString("counts the bangs that reach its left inlet ", 6);
    bar().activate(1, 0, "counter", longText);
    bar().setBounds(0, 0, 300, 40);
    const juce::AttributedString drawn = bar().getDrawnText();
    EXPECT_TRUE(drawn.getText().endsWith(juce::String::fromUTF8("\xe2\x80\xa6")));
    EXPECT_LT(drawn.getText().length(), longText.length());
    juce::TextLayout layout;
    // Lays the cut text out again at the bubble's width less 30 pixels. Exactly two lines means
    // the cut neither spills onto a third line nor gives up the second.
    layout.createLayout(drawn, 270.0f);
    EXPECT_EQ(layout.getNumLines(), 2);
    // A short one stays whole.
    bar().activate(1, 0, "counter", "counts");
    EXPECT_FALSE(bar().getDrawnText().getText().endsWith(juce::String::fromUTF8("\xe2\x80\xa6")));
}

// A colour is changed only when it is too close to the background. Grey 0.9 on 0.97 comes out
// darker and 0.2 on 0.1 brighter, while 0.7 on 0.1 is drawn as themed. Kinds 5, 6 and 7 each read
// a port colour of their own, and kind 1 reads the colour of enabled toolbar text.
TEST_F(info_bar, assistance_descriptions_take_the_port_colour_kept_readable_on_the_background)
{
    struct colour_case {
        long kind;
        const char *port; // the colour's id, null for plain texts
        float background, colour; // grey levels given to the theme
        int change; // -1 darker, 0 as themed, 1 brighter
    };
    const colour_case cases[] = {
        {1, nullptr, 0.97f, 0.2f, 0},
        {5, "patcher_hot_inlet", 0.97f, 0.2f, 0},
        {6, "patcher_cool_inlet", 0.97f, 0.9f, -1}, // too close to a light background
        {7, "patcher_outlet", 0.1f, 0.2f, 1},       // too close to a dark one
        {7, "patcher_outlet", 0.1f, 0.7f, 0},
    };
    auto grey = [](float v) { return t_jrgba{v, v, v, 1.0}; };
    t_symbol *backgroundId = gensym("toolbar_overlay_background");
    t_jrgba backgroundOn, backgroundOff;
    ASSERT_EQ(jcolor_getcolor(backgroundId, &backgroundOn, &backgroundOff), ERR_NONE);
    for (const colour_case &c : cases) {
        t_symbol *id = gensym(c.port ? c.port : "toolbar_enabled_off");
        t_jrgba on, off;
        ASSERT_EQ(jcolor_getcolor(id, &on, &off), ERR_NONE);
        const t_jrgba b = grey(c.background), v = grey(c.colour);
        // The on and off colours get the same value, so the outcome does not depend on which of
        // the two the bar reads.
        jcolor_setcolor(backgroundId, &b, &b);
        jcolor_setcolor(id, &v, &v);
        bar().activate(c.kind, 0, "", "a port");
        bar().setBounds(0, 0, 400, 30);
        const juce::AttributedString text = bar().getDrawnText();
        // With an empty title the description is the only run of text, so attribute 0 is sure to
        // be the one under test.
        ASSERT_EQ(text.getNumAttributes(), 1) << c.kind;
        const juce::Colour drawn = text.getAttribute(0).colour;
        const juce::Colour themed = juce::Colour::fromFloatRGBA(c.colour, c.colour, c.colour, 1.0f);
        const float change = drawn.getPerceivedBrightness() - themed.getPerceivedBrightness();
        // The margin of 0.01 is wider than one step of an 8-bit channel, about 0.004, so rounding
        // alone does not count as a change.
        EXPECT_EQ(change < -0.01f ? -1 : change > 0.01f ? 1 : 0, c.change) << c.kind << " " << c.colour;
        // Restored inside the loop because the next case may use another id. The background is
        // overwritten by every case, so it is put back once at the end.
        jcolor_setcolor(id, &on, &off);
    }
    jcolor_setcolor(backgroundId, &backgroundOn, &backgroundOff);
}

// The hovered title takes the circle fill, white in the default theme: it
// is moved away from a background as light as itself.
TEST_F(info_bar, a_hovered_title_stays_readable_on_the_background)
{
    const struct {
        float background, fill; // grey levels given to the theme
        int change;             // -1 darker, 0 as themed, 1 brighter
    } cases[] = {
        {0.97f, 1.0f, -1},
        {0.97f, 0.2f, 0},
        {0.1f, 0.2f, 1},
        {0.1f, 1.0f, 0},
    };
    auto grey = [](float v) { return t_jrgba{v, v, v, 1.0}; };
    t_symbol *backgroundId = gensym("toolbar_overlay_background"), *fillId = gensym("patcher_circle_fill");
    t_jrgba backgroundOn, backgroundOff, fillOn, fillOff;
    ASSERT_EQ(jcolor_getcolor(backgroundId, &backgroundOn, &backgroundOff), ERR_NONE);
    ASSERT_EQ(jcolor_getcolor(fillId, &fillOn, &fillOff), ERR_NONE);
    bar().activate(1, 0, "metro: Output bangs", "");
    bar().setBounds(0, 0, 400, 30);
    // One entry serves all the cases: the title stays hovered while the theme changes, and the
    // text is built anew from the current colours at each getDrawnText.
    bar().mouseEnter(mouse_at(bar(), 5.0f));
    for (const auto &c : cases) {
        const t_jrgba b = grey(c.background), f = grey(c.fill);
        jcolor_setcolor(backgroundId, &b, &b);
        jcolor_setcolor(fillId, &f, &f);
        const juce::AttributedString text = bar().getDrawnText();
        // The run at index 2 is the one drawn in the fill colour, so there must be at least three.
        ASSERT_GT(text.getNumAttributes(), 2);
        const float change = text.getAttribute(2).colour.getPerceivedBrightness() -
                             juce::Colour::fromFloatRGBA(c.fill, c.fill, c.fill, 1.0f).getPerceivedBrightness();
        EXPECT_EQ(change < -0.01f ? -1 : change > 0.01f ? 1 : 0, c.change) << c.background << " " << c.fill;
    }
    bar().mouseExit(mouse_at(bar(), 500.0f));
    jcolor_setcolor(backgroundId, &backgroundOn, &backgroundOff);
    jcolor_setcolor(fillId, &fillOn, &fillOff);
}

// The face is looked up by the bare name: quoted, it would fall back to another.
TEST_F(info_bar, the_bubble_draws_in_the_interface_font)
{
    const juce::Font bare(juce::String::fromUTF8(systemfontsym()->s_name), 14.0f, juce::Font::plain);
    const juce::String face = bare.getTypefacePtr()->getName();
    // Guards the comparison below: if the bare name itself fell back to another face, the bubble
    // could match it and the test would prove nothing.
    ASSERT_TRUE(face.startsWith("Lato")) << face;
    bar().activate(6, 1, "metro: Output bangs", "");
    const juce::AttributedString text = bar().getDrawnText();
    // The menu caret keeps a face of its own, which has the glyph.
    ASSERT_EQ(text.getText().substring(0, 1), juce::String::fromUTF8("\xe2\x8c\x83"));
    ASSERT_GT(text.getNumAttributes(), 1);
    for (int i = 1; i < text.getNumAttributes(); ++i)
        EXPECT_EQ(text.getAttribute(i).font.getTypefacePtr()->getName(), face) << i;
}

TEST_F(info_bar, the_bubble_picture)
{
    bar().activate(6, 1, "metro: Output bangs at a regular rate", "");
    // The bubble is placed at 10, 7 in a 440 by 40 picture, which leaves a margin of 10 pixels at
    // the sides and 7 above and below. Changing this size means changing the picture and the
    // stored image too.
    bar().setBounds(0, 0, 420, 26);
    juce::Image picture(juce::Image::ARGB, 440, 40, true);
    {
        juce::Graphics g(picture);
        g.fillAll(juce::Colour(0xffebebeb)); // the toolbar behind it
        g.setOrigin(10, 7);
        bar().paintEntireComponent(g, false);
    }
    zov_test::expect_matches_golden(picture, zov_test::source_folder("tests/ui/window/golden"), "info_bubble");
}

} // namespace

// The popup layer's calls, answered here: no menu opens.
extern "C" void jpopupmenu_addheader(t_jpopupmenu *, const char *text)
{
    g_menu.push_back(std::string("header ") + (text ? text : ""));
}

extern "C" void jpopupmenu_additem(t_jpopupmenu *, int id, const char *text, t_jrgba *, int, int, struct _jsurface *)
{
    g_menu.push_back("item " + std::to_string(id) + " " + (text ? text : ""));
}

extern "C" int jpopupmenu_popup_aboverect(t_jpopupmenu *, t_rect, int keep)
{
    // Keeps the last argument in the log, where the title menu is expected to pass -1, and returns
    // at once instead of waiting for the user.
    g_menu.push_back("above " + std::to_string(keep));
    return g_choice;
}

extern "C" void tabmenu_result(t_jpopupmenu *, t_symbol *name, t_symbol *help, t_symbol *refpage, long item,
                               struct linklist *)
{
    // The three names are logged separately because the bar passes the object's name for the help
    // and the reference as well.
    g_menu.push_back("result " + std::to_string(item) + " " + name->s_name + " help " + help->s_name + " ref " +
                     refpage->s_name);
}
