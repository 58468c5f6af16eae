// The generator-only voice oscillators as bundles loaded by name, beside
// the other voice devices, rendered offline at the rates they are checked at.
#pragma once

#include "externals/devices/dynamics/dynamics_fixture.h"

#include "support/console_capture.h"
#include "zov/legacy.h"

namespace zov_test {

class voice_oscillator_devices : public dynamics_devices {
protected:
    static void SetUpTestSuite()
    {
        dynamics_devices::SetUpTestSuite();
        const char *build = std::getenv("ZOV_TEST_BINARY_DIR");
        const std::string from = std::string(build ? build : ".") + "/app/bin/externals/";
        for (const char *b : {"kel.dsp.shepard~.zvo", "kel.dsp.subosc~.zvo", "kel.dsp.simplefm~.zvo",
                              "kel.dsp.squarefifth~.zvo", "kel.dsp.fmbass~.zvo", "kel.dsp.squaresync~.zvo"})
            fs::copy(from + b, fs::path(*folder / "bundles") / b, fs::copy_options::recursive);
    }

    static constexpr double kOscillatorRates[] = {32000.0, 44100.0, 48000.0, 96000.0};

    // The device's outlet to output 1; no input.
    t_object *sounding(const std::string &text)
    {
        t_object *b = box(text);
        connect(b, 0, box("dac~ 1"), 0);
        return b;
    }
    static void expect_same(const std::vector<double> &got, const std::vector<double> &want, const std::string &what)
    {
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i)
            ASSERT_EQ(got[i], want[i]) << what << " frame " << i;
    }
};

} // namespace zov_test
