// What every class the start-up registers answers about itself: its
// attributes in table order with their types, flags and attributes of
// attributes, its prototype, its methods and the keys of its extras. Read
// twice, the second time after the first made every lazy part, the answers
// agree. With ZOV_CLASS_DUMP set the first reading is written to that file,
// so that two builds can be compared (with address randomisation off: the
// tables' orders follow the symbols' addresses).
#include "app/interfaces/interfaces.h"
#include "app/startup/startup.h"

#include "core/object/interfaces/zovcore_interface.h"

#include "support/class_answers.h"
#include "support/kernel_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(class_answers, are_the_same_read_before_and_after_every_lazy_part_is_made)
{
    zov_test::kernel_init_editor();
    // The program's table, which builds the box classes' prototypes.
    zovcore_set_interface(zovapp_zovcore_interface_table());
    jpatcher_api_init();
    EXPECT_TRUE(zov_test::class_answers_agree_read_twice());
}

} // namespace
