/*
 * Drives a message bar inside a desktop window and checks three things: when it has something to
 * show, which press and release closes it, and which addresses its link hands on. The fixture
 * gives each test a fresh bar with a recording listener, while the preferences dictionary is
 * shared by the suite, so a test stores its key's value before relying on it. Clicks triggered on
 * buttons are delivered only when the message loop runs.
 */
#include "app/ui/message_bar.h"

#include "app/prefs/simple_prefs.h"
#include "support/log_files.h"
#include "support/temp_home.h"
#include "tests/app/toolkit/toolkit_fixture.h"

#include "zov/dictionary.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>

namespace {

// Keeps the callbacks as words in the order they came, so one comparison covers which were called,
// how often, and that nothing else was heard.
struct recorder : MessageBarComponentListener {
    std::vector<std::string> calls;
    void messageBarClicked(MessageBarComponent *) override { calls.push_back("clicked"); }
    void messageBarClearButtonClicked(MessageBarComponent *) override { calls.push_back("clear"); }
    void messageBarLinkButtonClicked(MessageBarComponent *, juce::Button *) override { calls.push_back("link"); }
};

class MessageBar : public zov_test::toolkit_test {
protected:
    // The simple preferences live in a HOME of the suite's own.
    static void SetUpTestSuite()
    {
        // The temporary HOME comes before the toolkit and the preferences start, and goes last,
        // after the toolkit has stopped.
        s_home = std::make_unique<zov_test::temp_home>();
        zov_test::toolkit_test::SetUpTestSuite();
        simpleprefs_init();
    }
    static void TearDownTestSuite()
    {
        zov_test::toolkit_test::TearDownTestSuite();
        s_home.reset();
    }
    void SetUp() override
    {
        window.setSize(700, 100);
        bar.setBounds(0, 0, 600, MessageBarComponent::barHeight);
        window.addAndMakeVisible(bar);
        bar.addListener(&heard);
    }
    // Sends one mouse state, not a whole click: a press, a drag and a release are successive calls
    // with `down` true, true, false. The point is in window coordinates, which equal the bar's
    // because the bar sits at 0, 0. Each event gets a later time than the one before.
    void mouse(int x, int y, bool down)
    {
        window.getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse,
                                           juce::Point<float>(static_cast<float>(x), static_cast<float>(y)),
                                           down ? juce::ModifierKeys::leftButtonModifier : juce::ModifierKeys(),
                                           juce::MouseInputSource::defaultPressure,
                                           juce::MouseInputSource::defaultOrientation, ++time);
    }

    // Declared before the bar and so destroyed after it: the bar leaves a parent that still
    // exists.
    zov_test::desktop_window window;
    MessageBarComponent bar;
    recorder heard;
    juce::int64 time = juce::Time::currentTimeMillis();
    static std::unique_ptr<zov_test::temp_home> s_home;
};

std::unique_ptr<zov_test::temp_home> MessageBar::s_home;

TEST_F(MessageBar, has_nothing_to_show_for_an_empty_or_suppressed_message)
{
    t_symbol *key = gensym("i50_bar_key");
    dictionary_appendlong(simpleprefs_dictionary(), key, 0);
    // `nothing` is the answer expected from setMessage, `box` whether the tick box exists
    // afterwards.
    struct row {
        const char *message;
        t_symbol *key;
        long stored;
        bool nothing, box;
    };
    for (const row &r : {row{"", nullptr, 0, true, false}, row{"hello", nullptr, 0, false, false},
                         row{"hello", key, 0, false, true}, row{"hello", key, 1, true, false}}) {
        // Only the last two rows pass the key on: a stored 0 shows the message with its box, a
        // stored 1 suppresses it.
        dictionary_appendlong(simpleprefs_dictionary(), key, r.stored);
        EXPECT_EQ(bar.setMessage("Title", r.message, "", "", r.key, ""), r.nothing) << r.message << r.stored;
        EXPECT_EQ(bar.dontShowAgainBox != nullptr, r.box) << r.message << r.stored;
    }
    // The last row left 1 behind, which would suppress the hint; starting from 0 also proves that
    // the 1 read below came from the tick.
    dictionary_appendlong(simpleprefs_dictionary(), key, 0);
    bar.setMessage("", "hint", "", "", key, "");
    ASSERT_NE(bar.dontShowAgainBox, nullptr);
    EXPECT_EQ(bar.dontShowAgainBox->getButtonText(), "Don't show again");
    bar.dontShowAgainBox->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    t_atom_long stored = 0;
    dictionary_getlong(simpleprefs_dictionary(), key, &stored);
    EXPECT_EQ(stored, 1);

    // On a narrow bar the box gives way to the texts.
    EXPECT_TRUE(bar.dontShowAgainBox->isVisible());
    bar.setSize(160, MessageBarComponent::barHeight);
    EXPECT_FALSE(bar.dontShowAgainBox->isVisible());
}

TEST_F(MessageBar, closes_only_on_a_release_inside_the_square)
{
    bar.setMessage("", "message", "", "", nullptr, "");
    // x is 590, ten pixels in from the right end of the 600 wide bar.
    const int inside = 600 - 10, y = 13;
    struct row {
        std::vector<std::pair<int, bool>> moves; // x, button down
        std::vector<std::string> calls;
    };
    // Where the button is released decides: dragging off to 400 and letting go there is heard as
    // nothing at all, not even a click on the bar, while coming back before the release still
    // closes.
    const row rows[] = {
        {{{inside, true}, {inside, false}}, {"clear"}},
        {{{inside, true}, {400, true}, {400, false}}, {}},
        {{{inside, true}, {400, true}, {inside, true}, {inside, false}}, {"clear"}},
        {{{100, true}, {100, false}}, {"clicked"}},
    };
    for (const row &r : rows) {
        heard.calls.clear();
        for (auto [x, down] : r.moves)
            mouse(x, y, down);
        EXPECT_EQ(heard.calls, r.calls);
        // The rows share one bar, so a pressed state surviving a release outside would leak into
        // the next row.
        EXPECT_FALSE(bar.closePressed);
    }
}

TEST(HyperlinkButton, opens_only_web_addresses)
{
    struct row {
        const char *url;
        bool opens;
    };
    for (const row &r : {row{"http://example.org", true}, row{"HTTPS://example.org/a", true},
                         row{"file:///tmp/x", false}, row{"mailto:someone@example.org", false},
                         row{"x-apple.systempreferences:com.apple.preference.security", false}})
        EXPECT_EQ(ZovHyperlinkButton::opens(juce::URL(r.url)), r.opens) << r.url;
}

TEST_F(MessageBar, a_link_opens_through_the_desktop_opener)
{
    zov_test::temp_folder folder;
    const std::string script = folder / "opener", log = folder / "opened";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << log << "'\n";
    juce::File(script).setExecutePermission(true);
    setenv("ZOV_DESKTOP_OPENER", script.c_str(), 1);

    // Clicks arrive through the message loop.
    bar.setMessage("", "see", "mail", "mailto:a@example.org", nullptr, "");
    bar.linkButton->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    bar.setMessage("", "see", "site", "https://example.org/page", nullptr, "");
    bar.linkButton->triggerClick();
    // The opener may finish after the click was handled; the newline is the last thing it prints,
    // so finding one means the address is whole.
    zov_test::pump_until([&] { return juce::File(log).loadFileAsString().contains("\n"); });
    unsetenv("ZOV_DESKTOP_OPENER");
    // The mail link was clicked first, so its address would stand in the log had it been opened;
    // the listener hears both clicks regardless.
    EXPECT_EQ(juce::File(log).loadFileAsString(), "https://example.org/page\n");
    EXPECT_EQ(heard.calls, (std::vector<std::string>{"link", "link"}));
}

}
