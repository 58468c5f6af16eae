// The development program as a user selects box groups: a click on one of
// three grouped boxes selects all three, a double click selects one of them
// alone, a rubber band over part of the group brings the whole group and a
// shift-click adds a whole group. What was selected is told by deleting it
// and saving; the windows are written as pictures beside the goldens.
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/path_helpers.h"
#include "support/program_run.h"
#include "support/temp_home.h"
#include "support/wait_until.h"
#include "support/x_errors.h"
#include "support/x_window_image.h"
#include "support/xdotool.h"
#include "tests/graphics/draw/golden_compare.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

using strings = std::vector<std::string>;
using zov_test::xdotool;

// Three grouped boxes in a row, two loose ones below.
const char *const k_patcher = R"({
 "patcher": {
  "fileversion": 1,
  "locked": 0,
  "rect": [100.0, 100.0, 460.0, 320.0],
  "boxes": [
   { "box": { "id": "obj-1", "zovclass": "newobj", "text": "t b", "patching_rect": [40.0, 40.0, 60.0, 22.0] } },
   { "box": { "id": "obj-2", "zovclass": "newobj", "text": "t b", "patching_rect": [130.0, 40.0, 60.0, 22.0] } },
   { "box": { "id": "obj-3", "zovclass": "newobj", "text": "t b", "patching_rect": [220.0, 40.0, 60.0, 22.0] } },
   { "box": { "id": "obj-4", "zovclass": "newobj", "text": "t b", "patching_rect": [40.0, 140.0, 60.0, 22.0] } },
   { "box": { "id": "obj-5", "zovclass": "newobj", "text": "t b", "patching_rect": [220.0, 140.0, 60.0, 22.0] } }
  ],
  "lines": [],
  "boxgroups": [ { "boxes": [ "obj-1", "obj-2", "obj-3" ] } ]
 }
})";

std::string str(long v)
{
    return std::to_string(v);
}

class box_groups_program_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init(0x20);
        zov_test::ignore_x_errors();
    }
    void SetUp() override
    {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs under scripts/with-display";
        zov_test::write_file(files / "grp.zovpat", k_patcher);
        pid = zov_test::start_other_program_on_display(zov_test::zov_development_program(), {"grp.zovpat"},
                                                       files.path(), home / "stdout.txt");
        ASSERT_GT(pid, 0);
        window = wait_for("grp (unlocked)");
        ASSERT_NE(window, 0u);
        ASSERT_TRUE(zov_test::wait_for_blocked_signals(pid, {SIGTERM}, 60s, zov_test::zov_development_program()));
        ASSERT_TRUE(zov_test::wait_until([&] { return drawn(40, 140); }, 30000, 50)) << "the boxes are drawn";
        shown = image();
    }
    void TearDown() override
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            zov_test::finish_program(pid, 60s);
        }
    }
    Window wait_for(const std::string &title)
    {
        std::vector<Window> found;
        zov_test::wait_until([&] { return !(found = zov_test::x_windows_titled(display.get(), title)).empty(); },
                             30000, 20);
        return found.empty() ? 0 : found.front();
    }
    juce::Image image() { return zov_test::x_window_image(display.get(), window); }
    // The canvas starts below the menu bar and the top toolbar, right of the left toolbar.
    static long at_x(double x) { return 34 + static_cast<long>(x); }
    static long at_y(double y) { return 58 + static_cast<long>(y); }
    // A box's text shows dark on the canvas.
    bool drawn(double x, double y)
    {
        const juce::Image i = image();
        int dark = 0;
        for (long py = at_y(y); py < at_y(y + 22) && py < i.getHeight(); ++py)
            for (long px = at_x(x); px < at_x(x + 60) && px < i.getWidth(); ++px)
                dark += i.getPixelAt(static_cast<int>(px), static_cast<int>(py)).getBrightness() < 0.4f;
        return dark > 10;
    }
    static bool same(const juce::Image &a, const juce::Image &b)
    {
        if (a.getBounds() != b.getBounds())
            return false;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                    return false;
        return true;
    }
    // Waits until the window shows something new and stays so, and keeps the picture.
    void settle(const std::string &picture)
    {
        ASSERT_TRUE(zov_test::wait_until([&] { return !same(image(), shown); }, 30000, 20)) << picture;
        juce::Image last = image();
        ASSERT_TRUE(zov_test::wait_until(
            [&] {
                juce::Image now = image();
                const bool still = same(now, last);
                last = now;
                return still;
            },
            30000, 100))
            << picture;
        shown = last;
        zov_test::write_png(shown, zov_test::golden_output_folder() / (picture + ".png"));
    }
    void move_to(double x, double y)
    {
        xdotool({"mousemove", "--window", str(static_cast<long>(window)), str(at_x(x)), str(at_y(y))});
    }
    void click_box(double x, double y, const std::vector<std::string> &how = {"click", "1"})
    {
        move_to(x + 30, y + 11);
        xdotool(how);
    }
    // Deletes the selection and saves; the ids of the boxes left, sorted.
    strings delete_and_save()
    {
        xdotool({"key", "BackSpace"});
        if (!wait_for("*grp (unlocked)"))
            return {"<nothing deleted>"};
        xdotool({"key", "ctrl+s"});
        if (!wait_for("grp (unlocked)"))
            return {"<not saved>"};
        return saved_ids();
    }
    // Calls fn with each box dictionary of the saved file; false when it cannot be read.
    bool each_saved_box(const std::function<void(t_dictionary *box, t_symbol *id)> &fn) const
    {
        t_dictionary *d = nullptr;
        if (dictionary_read("grp.zovpat", zov_test::folder_id(files.path()), &d) != ERR_NONE || !d)
            return false;
        t_dictionary *patcher = nullptr;
        t_atom a;
        if (dictionary_getdictionary(d, gensym("patcher"), reinterpret_cast<t_object **>(&patcher)) == ERR_NONE &&
            patcher && dictionary_getatom(patcher, gensym("boxes"), &a) == ERR_NONE &&
            atom_gettype(&a) == ATOM_OBJECT) {
            long n = 0;
            t_atom *av = nullptr;
            atomarray_getatoms(static_cast<t_atomarray *>(atom_getobj(&a)), &n, &av);
            for (long i = 0; i < n; ++i) {
                auto *entry = static_cast<t_dictionary *>(atom_getobj(av + i));
                t_dictionary *box = nullptr;
                t_symbol *id = nullptr;
                if (dictionary_getdictionary(entry, gensym("box"), reinterpret_cast<t_object **>(&box)) == ERR_NONE &&
                    dictionary_getsym(box, gensym("id"), &id) == ERR_NONE && id)
                    fn(box, id);
            }
        }
        object_free(d);
        return true;
    }
    // Saves and gives the saved "patching_rect" and "fontsize" (0 when not saved) of the box.
    std::vector<double> saved_after_save(const char *id)
    {
        xdotool({"key", "ctrl+s"});
        if (!wait_for("grp (unlocked)"))
            return {};
        std::vector<double> out;
        each_saved_box([&](t_dictionary *box, t_symbol *name) {
            if (name != gensym(id))
                return;
            long rc = 0;
            t_atom *rv = nullptr;
            if (dictionary_getatoms(box, gensym("patching_rect"), &rc, &rv) == ERR_NONE)
                for (long k = 0; k < rc; ++k)
                    out.push_back(atom_getfloat(rv + k));
            double size = 0;
            dictionary_getfloat(box, gensym("fontsize"), &size);
            out.push_back(size);
        });
        return out;
    }
    strings saved_ids() const
    {
        strings out;
        if (!each_saved_box([&](t_dictionary *, t_symbol *id) { out.push_back(id->s_name); }))
            return {"<unreadable>"};
        std::sort(out.begin(), out.end());
        return out;
    }

    zov_test::temp_home home;
    zov_test::temp_folder files;
    pid_t pid = -1;
    zov_test::x_display display;
    Window window = 0;
    juce::Image shown;
};

TEST_F(box_groups_program_test, a_click_on_a_grouped_box_selects_the_whole_group)
{
    click_box(130, 40);
    settle("box_groups_click");
    EXPECT_EQ(delete_and_save(), (strings{"obj-4", "obj-5"}));
}

TEST_F(box_groups_program_test, a_double_click_selects_one_member_alone)
{
    click_box(130, 40, {"click", "--repeat", "2", "--delay", "120", "1"});
    settle("box_groups_double_click");
    EXPECT_EQ(delete_and_save(), (strings{"obj-1", "obj-3", "obj-4", "obj-5"}));
}

TEST_F(box_groups_program_test, a_rubber_band_over_one_member_brings_the_group)
{
    move_to(200, 100);
    xdotool({"mousedown", "1"});
    move_to(215, 80);
    move_to(235, 55);
    xdotool({"mouseup", "1"});
    settle("box_groups_rubber_band");
    EXPECT_EQ(delete_and_save(), (strings{"obj-4", "obj-5"}));
}

TEST_F(box_groups_program_test, a_shift_click_adds_the_whole_group)
{
    click_box(40, 140);
    settle("box_groups_loose_box");
    xdotool({"keydown", "shift"});
    click_box(220, 40);
    xdotool({"keyup", "shift"});
    settle("box_groups_shift_click");
    EXPECT_EQ(delete_and_save(), (strings{"obj-5"}));
}

// The selected group's outline has handles: its bottom-right one drawn to
// one and a half times the group's width scales the members' spacing; with
// command it scales their sizes and fonts too, and command let go before
// the end puts sizes and fonts back.
TEST_F(box_groups_program_test, the_groups_outline_scales_the_spacing_and_with_command_the_sizes)
{
    const struct {
        bool command, releasedFirst;
        const char *picture;
        double x, width; // of obj-2
        bool fontScaled;
    } cases[] = {
        {false, false, "box_groups_scale_spacing", 175, 60, false},
        {true, false, "box_groups_scale_sizes", 175, 90, true},
        {true, true, "box_groups_scale_sizes_put_back", 175, 60, false},
    };
    for (const auto &c : cases) {
        TearDown();
        SetUp();
        click_box(130, 40);
        settle("box_groups_scale_selected");
        // The group spans 40 … 280 across and 40 … 62 down.
        move_to(280, 62);
        if (c.command)
            xdotool({"keydown", "ctrl"});
        xdotool({"mousedown", "1"});
        move_to(320, 62);
        move_to(400, 62);
        if (c.releasedFirst) {
            xdotool({"keyup", "ctrl"});
            move_to(401, 62);
        }
        shown = image();
        xdotool({"mouseup", "1"});
        if (c.command && !c.releasedFirst)
            xdotool({"keyup", "ctrl"});
        settle(c.picture);
        ASSERT_NE(wait_for("*grp (unlocked)"), 0u) << c.picture;
        const std::vector<double> box2 = saved_after_save("obj-2");
        ASSERT_EQ(box2.size(), 5u) << c.picture;
        EXPECT_NEAR(box2[0], c.x, 1) << c.picture;
        EXPECT_NEAR(box2[2], c.width, 1) << c.picture;
        EXPECT_EQ(box2[4] > 13, c.fontScaled) << c.picture << " font " << box2[4];
    }
}

}
