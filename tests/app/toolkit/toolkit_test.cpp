/*
 * Checks the started toolkit from inside the process: what the start installs, the settings that
 * arrive as messages, and the helpers for caret, log, displays and paths. Kernel and toolkit start
 * once for the suite, so the tests share the default look and feel, the Desktop, the font fallback
 * switch and the symbol bindings. A test that changes one of these puts it back or leaves it in
 * the state a start gives, because the others may run after it in the same process. Messages take
 * the route a client's would, through the object bound to a symbol, and their effect is then read
 * from JUCE's own state.
 */
#include "app/toolkit/toolkit.h"

#include "app/object/zov_object.h"

#include "app/toolkit/caret_component.h"
#include "app/toolkit/displays_listener.h"
#include "app/toolkit/font_folders.h"
#include "app/toolkit/juce_logger.h"
#include "app/toolkit/toolkit_stubs.h"
#include "app/ui/zov_look_and_feel.h"
#include "core/object/interfaces/logging_support.h"
#include "support/console_capture.h"
#include "support/log_files.h"
#include "support/path_helpers.h"
#include "tests/app/toolkit/toolkit_fixture.h"
#include "zov/atom.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using zov_test::console_row;

// Adds the application's object to the started toolkit, and two helpers: one to send it a message,
// one to collect what a piece of code logs. The suite's teardown is the inherited one.
class toolkit_start_test : public zov_test::toolkit_test {
protected:
    // This hides the base's static function of the same name, and GoogleTest calls only this one,
    // so the base has to be called by hand. It goes first because it runs kernel_init, which
    // m_obj_init follows.
    static void SetUpTestSuite()
    {
        zov_test::toolkit_test::SetUpTestSuite();
        m_obj_init();
    }

    // Sends a message to the object bound to "zov", as any client would.
    static void send(const char *selector, long value)
    {
        // The message carries exactly one integer atom, and its return value is dropped. The atom
        // lives on this stack frame, which is enough for a call that is dispatched directly.
        t_atom a;
        atom_setlong(&a, value);
        object_method_typed(gensym("zov")->s_thing, gensym(selector), 1, &a, nullptr);
    }

    // The lines the calls write to the application log.
    template <typename F>
    static std::vector<std::string> logged(F &&calls)
    {
        // The kernel's own log stays the default one while it runs: end it,
        // so that the lines reach this session's.
        logging_shutdown();
        // The session must be open before the calls run and is read with finish() only after them.
        // Every line has to be of level "info"; just the texts are returned, in the order finish()
        // gives them. One test calls this several times, so the shutdown above must bear being
        // repeated.
        zov_test::log_session log;
        calls();
        std::vector<std::string> lines;
        for (const zov_test::log_line &line : log.finish()) {
            EXPECT_EQ(line.level, "info") << line.text;
            lines.push_back(line.text);
        }
        return lines;
    }
};


TEST_F(toolkit_start_test, makes_the_application_look_and_feel_the_default)
{
    // The cast is made on a pointer, so another look and feel gives null and a failed assertion
    // instead of an exception.
    auto *laf = dynamic_cast<ZovLookAndFeel *>(&juce::LookAndFeel::getDefaultLookAndFeel());
    ASSERT_NE(laf, nullptr);
    EXPECT_EQ(laf->findColour(juce::PopupMenu::headerTextColourId), juce::Colour(128, 128, 128));
    // The menu's standard background is fully transparent, while the visible fill has a colour id
    // of its own: 0xf2c6c6c6 is alpha 242 over grey 198.
    EXPECT_EQ(laf->findColour(juce::PopupMenu::backgroundColourId).getARGB(), 0u);
    EXPECT_EQ(laf->findColour(ZovLookAndFeel::popupMenuFillColourId).getARGB(), 0xf2c6c6c6u);
    EXPECT_EQ(laf->popupMenuItemHeightFactor, 1.5);
    EXPECT_EQ(laf->popupMenuItemIndent, 0);
    EXPECT_EQ(laf->popupMenuStyle, 1);
    juce::TextEditor editor;
    // The caller owns the caret that createCaretComponent returns, hence the unique_ptr.
    std::unique_ptr<juce::CaretComponent> caret(laf->createCaretComponent(&editor));
    EXPECT_NE(dynamic_cast<ZovCaretComponent *>(caret.get()), nullptr);

    EXPECT_TRUE(patcherview_jucerunning());
    EXPECT_NE(juce::MessageManager::getInstance()->getEventContextCallback(), nullptr);
    EXPECT_EQ(juce::Desktop::getInstance().getMaxDeferredPaintRects(), 10);
    EXPECT_EQ(juce::Font::getFallbackFontName(), "Droid Sans Fallback");
    EXPECT_FALSE(jfont_juce_platform_sansserif().empty());
}

TEST_F(toolkit_start_test, setmaxdeferredpaintrects_posts_and_sets_the_desktops_limit)
{
    // The last value is 10, the limit a start sets, so the test that checks the start's limit
    // passes in either order. Zero is a valid limit and is stored as it is. Each round has a new
    // capture, so one row means one post per message.
    for (long n : {3L, 0L, 10L}) {
        zov_test::console_capture console;
        send("setmaxdeferredpaintrects", n);
        const std::string text = "Maximum of " + std::to_string(n) + " paint rectangles will be deferred";
        ASSERT_EQ(console.rows().size(), 1u);
        EXPECT_EQ(console.rows()[0].text, text);
        EXPECT_EQ(console.rows()[0].kind, 0);
        EXPECT_EQ(console.rows()[0].object, nullptr);
        EXPECT_EQ(juce::Desktop::getInstance().getMaxDeferredPaintRects(), n);
    }
}

TEST_F(toolkit_start_test, enablefontfallback_sets_the_switch)
{
    // Any value but zero turns the switch on, negative ones too. Each row is the opposite of the
    // one before, so a message without effect fails at the next row. The last row leaves the
    // switch on.
    struct row {
        long value;
        bool on;
    } rows[] = {{0, false}, {1, true}, {0, false}, {-5, true}, {0, false}, {7, true}};
    for (const row &r : rows) {
        send("enablefontfallback", r.value);
        EXPECT_EQ(juce::fallbackFontEnabled, r.on) << r.value;
    }
}

TEST_F(toolkit_start_test, missing_glyphs_come_from_the_fallback_font_while_the_switch_is_on)
{
    const juce::String han = juce::String::charToString(0x4e2d);
    const float fallback = juce::Font("Droid Sans Fallback", 20.0f, juce::Font::plain).getStringWidthFloat(han);
    // Builds the font anew for each measurement, so that the result follows the switch at that
    // moment and not a font object kept from before.
    const auto width = [&] { return juce::Font("Liberation Sans", 20.0f, juce::Font::plain).getStringWidthFloat(han); };
    ASSERT_GT(fallback, 0.0f);

    juce::Typeface::enableFontFallback(true);
    EXPECT_NEAR(width(), fallback, 0.01f);
    // Measured before, yet the switch still governs what is measured after.
    juce::Typeface::enableFontFallback(false);
    // With the switch off the character must no longer have the fallback font's width; half a
    // pixel is the least difference that counts.
    const float missing = width();
    EXPECT_GT(std::abs(missing - fallback), 0.5f) << missing;
    juce::Typeface::enableFontFallback(true);
    EXPECT_NEAR(width(), fallback, 0.01f);
}

// The toolkit is built without its splash screen: a window's children are
// its own.
TEST_F(toolkit_start_test, windows_show_no_splash_screen)
{
    juce::DocumentWindow window("w", juce::Colours::white, juce::DocumentWindow::allButtons);
    window.setBounds(50, 50, 300, 200);
    window.setVisible(true);
    for (juce::Component *child : window.getChildren())
        EXPECT_EQ(dynamic_cast<juce::JUCESplashScreen *>(child), nullptr);
}

TEST_F(toolkit_start_test, the_caret_is_a_bar_as_tall_as_its_character)
{
    juce::Component owner;
    ZovCaretComponent caret(&owner);
    caret.setCaretPosition({100, 50, 8, 12});
    // The bar is one pixel wide with a margin of two on each side: x is 100 - 2, y is 50 - 2, the
    // width 1 + 4 and the height 12 + 4. The character's own width of 8 plays no part.
    EXPECT_EQ(caret.getBounds(), juce::Rectangle<int>(98, 48, 5, 16));

    caret.setColour(juce::CaretComponent::caretColourId, juce::Colours::red);
    juce::Image image(juce::Image::ARGB, 5, 16, true);
    {
        // The block ends the Graphics object, and with it the drawing, before the pixels are read.
        juce::Graphics g(image);
        caret.paint(g);
    }
    // The image starts out transparent, so whatever the caret leaves alone reads 0. Only column 2
    // in rows 2 to 13 is red, the 12 rows of the character's height.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(image.getPixelAt(x, y).getARGB(), (x == 2 && y >= 2 && y < 14) ? 0xffff0000u : 0u)
                << x << ", " << y;

    // A negative height ends as an empty caret: -10 + 4 would be -6, and the bounds hold 0.
    caret.setCaretPosition({10, 10, 8, -10});
    EXPECT_EQ(caret.getBounds(), juce::Rectangle<int>(8, 8, 5, 0));
}

TEST_F(toolkit_start_test, the_toolkits_log_lines_go_to_the_application_log)
{
    // The second text has a percent sign to show that a line is never used as a format: "% s" in
    // it would be read as a conversion that lacks its argument.
    const auto lines = logged([] {
        juce::Logger::writeToLog("toolkit line");
        juce::Logger::writeToLog("100% sure");
    });
    EXPECT_EQ(lines, (std::vector<std::string>{"toolkit line", "100% sure"}));
}

// Makes a display whose usable area is its whole area; fields not set here stay zero.
juce::Displays::Display display(juce::Rectangle<int> area, bool main, double scale)
{
    juce::Displays::Display d{};
    d.totalArea = d.userArea = area;
    d.isMain = main;
    d.scale = scale;
    return d;
}

TEST_F(toolkit_start_test, logs_the_displays_and_records_them_in_the_support_information)
{
    t_dictionary *info = dictionary_new();
    // updateDisplayInfo finds the dictionary through this symbol, so the binding must stand before
    // the first call.
    gensym("#zov:supportinfo")->s_thing = info;
    juce::Array<juce::Displays::Display> two{display({0, 0, 1280, 1024}, true, 1.0),
                                             display({1280, 0, 800, 600}, false, 2.0)};
    // The rectangle is written as x, y, width, height. The plural begins at two: zero and one both
    // give "display".
    EXPECT_EQ(logged([&] { ZovDisplaysChangeListener::updateDisplayInfo(two); }),
              (std::vector<std::string>{"Displays: 2 displays attached",
                                        "  primary display: 0 0 1280 1024 scale=1.000000",
                                        "  secondary display: 1280 0 800 600 scale=2.000000"}));
    long count = 0;
    t_atom *entries = nullptr;
    ASSERT_EQ(dictionary_getatoms(info, gensym("displays"), &count, &entries), ERR_NONE);
    ASSERT_EQ(count, 2);
    struct expected {
        const char *rect;
        long primary;
        double scale;
    } rows[] = {{"0 0 1280 1024", 1, 1.0}, {"1280 0 800 600", 0, 2.0}};
    for (long i = 0; i < count; ++i) {
        auto *d = reinterpret_cast<t_dictionary *>(atom_getobj(&entries[i]));
        // The start values differ from what the rows expect, so a key missing from the entry fails
        // the comparison.
        t_symbol *rect = nullptr;
        t_atom_long primary = -1;
        double scale = 0;
        dictionary_getsym(d, gensym("rect"), &rect);
        dictionary_getlong(d, gensym("primary"), &primary);
        dictionary_getfloat(d, gensym("scale"), &scale);
        EXPECT_STREQ(rect ? rect->s_name : "", rows[i].rect);
        EXPECT_EQ(primary, rows[i].primary);
        EXPECT_EQ(scale, rows[i].scale);
    }

    // A change: the toolkit's own display list, here the test run's screen.
    ZovDisplaysChangeListener listener;
    // The callback takes a null source. One entry afterwards, where there were two, shows that an
    // update replaces the list and does not add to it.
    EXPECT_EQ(logged([&] { listener.changeListenerCallback(nullptr); }),
              (std::vector<std::string>{"Displays changed", "Displays: 1 display attached",
                                        "  primary display: 0 0 1280 1024 scale=1.000000"}));
    ASSERT_EQ(dictionary_getatoms(info, gensym("displays"), &count, &entries), ERR_NONE);
    EXPECT_EQ(count, 1);

    // Unbound before it is freed, so that no later update writes into a dead dictionary.
    gensym("#zov:supportinfo")->s_thing = nullptr;
    object_free(info);
    // Without the dictionary the displays are only logged.
    EXPECT_EQ(logged([&] { ZovDisplaysChangeListener::updateDisplayInfo({}); }),
              (std::vector<std::string>{"Displays: 0 display attached"}));
}

TEST_F(toolkit_start_test, native_files_of_engine_paths)
{
    zov_test::temp_folder folder;
    const short path = zov_test::folder_id(folder.path());
    std::ofstream(folder / "a.txt") << "a";
    // An empty name stands for the folder itself.
    EXPECT_EQ(getJuceFileFromZovPath(path, "").getFullPathName().toStdString(), folder.path());
    EXPECT_EQ(getJuceFileFromZovPath(path, "a.txt").getFullPathName().toStdString(), folder / "a.txt");
    // A file that is not there, a folder that is not known.
    EXPECT_EQ(getJuceFileFromZovPath(path, "b.txt"), juce::File());
    EXPECT_EQ(getJuceFileFromZovPath(32000, ""), juce::File());
    // A folder without fonts is scanned without harm.
    iterateFontsFolder(path);
    iterateFontsFolder(32000);
}

TEST_F(toolkit_start_test, stops_and_starts_again)
{
    patcherview_uninitjuce();
    EXPECT_FALSE(patcherview_jucerunning());
    // getInstance would create a new manager and defeat the check.
    EXPECT_EQ(juce::MessageManager::getInstanceWithoutCreating(), nullptr);
    {
        // Without the toolkit only the post is left.
        zov_test::console_capture console;
        // The kernel still runs, and so does the object bound to "zov": the message arrives and is
        // posted, but there is no desktop limit to set.
        send("setmaxdeferredpaintrects", 4);
        ASSERT_EQ(console.rows().size(), 1u);
        EXPECT_EQ(console.rows()[0].text, "Maximum of 4 paint rectangles will be deferred");
        send("enablefontfallback", 1);
    }
    // Started again also for the suite's teardown, which stops the toolkit once more.
    patcherview_initjuce();
    EXPECT_TRUE(patcherview_jucerunning());
    EXPECT_NE(juce::MessageManager::getInstance()->getEventContextCallback(), nullptr);
    EXPECT_NE(dynamic_cast<ZovLookAndFeel *>(&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
    // The start's own limit, not the 4 sent while the toolkit was stopped.
    EXPECT_EQ(juce::Desktop::getInstance().getMaxDeferredPaintRects(), 10);
}

}
