// The console's list takes dropped files in the application and none inside
// a host, where the host's own views take them.
#include "tests/ui/console/viewer/console_fixture.h"

#include "app/plugin/plugin_build.h"
#include "support/component_holder_view.h"
#include "ui/console/viewer/event_viewer_component.h"
#include "ui/console/viewer/zovviewerbox.h"

#include "patcher/documents/jpatcher_newobject.h"

#include <memory>

namespace {

using zov_test::console_test;

class event_viewer_host_test : public console_test {};

// One program is either build: the application's answer first, then the
// switch goes on as the plug-in library's load would turn it.
TEST_F(event_viewer_host_test, files_are_taken_only_outside_a_host)
{
    t_object *box = newobject_sprintf(patcher(), "@zovclass zovviewerbox @patching_rect 0 0 400 200");
    ASSERT_NE(box, nullptr);
    {
        auto component = zov_test::component_for_new_view<EventViewerComponent>(box);
        ASSERT_NE(component, nullptr);
        const juce::StringArray files{"/tmp/a.zovpat"};
        EXPECT_TRUE(component->isInterestedInFileDrag(files));
        zov_plugin_build_set("");
        EXPECT_FALSE(component->isInterestedInFileDrag(files));
    }
    object_free(box);
}

} // namespace
