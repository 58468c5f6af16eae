/*
 * Checks the system font name by symbol pointer, so the kernel must be started before gensym runs.
 */
#include "core/object/interfaces/preferences_interface.h"

#include "support/kernel_fixture.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

TEST(preferences_interface, the_system_font_is_lato_regular)
{
    zov_test::kernel_init();
    EXPECT_EQ(interface_preferences_getsystemfontname(), gensym("Lato Regular"));
}
