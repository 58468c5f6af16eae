// The reverb and spectral devices as bundles loaded by name, from copies
// in the distortion devices' folder (their reference pages are written
// beside them).
#pragma once

#include "externals/devices/distortion_fixture.h"

namespace zov_test {

class kel_devices : public distortion_devices {
protected:
    static void SetUpTestSuite()
    {
        distortion_devices::SetUpTestSuite();
        const char *build = std::getenv("ZOV_TEST_BINARY_DIR");
        const std::string from = std::string(build ? build : ".") + "/app/bin/externals/";
        for (const char *b : {"kel.device.reverb~.zvo", "kel.device.frezzo~.zvo", "kel.device.tonari~.zvo"})
            fs::copy(from + b, fs::path(*folder / "bundles") / b, fs::copy_options::recursive);
    }

    // The first channel into the device, its two outlets to the outputs.
    t_object *wired_mono(const std::string &text)
    {
        t_object *in = box("zovtest.in~ 1"), *b = box(text), *dac = box("dac~ 1 2");
        connect(in, 0, b, 0);
        connect(b, 0, dac, 0);
        connect(b, 1, dac, 1);
        return b;
    }
};

} // namespace zov_test
