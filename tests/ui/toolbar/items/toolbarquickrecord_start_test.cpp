// Quick record in a program whose audio classes are missing: the toolbar
// item and its controller post nothing until the user records.
#include "tests/ui/toolbar/item_fixture.h"
#include "platform/uiboxes/uiboxes.h"
#include "patcher/record/jpatcher.h"
#include "support/console_capture.h"
#include "support/temp_home.h"
#include "ui/newobj/jnewobj.h"
#include "ui/toolbar/items/toolbarquickrecord.h"
#include "zov/path.h"

#include <filesystem>
#include <string>

namespace {

class quickrecord_start_test : public zov_test::toolbar_item_fixture {
protected:
    static void SetUpTestSuite()
    {
        toolbar_item_fixture::SetUpTestSuite();
        zov_patcher_init();
        jnewobj_initclass();
        zov_uiboxes::flonum_initclass();
        home = new zov_test::temp_home;
        std::filesystem::create_directories(*home / ("Documents/" + std::string(path_userzovfoldername())));
        toolbarquickrecord_initclass();
    }

    static inline zov_test::temp_home *home = nullptr;
};

}

TEST_F(quickrecord_start_test, the_missing_audio_classes_speak_only_when_recording_starts)
{
    zov_test::console_capture console;
    auto &holder = hold("toolbartestquickrecord", "toolbarquickrecord", 34);
    ASSERT_NE(component_of<ToolbarQuickRecordComponent>(holder), nullptr);
    t_toolbarquickrecord_controller *c = toolbarquickrecord_controller();
    ASSERT_NE(c, nullptr);
    zov_stopglobalrecord();
    EXPECT_EQ(console.texts(), std::vector<std::string>{});
    EXPECT_EQ(c->patcher, nullptr);

    zov_startglobalrecord();
    EXPECT_EQ(c->recording, 1);
    ASSERT_NE(c->patcher, nullptr);
    // Each missing class once; the placeholders left in their boxes are told nothing.
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"adoutput~: No such object", "sfrecord~: No such object",
                                                         "dac~: No such object"}));
    // The patcher is made once: a second recording says nothing again.
    zov_stopglobalrecord();
    console.clear();
    zov_startglobalrecord();
    zov_stopglobalrecord();
    EXPECT_EQ(console.texts(), std::vector<std::string>{});
    EXPECT_EQ(c->recording, 0);
}
