// Quitting with a wrapper still alive: its device goes before the types.
#include "audio/devices/device_types.h"
#include "audio/devices/jaudiowrapper.h"

#include "support/dsp_recorder.h"
#include "support/fake_audio_device.h"
#include "support/kernel_fixture.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/quittask.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Filled in by the type's destructor and kept outside it, because the type no longer exists when
// the test looks.
bool s_type_deleted = false;
int s_devices_at_type_deletion = -1;

// Records how many devices are alive while the type is being destroyed. The derived destructor
// runs before the base's, so the inherited count can still be read there.
class WatchedType : public zov_test::FakeAudioDeviceType {
public:
    ~WatchedType() override
    {
        s_type_deleted = true;
        s_devices_at_type_deletion = alive;
    }
};

TEST(JAudioWrapperQuit, deletes_the_devices_of_live_wrappers_before_their_types)
{
    zov_test::kernel_init();
    jaudiowrapper_initclass();
    device_types_add(std::make_unique<WatchedType>());
    zov_test::dsp_recorder dsp;
    t_object owner{};
    void *x = object_new(gensym("nobox"), gensym("jaudiowrapper"), &owner, gensym("Fake"));
    ASSERT_NE(x, nullptr);
    object_method(x, gensym("start"));
    // Drops what the start told, so the later comparison holds just the notices caused by
    // quitting.
    dsp.clear();

    // Made at registration, as no toolkit runs here.
    ASSERT_NE(juce::MessageManager::getInstanceWithoutCreating(), nullptr);
    quittask_exec();
    EXPECT_EQ(juce::MessageManager::getInstanceWithoutCreating(), nullptr);
    EXPECT_TRUE(s_type_deleted);
    // Zero means the playing device was deleted first; 1 would mean it had outlived the type that
    // made it, and -1 that the destructor had not run.
    EXPECT_EQ(s_devices_at_type_deletion, 0);
    EXPECT_EQ(dsp.notices(), std::vector<std::string>{"notifystopped"});

    // The wrapper still answers, as one without a device, and frees.
    t_symbol **names = nullptr;
    long count = 0;
    object_method(x, gensym("getdevicenames"), reinterpret_cast<void *>(1), &names, &count);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(names[0]->s_name, "None");
    sysmem_freeptr(names);
    // Starting without a device has to be harmless, as the wrapper outlives the quit.
    object_method(x, gensym("start"));
    object_free(x);
    void *list = object_new(gensym("nobox"), gensym("jaw_typelist"));
    t_symbol **types = nullptr;
    // Set to -1 so that the 0 below must have been written by the call.
    count = -1;
    object_method(list, gensym("gettypes"), &types, &count);
    EXPECT_EQ(count, 0);
    object_free(list);
}

} // namespace
