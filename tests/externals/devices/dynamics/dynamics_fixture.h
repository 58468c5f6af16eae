// The dynamics devices and objects as bundles loaded by name, from copies
// beside the distortion devices (their reference pages are written there),
// rendered offline at the rates they are checked at.
#pragma once

#include "externals/devices/distortion_fixture.h"

#include <initializer_list>

namespace zov_test {

class dynamics_devices : public distortion_devices {
protected:
    static void SetUpTestSuite()
    {
        distortion_devices::SetUpTestSuite();
        const char *build = std::getenv("ZOV_TEST_BINARY_DIR");
        const std::string from = std::string(build ? build : ".") + "/app/bin/externals/";
        for (const char *b : {"kel.device.compressor~.zvo", "kel.dsp.transientdesign~.zvo", "kel.dsp.envfollower~.zvo",
                              "kel.dsp.compander~.zvo", "kel.dsp.expshaper~.zvo", "kel.dsp.noisyshapes~.zvo",
                              "kel.dsp.dfm~.zvo", "kel.dsp.vowel~.zvo", "kel.dsp.murk~.zvo", "kel.dsp.chorus~.zvo",
                              "kel.dsp.ensemble~.zvo", "kel.device.channeleq~.zvo"})
            if (fs::exists(from + b))
                fs::copy(from + b, fs::path(*folder / "bundles") / b, fs::copy_options::recursive);
    }

    static constexpr double kRates[] = {44100.0, 48000.0, 96000.0};

    // Inputs 1.. into the box's first inlets, its outlet 0 to output 1.
    t_object *wired(const std::string &text, long inputs)
    {
        t_object *b = box(text), *dac = box("dac~ 1");
        for (long i = 0; i < inputs; ++i)
            connect(box("zovtest.in~ " + std::to_string(i + 1)), 0, b, i);
        connect(b, 0, dac, 0);
        return b;
    }
    static std::string reference_page(const char *name)
    {
        return read_file(*folder / (std::string("docs/") + name + ".zovref.xml"));
    }
    static std::vector<double> tone(size_t n, double amplitude, double step, size_t on = 0, size_t off = ~size_t{})
    {
        std::vector<double> x(n);
        for (size_t i = on; i < n && i < off; ++i)
            x[i] = amplitude * std::sin(step * static_cast<double>(i - on));
        return x;
    }
};

} // namespace zov_test
