// The development program as a user edits with it, through real X key and
// pointer events: an unlocked copy of the example edited (a new object box
// typed, a box dragged), its title marked while it differs from its file,
// saved with the Save key, the edits undone and redone by the keys, the Edit
// menu and the toolbar's buttons, saved under another name through the save
// panel, and opened again as it was saved; closed or quit while edited, it
// asks whether to save over its window, and each answer does what it says.
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/json_describe.h"
#include "support/net_helpers.h"
#include "support/path_helpers.h"
#include "support/program_run.h"
#include "support/temp_home.h"
#include "support/wait_until.h"
#include "support/xdotool.h"
#include "support/x_errors.h"
#include "tests/graphics/draw/golden_compare.h"
#include "zov/atomarray.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/object.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/x_window_image.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

using zov_test::xdotool;

std::string str(long v)
{
    return std::to_string(v);
}

// A list's entries described, sorted: the order of a file's boxes and cords
// means nothing.
std::string entries(t_dictionary *patcher, const char *key)
{
    t_atom a;
    if (dictionary_getatom(patcher, gensym(key), &a) != ERR_NONE || atom_gettype(&a) != ATOM_OBJECT)
        return "<no " + std::string(key) + ">";
    long n = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(static_cast<t_atomarray *>(atom_getobj(&a)), &n, &av);
    std::vector<std::string> each;
    for (long i = 0; i < n; ++i)
        each.push_back(zov_test::describe(av[i]));
    std::sort(each.begin(), each.end());
    std::string out;
    for (const std::string &e : each)
        out += e + "\n";
    return out;
}

enum class part { boxes_and_cords, everything };

// The patcher as read back from the file: its boxes and cords, and with
// everything its settings in the order they were written.
std::string patcher_text(const std::string &folder, const std::string &name, part what = part::boxes_and_cords)
{
    t_dictionary *d = nullptr;
    if (dictionary_read(name.c_str(), zov_test::folder_id(folder), &d) != ERR_NONE || !d)
        return "<unreadable>";
    t_dictionary *patcher = nullptr;
    std::string out = "<no patcher>";
    if (dictionary_getdictionary(d, gensym("patcher"), reinterpret_cast<t_object **>(&patcher)) == ERR_NONE &&
        patcher) {
        out = entries(patcher, "boxes") + entries(patcher, "lines");
        if (what == part::everything) {
            dictionary_deleteentry(patcher, gensym("boxes"));
            dictionary_deleteentry(patcher, gensym("lines"));
            out = zov_test::describe_object(patcher) + "\n" + out;
        }
    }
    object_free(d);
    return out;
}

std::string boxes_and_cords(const std::string &folder, const std::string &name)
{
    return patcher_text(folder, name);
}

// The window's rectangle as the file keeps it.
std::string saved_rect(const std::string &folder, const std::string &name)
{
    const std::string text = patcher_text(folder, name, part::everything);
    const size_t at = text.find("rect:[");
    return at == std::string::npos ? "<no rect>" : text.substr(at, text.find(']', at) - at + 1);
}

class view_document_commands_program_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init(0x20);
        // A window the program closes may go while it is being looked at.
        zov_test::ignore_x_errors();
    }

    zov_test::temp_home home;
    zov_test::temp_folder files;
    pid_t pid = -1;
    zov_test::x_display display;

    // The program quits at SIGTERM as at the Quit command: an edited patcher
    // asks first whether to save, answered here as a user leaving would.
    void TearDown() override
    {
        if (pid <= 0)
            return;
        kill(pid, SIGTERM);
        Window alert = 0;
        zov_test::wait_until([&] { return ended() || (alert = asked()) != 0; }, 60000, 20);
        if (alert)
            dont_save(alert);
        zov_test::finish_program(pid, 60s);
    }
    // The program has ended; it is left to be waited for.
    bool ended() const
    {
        siginfo_t info{};
        return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
    }
    Window asked()
    {
        const std::vector<Window> found = zov_test::x_windows_titled(display.get(), alert_title());
        return found.empty() ? 0 : found.front();
    }
    // The question's "Don't Save", in the row of buttons at its foot: "Save", "Cancel", "Don't Save".
    void dont_save(Window alert)
    {
        EXPECT_TRUE(takes_keys(alert)) << "the question takes the keys";
        const juce::Rectangle<int> shown = zov_test::x_window_bounds(display.get(), alert);
        click(alert, shown.getWidth() / 2 + 80, shown.getHeight() - 19);
    }
    // The example, unlocked.
    void write_unlocked_example(const std::string &name)
    {
        std::string text = zov_test::read_file(zov_test::source_folder("examples/hello.zovpat").string());
        const std::string key = "\"patcher\": {";
        const size_t at = text.find(key);
        ASSERT_NE(at, std::string::npos);
        text.insert(at + key.size(), "\n  \"locked\": 0,");
        zov_test::write_file(files / name, text);
    }
    Window open(const std::string &name, const std::string &title)
    {
        pid = zov_test::start_other_program_on_display(zov_test::zov_development_program(), {name}, files.path(),
                                                       home / "stdout.txt");
        EXPECT_GT(pid, 0);
        Window w = wait_for(title);
        EXPECT_TRUE(zov_test::wait_for_blocked_signals(pid, {SIGTERM}, 60s, zov_test::zov_development_program()));
        return w;
    }
    Window wait_for(const std::string &title, int ms = 30000)
    {
        std::vector<Window> found;
        zov_test::wait_until([&] { return !(found = zov_test::x_windows_titled(display.get(), title)).empty(); }, ms,
                             20);
        return found.empty() ? 0 : found.front();
    }
    bool titled(const std::string &title) { return wait_for(title) != 0; }
    // Once the window has the display's keyboard focus.
    bool takes_keys(Window w)
    {
        return zov_test::wait_until(
            [&] {
                Window focus = 0;
                int revert = 0;
                XGetInputFocus(display.get(), &focus, &revert);
                return focus == w;
            },
            20000, 20);
    }
    void click(Window w, long x, long y, int count = 1)
    {
        xdotool({"mousemove", "--window", str(static_cast<long>(w)), str(x), str(y)});
        xdotool({"click", "--repeat", str(count), "--delay", "80", "1"});
    }
    void drag(Window w, long x, long y, long dx)
    {
        const std::string id = str(static_cast<long>(w));
        xdotool({"mousemove", "--window", id, str(x), str(y)});
        xdotool({"mousedown", "1"});
        for (long step = 1; step <= 5; ++step)
            xdotool({"mousemove", "--window", id, str(x + dx * step / 5), str(y)});
        xdotool({"mouseup", "1"});
    }
    void key(const std::string &keys) { xdotool({"key", "--delay", "60", keys}); }
    std::vector<Window> top_windows(int min_w = 1, int min_h = 1)
    {
        return zov_test::x_top_windows(display.get(), min_w, min_h);
    }
    Window next_window(const std::vector<Window> &before, int min_w = 1, int min_h = 1)
    {
        return zov_test::x_next_window(display.get(), before, min_w, min_h);
    }
    // Once the program has taken the input sent so far: the display hands a
    // window its events in order, so a menu opened by a later click shows
    // after them. The title is no sign of typing taken: a new box marks it
    // before its text and Return reach it, and keys still waiting when a
    // question comes are the question's.
    void until_input_taken(Window w)
    {
        const std::vector<Window> before = top_windows();
        click(w, 74, 12);
        const Window menu = next_window(before);
        ASSERT_NE(menu, 0u) << "the menu opens";
        key("Escape");
        EXPECT_TRUE(zov_test::x_window_closes(display.get(), menu)) << "the menu closes";
    }
    // The first item of the menu under (x, y) of the menu bar, by the keys once the menu shows.
    void choose_first_item(Window w, long x, long y)
    {
        const std::vector<Window> before = top_windows();
        click(w, x, y);
        ASSERT_NE(next_window(before), 0u) << "the menu opens";
        key("Down");
        key("Return");
    }
    // Save As by its keys, the name typed into the panel's name field with
    // the folder, and the panel's Save button.
    void save_as(const std::string &name)
    {
        const std::vector<Window> before = top_windows();
        key("ctrl+shift+s");
        const Window panel = next_window(before, 457, 472);
        ASSERT_NE(panel, 0u) << "the save panel opens";
        click(panel, 300, 408);
        key("ctrl+a");
        xdotool({"type", "--delay", "20", files / name});
        key("Return");
        click(panel, 456, 471);
    }

    static std::string alert_title() { return "Save changes to hello.zovpat before closing?"; }
    // A canvas point in the window: the canvas starts below the menu bar and
    // the top toolbar, right of the left toolbar.
    static long at_x(long x) { return 34 + x; }
    static long at_y(long y) { return 58 + y; }
    // A double click on the empty canvas there, and then the typed text: the
    // keys wait for the new box to be drawn, since its editor takes them from
    // a later turn of the program's loop.
    void type_new_box(Window w, long x, long y, const std::string &text)
    {
        auto area = [&] {
            const juce::Image shown = zov_test::x_window_image(display.get(), w);
            return shown.isValid() ? shown.getClippedImage({int(at_x(x)), int(at_y(y)), 40, 16}).createCopy()
                                   : juce::Image();
        };
        const juce::Image empty = area();
        click(w, at_x(x), at_y(y), 2);
        EXPECT_TRUE(zov_test::wait_until(
            [&] {
                const juce::Image now = area();
                int changed = 0;
                for (int py = 0; now.isValid() && empty.isValid() && py < now.getHeight(); ++py)
                    for (int px = 0; px < now.getWidth(); ++px)
                        changed += now.getPixelAt(px, py) != empty.getPixelAt(px, py);
                return changed > 10;
            },
            30000, 20))
            << "the new box is drawn";
        xdotool({"type", "--delay", "30", text});
    }
};

TEST_F(view_document_commands_program_test, an_edited_patcher_is_saved_undone_redone_and_opens_as_saved)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs under scripts/with-display";
    write_unlocked_example("hello.zovpat");
    const std::string before = boxes_and_cords(files.path(), "hello.zovpat");
    Window w = open("hello.zovpat", "hello (unlocked)");
    ASSERT_NE(w, 0u);
    // Typed into a new object box, and the loader box dragged 140 to the right.
    click(w, at_x(250), at_y(150));
    type_new_box(w, 200, 60, "print saved");
    key("Return");
    drag(w, at_x(40), at_y(31), 140);
    EXPECT_TRUE(titled("*hello (unlocked)")) << "the edits mark the title";

    key("ctrl+s");
    ASSERT_TRUE(titled("hello (unlocked)")) << "saved: the mark goes";
    // The window was not moved: it keeps the rectangle it was opened with.
    EXPECT_EQ(saved_rect(files.path(), "hello.zovpat"), "rect:[f:100, f:100, f:400, f:300]");
    const std::string saved = boxes_and_cords(files.path(), "hello.zovpat");
    const std::string saved_whole = patcher_text(files.path(), "hello.zovpat", part::everything);
    EXPECT_NE(saved.find("text:'print saved'"), std::string::npos) << saved;
    EXPECT_NE(saved.find("text:'loadbang', patching_rect:[f:160"), std::string::npos)
        << saved;

    // A move taken back and again by the keys, the Edit menu and the toolbar's
    // buttons: back at the saved step the title is clean again.
    drag(w, at_x(40), at_y(71), 140);
    EXPECT_TRUE(titled("*hello (unlocked)"));
    key("ctrl+z");
    EXPECT_TRUE(titled("hello (unlocked)")) << "undone by the key";
    key("ctrl+shift+z");
    EXPECT_TRUE(titled("*hello (unlocked)")) << "redone by the key";
    choose_first_item(w, 74, 12);
    EXPECT_TRUE(titled("hello (unlocked)")) << "undone from the Edit menu";
    click(w, 163, 375);
    EXPECT_TRUE(titled("*hello (unlocked)")) << "redone by the toolbar";
    click(w, 126, 375);
    EXPECT_TRUE(titled("hello (unlocked)")) << "undone by the toolbar";

    // Saved under another name through the save panel: the window follows the new file.
    save_as("again.zovpat");
    EXPECT_TRUE(titled("again (unlocked)"));
    EXPECT_EQ(patcher_text(files.path(), "again.zovpat", part::everything), saved_whole);

    // Opened again, the saved patcher is as it was saved. A patcher's file
    // keeps no lock state: it opens locked.
    kill(pid, SIGTERM);
    EXPECT_EQ(zov_test::finish_program(pid, 60s), 0);
    pid = -1;
    w = open("hello.zovpat", "hello");
    ASSERT_NE(w, 0u);
    click(w, at_x(250), at_y(150));
    save_as("reopened.zovpat");
    EXPECT_TRUE(titled("reopened"));
    EXPECT_EQ(patcher_text(files.path(), "reopened.zovpat", part::everything), saved_whole);
    EXPECT_NE(saved, before);
}

// The save question, asked when an edited patcher's window closes (its
// close key) or the program quits (SIGTERM): shown over that window, "Save"
// (Return) saves and goes on, "Don't Save" goes on leaving the file as it was,
// and "Cancel" keeps the window, its edits and the program.
TEST_F(view_document_commands_program_test, the_save_question_of_an_edited_patcher_is_answered_as_chosen)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs under scripts/with-display";
    enum class answer { save, dont_save, cancel };
    const struct {
        const char *name;
        bool quit; // SIGTERM, else the close key
        answer chosen;
    } cases[] = {
        {"quit, save", true, answer::save},
        {"quit, don't save", true, answer::dont_save},
        {"quit, cancel", true, answer::cancel},
        {"close, save", false, answer::save},
        {"close, don't save", false, answer::dont_save},
        {"close, cancel", false, answer::cancel},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        write_unlocked_example("hello.zovpat");
        const std::string before = boxes_and_cords(files.path(), "hello.zovpat");
        const Window w = open("hello.zovpat", "hello (unlocked)");
        ASSERT_NE(w, 0u);
        click(w, at_x(250), at_y(150));
        type_new_box(w, 200, 60, "print kept");
        key("Return");
        until_input_taken(w);
        ASSERT_TRUE(titled("*hello (unlocked)"));
        const juce::Rectangle<int> window = zov_test::x_window_bounds(display.get(), w);

        if (c.quit) {
            kill(pid, SIGTERM);
        } else {
            EXPECT_TRUE(takes_keys(w));
            key("ctrl+w");
        }
        const Window alert = wait_for(alert_title());
        ASSERT_NE(alert, 0u) << "the question is asked";
        const juce::Rectangle<int> shown = zov_test::x_window_settled_bounds(display.get(), alert);
        EXPECT_LE(std::abs(shown.getCentreX() - window.getCentreX()), 2) << shown.toString() << " over " << window.toString();
        EXPECT_LE(std::abs(shown.getCentreY() - window.getCentreY()), 2) << shown.toString() << " over " << window.toString();
        EXPECT_TRUE(takes_keys(alert)) << "the question takes the keys";
        // The buttons sit in a row at the alert's foot: "Save", "Cancel", "Don't Save".
        if (c.chosen == answer::save)
            key("Return");
        else
            click(alert, c.chosen == answer::cancel ? shown.getWidth() / 2 - 18 : shown.getWidth() / 2 + 80,
                  shown.getHeight() - 19);

        if (c.chosen == answer::cancel) {
            EXPECT_TRUE(zov_test::wait_until(
                [&] { return zov_test::x_windows_titled(display.get(), alert_title()).empty(); }, 20000, 20));
            EXPECT_TRUE(titled("*hello (unlocked)")) << "the window and its edits stay";
            EXPECT_EQ(kill(pid, 0), 0) << "the program goes on";
        } else if (c.quit) {
            EXPECT_EQ(zov_test::finish_program(pid, 60s), 0) << "the quit goes on";
            pid = -1;
        } else {
            EXPECT_TRUE(zov_test::wait_until(
                [&] { return zov_test::x_windows_titled(display.get(), "hello (unlocked)").empty() &&
                             zov_test::x_windows_titled(display.get(), "*hello (unlocked)").empty(); },
                20000, 20))
                << "the window closes";
            EXPECT_EQ(kill(pid, 0), 0) << "the program goes on";
        }
        const std::string saved = boxes_and_cords(files.path(), "hello.zovpat");
        if (c.chosen == answer::save)
            EXPECT_NE(saved.find("text:'print kept'"), std::string::npos) << saved;
        else
            EXPECT_EQ(saved, before);
        if (pid > 0) {
            // A cancelled question comes again at the quit: answered without saving.
            kill(pid, SIGTERM);
            if (const Window again = c.chosen == answer::cancel ? wait_for(alert_title()) : 0)
                dont_save(again);
            EXPECT_EQ(zov_test::finish_program(pid, 60s), 0);
            pid = -1;
        }
    }
}

// A window takes the keys when it is shown, with no click first and the
// pointer away from it: the arrow keys, which only the canvas handles, move
// the boxes selected by the keys, and the move marks the title.
TEST_F(view_document_commands_program_test, a_shown_window_takes_the_keys_without_a_click)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs under scripts/with-display";
    write_unlocked_example("hello.zovpat");
    xdotool({"mousemove", "1200", "1000"});
    const Window w = open("hello.zovpat", "hello (unlocked)");
    ASSERT_NE(w, 0u);
    ASSERT_TRUE(takes_keys(w)) << "the window takes the keyboard focus";
    key("ctrl+a");
    key("Right");
    EXPECT_TRUE(titled("*hello (unlocked)")) << "the keys reach the canvas";
}

}
