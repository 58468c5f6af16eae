// The chorus-family (the vibrato among them), channel EQ and voice filter
// devices as bundles loaded by name, from copies beside the distortion
// devices (their reference pages are written there), rendered offline at
// the rates they are checked at.
#pragma once

#include "externals/devices/dynamics_fixture.h"

#include "support/console_capture.h"
#include "zov/legacy.h"

namespace zov_test {

class effects_devices : public dynamics_devices {
protected:
    static void SetUpTestSuite()
    {
        dynamics_devices::SetUpTestSuite();
        const char *build = std::getenv("ZOV_TEST_BINARY_DIR");
        const std::string from = std::string(build ? build : ".") + "/app/bin/externals/";
        for (const char *b : {"kel.dsp.chorus~.zvo", "kel.dsp.ensemble~.zvo", "kel.dsp.vibrato~.zvo",
                              "kel.device.channeleq~.zvo", "kel.dsp.dfm~.zvo", "kel.dsp.vowel~.zvo", "kel.dsp.murk~.zvo"})
            if (fs::exists(from + b))
                fs::copy(from + b, fs::path(*folder / "bundles") / b, fs::copy_options::recursive);
    }

    static constexpr double kRates[] = {44100.0, 48000.0, 96000.0};

    static std::string reference_page(const char *name)
    {
        return read_file(*folder / (std::string("docs/") + name + ".zovref.xml"));
    }
    // Input 1 into a mono device, its outlet to output 1.
    t_object *wired_mono(const std::string &text)
    {
        t_object *b = box(text), *dac = box("dac~ 1");
        connect(box("zovtest.in~ 1"), 0, b, 0);
        connect(b, 0, dac, 0);
        return b;
    }
    // Made under the first engine version that has it, refused with the
    // version check's text under the one before.
    void expect_refused_before_zov_9(const char *name)
    {
        const long ours = zovversion();
        for (long version : {0x08FFL, 0x0900L}) {
            zovversion_set(version);
            console_capture console;
            t_object *x = make(name);
            EXPECT_EQ(x != nullptr, version >= 0x900) << name << std::hex << version;
            if (!x) {
                EXPECT_EQ(console.texts(), std::vector<std::string>{"Kelmara DSP objects require Zov 9 or later"})
                    << name;
            } else {
                object_free(x);
            }
        }
        zovversion_set(ours);
    }
    static void expect_same(const std::vector<double> &got, const std::vector<double> &want, const std::string &what)
    {
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i)
            ASSERT_EQ(got[i], want[i]) << what << " frame " << i;
    }
    static void expect_same(const std::vector<std::vector<double>> &got, const std::vector<std::vector<double>> &want,
                            const std::string &what)
    {
        for (size_t ch = 0; ch < 2; ++ch)
            expect_same(got[ch], want[ch], what + " channel " + std::to_string(ch));
    }
};

} // namespace zov_test
