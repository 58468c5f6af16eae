// The development program as a user reaches a box's own context items: a
// right click on [s foo] in an unlocked patcher pops up the box's menu, and
// its item "Create receive foo" puts an [r foo] 25 right of and below the
// box, saved with the patcher.
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/json_describe.h"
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

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/x_window_image.h"

namespace {

using namespace std::chrono_literals;

using zov_test::xdotool;

std::string str(long v)
{
    return std::to_string(v);
}

// An unlocked patcher holding one [s foo].
const char *const k_patcher = R"({
 "patcher": {
  "fileversion": 1,
  "locked": 0,
  "rect": [100.0, 100.0, 400.0, 300.0],
  "boxes": [
   { "box": { "id": "obj-1", "zovclass": "newobj", "text": "s foo", "patching_rect": [60.0, 40.0, 50.0, 22.0] } }
  ],
  "lines": []
 }
})";

// The saved boxes, each described, sorted: the order of a file's boxes means nothing.
std::vector<std::string> saved_boxes(const std::string &folder, const std::string &name)
{
    std::vector<std::string> out;
    t_dictionary *d = nullptr;
    if (dictionary_read(name.c_str(), zov_test::folder_id(folder), &d) != ERR_NONE || !d)
        return {"<unreadable>"};
    t_dictionary *patcher = nullptr;
    t_atom a;
    if (dictionary_getdictionary(d, gensym("patcher"), reinterpret_cast<t_object **>(&patcher)) == ERR_NONE &&
        patcher && dictionary_getatom(patcher, gensym("boxes"), &a) == ERR_NONE && atom_gettype(&a) == ATOM_OBJECT) {
        long n = 0;
        t_atom *av = nullptr;
        atomarray_getatoms(static_cast<t_atomarray *>(atom_getobj(&a)), &n, &av);
        for (long i = 0; i < n; ++i)
            out.push_back(zov_test::describe(av[i]));
    }
    object_free(d);
    std::sort(out.begin(), out.end());
    return out;
}

class view_context_menus_program_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init(0x20);
        zov_test::ignore_x_errors();
    }

    zov_test::temp_home home;
    zov_test::temp_folder files;
    pid_t pid = -1;
    zov_test::x_display display;

    void TearDown() override
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            zov_test::finish_program(pid, 60s);
        }
    }
    Window wait_for(const std::string &title, int ms = 30000)
    {
        std::vector<Window> found;
        zov_test::wait_until([&] { return !(found = zov_test::x_windows_titled(display.get(), title)).empty(); }, ms,
                             20);
        return found.empty() ? 0 : found.front();
    }
    // A canvas point in the window: the canvas starts below the menu bar and
    // the top toolbar, right of the left toolbar.
    static long at_x(long x) { return 34 + x; }
    static long at_y(long y) { return 58 + y; }
};

TEST_F(view_context_menus_program_test, create_receive_from_the_menu_of_a_send_box_adds_the_receive_box)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs under scripts/with-display";
    zov_test::write_file(files / "ctx.zovpat", k_patcher);
    pid = zov_test::start_other_program_on_display(zov_test::zov_development_program(), {"ctx.zovpat"},
                                                   files.path(), home / "stdout.txt");
    ASSERT_GT(pid, 0);
    const Window w = wait_for("ctx (unlocked)");
    ASSERT_NE(w, 0u);
    ASSERT_TRUE(zov_test::wait_for_blocked_signals(pid, {SIGTERM}, 60s, zov_test::zov_development_program()));

    // The box takes clicks once it is drawn: its text shows dark on the canvas.
    auto box_drawn = [&] {
        const juce::Image shown = zov_test::x_window_image(display.get(), w);
        int dark = 0;
        for (long y = at_y(40); y < at_y(62) && y < shown.getHeight(); ++y)
            for (long x = at_x(60); x < at_x(110) && x < shown.getWidth(); ++x)
                dark += shown.getPixelAt(static_cast<int>(x), static_cast<int>(y)).getBrightness() < 0.4f;
        return dark > 20;
    };
    ASSERT_TRUE(zov_test::wait_until(box_drawn, 30000, 50)) << "the [s foo] box is drawn";
    const std::vector<Window> before = zov_test::x_top_windows(display.get());
    xdotool({"mousemove", "--window", str(static_cast<long>(w)), str(at_x(75)), str(at_y(51))});
    xdotool({"click", "3"});
    const Window menu = zov_test::x_next_window(display.get(), before);
    ASSERT_NE(menu, 0u) << "the box's menu opens";
    const juce::Image shown = zov_test::x_window_image(display.get(), menu);
    zov_test::write_png(shown, zov_test::golden_output_folder() / "box_context_menu.png");
    // One item, over the box's menu row: chosen with the pointer.
    xdotool({"mousemove", "--window", str(static_cast<long>(menu)), "30", str(shown.getHeight() / 2)});
    xdotool({"click", "1"});
    ASSERT_NE(wait_for("*ctx (unlocked)"), 0u) << "the new box marks the window";

    xdotool({"key", "ctrl+s"});
    ASSERT_NE(wait_for("ctx (unlocked)"), 0u) << "saved";
    EXPECT_EQ(saved_boxes(files.path(), "ctx.zovpat"),
              (std::vector<std::string>{
                  "{box:{zovclass:'newobj', text:'receive foo', patching_rect:[f:85, f:65, f:67, f:22], id:'obj-2', "
                  "numinlets:0, numoutlets:1, outlettype:''}}",
                  "{box:{zovclass:'newobj', text:'s foo', patching_rect:[f:60, f:40, f:50, f:22], id:'obj-1', "
                  "numinlets:1, numoutlets:0}}"}));
}

}
