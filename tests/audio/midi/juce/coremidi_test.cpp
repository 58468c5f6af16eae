// The "coremidi" driver lists the system's devices when first asked: the
// ports a lookup after start finds are those a scan of the devices finds.
#include "audio/midi/juce/coremidi.h"
#include "audio/midi/sysmidi.h"

#include "core/object/messages/dispatch.h"
#include "support/kernel_fixture.h"
#include "support/temp_home.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>
#include <juce_audio_devices/juce_audio_devices.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> names(long input)
{
    std::vector<std::string> out;
    for (long i = 0; t_midiportinfo *p = sysmidi_indextoport(i, input); ++i)
        out.push_back(p->name->s_name);
    return out;
}

TEST(coremidi, a_lookup_after_start_lists_what_a_scan_finds)
{
    zov_test::temp_home home;
    zov_test::kernel_init();
    sysmidi_createinstance();
    coremidi_initclass();
    auto *d = static_cast<t_sysmididriver *>(object_new(gensym("nobox"), gensym("coremidi")));
    ASSERT_NE(d, nullptr);
    object_method(&d->d_ob, gensym("mididriverinfo"));
    ASSERT_EQ(d->d_usable, 1);
    object_method(sysmidi_getinstance(), gensym("adddriver"), gensym("coremidi"), d);

    // The first question lists; a scan asked for after it changes nothing.
    const std::vector<std::string> first[2] = {names(0), names(1)};
    object_method(&d->d_ob, gensym("rescan"));
    EXPECT_EQ(names(0), first[0]);
    EXPECT_EQ(names(1), first[1]);
    EXPECT_EQ(static_cast<int>(first[0].size()), juce::MidiOutput::getAvailableDevices().size());
    EXPECT_EQ(static_cast<int>(first[1].size()), juce::MidiInput::getAvailableDevices().size());
}

}
