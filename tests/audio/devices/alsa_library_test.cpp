// libasound is opened by the first call that needs a device, not when the
// device types are made: a program of its own, so that no other test has
// opened it before. The error handler set before it opens is the one the
// library reports through afterwards.
#include "audio/devices/alsa_library.h"

#include "support/library_loaded.h"

#include <gtest/gtest.h>
#include <juce_audio_devices/juce_audio_devices.h>

#include <alsa/asoundlib.h>
#include <dlfcn.h>

#include <cerrno>
#include <cstdarg>
#include <memory>
#include <string>

namespace {

std::string reported_function;
int reported = 0;

void report(const char *, int, const char *function, int, const char *, ...)
{
    reported_function = function ? function : "";
    ++reported;
}

TEST(alsa_library, is_opened_by_the_first_device_call_with_the_handler_set_before)
{
    std::unique_ptr<juce::AudioIODeviceType> type(juce::AudioIODeviceType::createAudioIODeviceType_ALSA());
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->getTypeName(), "ALSA");
    // Made, its handler set, and ours after it, as the MIDI driver's set-up does.
    EXPECT_EQ(snd_lib_error_set_handler(report), 0);
    EXPECT_EQ(snd_config_update_free_global(), 0);
    EXPECT_FALSE(zov_test::library_loaded("libasound.so.2"));

    snd_pcm_t *pcm = nullptr;
    EXPECT_LT(snd_pcm_open(&pcm, "zov_no_such_pcm", SND_PCM_STREAM_PLAYBACK, 0), 0);
    EXPECT_EQ(pcm, nullptr);
    void *library = dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr);
    EXPECT_TRUE(alsa_library());
    EXPECT_EQ(reported, 1);
    EXPECT_EQ(reported_function, "snd_pcm_open_noupdate");

    // Each call answers what the library's own answers.
    using strerror_call = const char *(*)(int);
    auto own_strerror = reinterpret_cast<strerror_call>(dlsym(library, "snd_strerror"));
    ASSERT_NE(own_strerror, nullptr);
    for (int code : {0, -ENOENT, -EPIPE, -ESTRPIPE, -EINVAL})
        EXPECT_STREQ(snd_strerror(code), own_strerror(code)) << code;
    using size_call = size_t (*)();
    const struct {
        const char *name;
        size_t (*forwarded)();
    } sizes[] = {
        {"snd_pcm_hw_params_sizeof", snd_pcm_hw_params_sizeof},
        {"snd_pcm_sw_params_sizeof", snd_pcm_sw_params_sizeof},
        {"snd_ctl_card_info_sizeof", snd_ctl_card_info_sizeof},
        {"snd_seq_port_info_sizeof", snd_seq_port_info_sizeof},
    };
    for (const auto &row : sizes) {
        auto own = reinterpret_cast<size_call>(dlsym(library, row.name));
        ASSERT_NE(own, nullptr) << row.name;
        EXPECT_EQ(row.forwarded(), own()) << row.name;
        EXPECT_GT(row.forwarded(), 0u) << row.name;
    }

    // A handler set once the library is open is handed straight over.
    snd_lib_error_set_handler(nullptr);
    snd_lib_error_set_handler(report);
    EXPECT_LT(snd_pcm_open(&pcm, "zov_no_such_pcm", SND_PCM_STREAM_CAPTURE, 0), 0);
    EXPECT_EQ(reported, 2);

    // The scan and the type's end (which clears the handler and frees the
    // configuration) go through the open library.
    type->scanForDevices();
    type->getDeviceNames(false);
    type.reset();
    EXPECT_TRUE(zov_test::library_loaded("libasound.so.2"));
    dlclose(library);
}

} // namespace
