// SIGTERM ends the program while a box's popup menu is open, as it does with
// no menu open: the menu goes and the program quits.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/preset_fixture_program.h"

namespace {

using namespace std::chrono_literals;

// A menu box of two items, and the red preset box the window is found by.
const char *const k_patcher = R"({
 "patcher": {
  "fileversion": 1,
  "rect": [100.0, 100.0, 400.0, 340.0],
  "boxes": [
   { "box": { "id": "obj-1", "zovclass": "newobj", "text": "loadbang", "patching_rect": [20.0, 20.0, 70.0, 22.0] } },
   { "box": { "id": "obj-2", "zovclass": "message", "text": "append a, append b",
              "patching_rect": [20.0, 50.0, 150.0, 22.0] } },
   { "box": { "id": "obj-3", "zovclass": "umenu", "patching_rect": [20.0, 90.0, 100.0, 22.0] } },
   { "box": { "id": "obj-4", "zovclass": "print", "text": "print M", "patching_rect": [20.0, 130.0, 60.0, 22.0] } },
   { "box": { "id": "obj-8", "zovclass": "preset", "patching_rect": [20.0, 220.0, 200.0, 60.0],
              "bgcolor": [1.0, 0.0, 0.0, 1.0] } }
  ],
  "lines": [
   { "patchline": { "source": ["obj-1", 0], "destination": ["obj-2", 0] } },
   { "patchline": { "source": ["obj-2", 0], "destination": ["obj-3", 0] } }
  ]
 }
})";

TEST(zov_application_signal_menu_program_test, sigterm_quits_with_a_box_menu_open)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs under scripts/with-display";
    zov_test::preset_fixture_program program(k_patcher);
    ASSERT_TRUE(program.start());
    const std::vector<Window> before = zov_test::x_top_windows(program.x());
    program.click(program.at(60, 101));
    const Window menu = zov_test::x_next_window(program.x(), before);
    ASSERT_NE(menu, 0u) << "the box's menu opens";
    // The pointer on the menu, as a user's is while choosing.
    zov_test::xdotool({"mousemove", "--window", std::to_string(static_cast<long>(menu)), "20", "10"});

    kill(program.process(), SIGTERM);
    const int status = zov_test::finish_program(program.process(), 60s);
    program.forget_process();
    EXPECT_EQ(status, 0) << "quit, not killed after waiting";
}

}
