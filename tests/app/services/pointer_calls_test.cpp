// The legacy pointer calls: old cursor kinds are reported as unsupported,
// and a packed position moves the pointer.
#include "zov/pointer_calls.h"

#include "support/console_capture.h"
#include "support/kernel_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

std::vector<std::pair<int, int>> g_moves;

}

// Stands in for the window layer's pointer move.
extern "C" void jmouse_setposition_global(int x, int y)
{
    g_moves.emplace_back(x, y);
}

namespace {

TEST(PointerCalls, old_cursor_kinds_are_reported_and_others_are_not)
{
    zov_test::kernel_init_editor();
    zov_test::console_capture console;
    for (short index : {0, 1, 5, 10, 11, -1})
        wind_setcursor(index);
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"arrowcursor: not supported", "crosscursor: not supported",
                                                         "diaggrowcursor: not supported"}));
}

TEST(PointerCalls, a_packed_position_moves_the_pointer)
{
    g_moves.clear();
    movecursor(100 * 65536 + 50);
    movecursor(static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(-20)) << 16) | 7));
    EXPECT_EQ(g_moves, (std::vector<std::pair<int, int>>{{100, 50}, {-20, 7}}));
}

}
