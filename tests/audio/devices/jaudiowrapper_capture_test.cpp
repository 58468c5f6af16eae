// Opening a device with inputs checks the application's capture permission.
#include "audio/devices/device_types.h"
#include "audio/devices/jaudiowrapper.h"

#include "app/platform/avauthchecker.h"
#include "support/console_capture.h"
#include "support/fake_audio_device.h"
#include "support/kernel_fixture.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using zov_test::FakeAudioDeviceType;

// The fake device type is registered once and lives for the whole suite, while the authorisation
// state is process-wide. Each test therefore resets the fake before use, and TearDown puts the
// state back to 3, the authorised one.
class JAudioWrapperCaptureTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        jaudiowrapper_initclass();
        auto fake = std::make_unique<FakeAudioDeviceType>("Fake");
        // The raw pointer is taken before the move: ownership passes to the list of types, and the
        // unique_ptr is empty afterwards.
        s_fake = fake.get();
        device_types_add(std::move(fake));
    }

    void TearDown() override { avauthchecker_setstate(3); }

    // The console's texts from starting a wrapper's default device; the
    // inputs it opened are kept in opened, read before the wrapper (and its
    // device with it) is freed.
    std::vector<std::string> start_with(long state, const juce::StringArray &inputs)
    {
        s_fake->reset();
        s_fake->spec.inputs = inputs;
        avauthchecker_setstate(state);
        // A local owner is enough because the wrapper is freed before this function returns.
        t_object owner{};
        zov_test::console_capture console;
        void *x = object_new(gensym("nobox"), gensym("jaudiowrapper"), &owner, gensym("Fake"));
        object_method(x, gensym("start"));
        EXPECT_TRUE(s_fake->last->isPlaying());
        opened = s_fake->last->opened_inputs.countNumberOfSetBits();
        object_free(x);
        return console.texts();
    }

    static inline FakeAudioDeviceType *s_fake = nullptr;
    // Starts at -1 so that a count never taken differs from a device opened with zero inputs.
    int opened = -1;
};

TEST_F(JAudioWrapperCaptureTest, inputs_are_opened_in_every_case_and_a_decided_refusal_is_told)
{
    const struct {
        const char *name;
        long state;
        juce::StringArray inputs;
        std::vector<std::string> posted;
        // What the request query answers after the start. It stays 0 just for the undecided state
        // without inputs, as nothing made the wrapper ask.
        long decided_after;
    } cases[] = {
        {"authorised", 3, {"a"}, {}, 1},
        {"denied", 2, {"a", "b"}, {"audio capture not authorized"}, 1},
        {"restricted", 1, {"a"}, {"audio capture not authorized"}, 1},
        // Not asked yet: asked now; the answer comes later.
        {"undecided", 0, {"a"}, {}, 1},
        // No inputs: nothing to ask.
        {"denied without inputs", 2, {}, {}, 1},
        {"undecided without inputs", 0, {}, {}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(start_with(c.state, c.inputs), c.posted);
        EXPECT_EQ(opened, c.inputs.size());
        EXPECT_EQ(avauthchecker_hasrequestedaudioauthorization(), c.decided_after);
    }
}

TEST_F(JAudioWrapperCaptureTest, a_refused_answer_is_told_and_nothing_reopened)
{
    s_fake->reset();
    t_object owner{};
    void *x = object_new(gensym("nobox"), gensym("jaudiowrapper"), &owner, gensym("Fake"));
    object_method(x, gensym("start"));
    // Counted after the start, so the comparison at the end covers the two answers alone.
    const int opens = s_fake->last->opens;
    // Capturing begins after the start, which keeps anything posted by the opening itself out of
    // the texts.
    zov_test::console_capture console;
    // The answer travels as a pointer-sized integer: 1 is a grant and posts nothing, 0 is a
    // refusal and posts the message.
    object_method(x, gensym("audiocaptureauth"), reinterpret_cast<void *>(1));
    EXPECT_TRUE(console.texts().empty());
    object_method(x, gensym("audiocaptureauth"), reinterpret_cast<void *>(0));
    EXPECT_EQ(console.texts(), std::vector<std::string>{"audio capture not authorized"});
    EXPECT_EQ(s_fake->last->opens, opens);
    object_free(x);
}

} // namespace
