// A refused audio capture is told on the console: its window comes forward
// and its patcher carries the error bar with the "authorize" button.
#include "tests/ui/console/viewer/console_window_fixture.h"

#include "app/interfaces/interfaces.h"
#include "app/platform/avauthchecker.h"
#include "core/object/interfaces/zovcore_interface.h"
#include "patcher/record/jpatcher_obtrusive.h"
#include "ui/console/viewer/zovwindowcontroller.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

namespace {

TEST(avauthchecker_warning, a_refusal_shows_the_error_bar_on_the_console_with_no_patcher_window_open)
{
    zov_test::console_window_classes(ZOV_TARGET_EDITOR_NODB);
    zovcore_set_interface(zovapp_zovcore_interface_table());
    ASSERT_EQ(zovwindowcontroller_getstandalonepatcher(), nullptr);
    avauthchecker_warnaudiocapturedenied();
    avauthchecker_warnaudiocapturedenied(); // the same error is not queued twice
    zovcore_set_interface(nullptr);

    t_object *console = zovwindowcontroller_getstandalonepatcher();
    ASSERT_NE(console, nullptr);
    ASSERT_EQ(jpatcher_obtrusiveerror_count(console), 1);
    const char *message = nullptr, *link = nullptr, *hyperlink = nullptr;
    t_symbol *id = nullptr;
    ASSERT_EQ(jpatcher_get_obtrusiveerror(console, 0, nullptr, &message, nullptr, nullptr, &link, &hyperlink, &id), 0);
    EXPECT_STREQ(message, "audio capture not authorized");
    EXPECT_STREQ(link, "authorize");
    EXPECT_EQ(id, gensym("authaudiocapture"));
    object_free(console);
}

} // namespace
