// A message box as a user meets it in the release program (patchers
// locked): a click sends its message, as a bang does. The fixture's box
// "append a, ..., int 1" feeds a chooser whose row 1 then goes to [print A].
#include "tests/graphics/draw/golden_compare.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/preset_fixture_program.h"

namespace {

TEST(jmessage_program_test, a_click_in_a_locked_window_sends_the_message)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs under scripts/with-display";
    zov_test::preset_fixture_program program;
    ASSERT_TRUE(program.start());
    ASSERT_TRUE(program.printed("A: 1", 1)) << program.console();
    zov_test::write_png(program.shot(), zov_test::golden_output_folder() / "jmessage_program_before_click.png");
    // The box at 20, 50, 200 by 22.
    program.click(program.at(60, 61));
    EXPECT_TRUE(program.printed("A: 1", 2)) << program.console();
}

}
