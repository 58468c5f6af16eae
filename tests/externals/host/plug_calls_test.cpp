// The plug-in interface calls of an object inside a host device, answered
// by the host stand-in's interface.
#include "support/dova_standin.h"
#include "support/kernel_fixture.h"
#include "support/patcher_fixture.h"

#include "zov/audio.h"
#include "zov/obex.h"
#include "zov/parameter.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

namespace {

TEST(PlugCalls, reach_the_buffer_and_the_audio_threads_output)
{
    zov_test::kernel_init();
    zov_test::patcher_fixture p;
    zov_test::dova_standin *host = zov_test::dova_standin_new(p.patcher());
    host->schedule_time = 1234.5;
    t_object *pi = nullptr;
    ASSERT_EQ(object_obex_lookup(p.patcher(), gensym("##pluginterface##"), &pi), ERR_NONE);

    t_object *buffer = pluginterface_audiobuffer(pi);
    ASSERT_NE(buffer, nullptr);
    // Starts at a value the host does not report, so a call that leaves it untouched fails the
    // comparison.
    double time = -1;
    audiobuffer_server_getschedtime(buffer, &time);
    EXPECT_EQ(time, 1234.5);

    t_object *out = pluginterface_automationoutput_audio(pi);
    ASSERT_NE(out, nullptr);
    t_param_automation_event records[2] = {};
    records[0].index = 3;
    records[0].value = 0.5f;
    records[0].ramp = 10;
    records[1].index = 4;
    // A write that was taken returns nonzero; refused ones return 0.
    EXPECT_NE(parambuffer_write(out, 1, 2, records), 0);
    ASSERT_EQ(host->records.size(), 2u);
    EXPECT_EQ(host->records[0].index, 3);
    EXPECT_EQ(host->records[0].ramp, 10);
    EXPECT_EQ(host->records[1].index, 4);

    // Without an interface or records nothing is asked.
    EXPECT_EQ(pluginterface_audiobuffer(nullptr), nullptr);
    EXPECT_EQ(pluginterface_automationoutput_audio(nullptr), nullptr);
    EXPECT_EQ(parambuffer_write(out, 1, 0, records), 0);
    EXPECT_EQ(parambuffer_write(nullptr, 1, 1, records), 0);
    EXPECT_EQ(host->records.size(), 2u);
    zov_test::dova_standin_free(host);
}

} // namespace
