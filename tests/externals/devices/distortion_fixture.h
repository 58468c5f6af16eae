// The distortion devices as bundles loaded by name from copies in a
// folder of their own (their reference pages are written beside it),
// wired between two test inputs and the outputs, rendered offline.
#pragma once

#include "externals/framework/kel/device_fixture.h"

#include "core/object/messages/dispatch.h"
#include "support/log_files.h"

#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/inlet.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace zov_test {

namespace fs = std::filesystem;

// A path that cannot be opened gives an empty string, not an error, so a missing page shows up as
// a failed search in the caller.
inline std::string read_file(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The copied bundles sit in one static folder shared by the whole suite, while the search path is
// set again before each test. Derived fixtures can add bundles to the same folder once this suite
// setup has run.
class distortion_devices : public device_test {
protected:
    static void SetUpTestSuite()
    {
        device_test::SetUpTestSuite();
        // Copies, so that the pages are written beside them and not into
        // the build tree.
        folder = std::make_unique<zov_test::temp_folder>();
        const char *build = std::getenv("ZOV_TEST_BINARY_DIR");
        const std::string from = std::string(build ? build : ".") + "/app/bin/externals/";
        fs::create_directories(*folder / "bundles");
        // Without an error code argument fs::copy throws when a bundle has not been built, which
        // fails the suite here and not at the first box that needs it.
        for (const char *b : {"kel.dsp.saturator~.zvo", "kel.dsp.waveshaper~.zvo", "kel.device.bitzel~.zvo",
                              "kel.dsp.fuzz~.zvo", "kel.dsp.distortion~.zvo", "kel.dsp.overdrive~.zvo"})
            fs::copy(from + b, *folder / "bundles" + "/" + fs::path(b).filename().string(),
                     fs::copy_options::recursive);
    }
    static void TearDownTestSuite() { folder.reset(); }
    void SetUp() override
    {
        device_test::SetUp();
        zov_test::search_path_set({*folder / "bundles"});
    }

    // Left and right through the device to the outputs.
    t_object *wired(const std::string &text)
    {
        t_object *l = box("zovtest.in~ 1"), *r = box("zovtest.in~ 2"), *b = box(text), *dac = box("dac~ 1 2");
        connect(l, 0, b, 0);
        connect(r, 0, b, 1);
        connect(b, 0, dac, 0);
        connect(b, 1, dac, 1);
        return b;
    }
    static std::vector<double> test_signal(size_t n, double amplitude, double step)
    {
        std::vector<double> x(n);
        // The constant 0.1 makes the signal lopsided: amplitude 0.5 swings from -0.4 to 0.6, so a
        // device that treats the two signs differently shows it.
        for (size_t i = 0; i < n; ++i)
            x[i] = amplitude * std::sin(step * static_cast<double>(i)) + 0.1;
        return x;
    }
    // The block's output for the same two inputs.
    template <typename Block, typename Convert>
    static void expect_block_output(Block &s, Convert tick, const std::vector<std::vector<double>> &in,
                                    const std::vector<std::vector<double>> &out, const char *what)
    {
        // The block carries state from one tick to the next, so the samples go through in order,
        // once each. Equality is exact, and the first mismatch leaves only this helper, not the
        // calling test.
        for (size_t i = 0; i < in[0].size(); ++i) {
            const auto [l, r] = tick(s, static_cast<float>(in[0][i]), static_cast<float>(in[1][i]));
            ASSERT_EQ(out[0][i], static_cast<double>(l)) << what << " " << i;
            ASSERT_EQ(out[1][i], static_cast<double>(r)) << what << " " << i;
        }
    }
    static std::string assist(t_object *device, long kind, long i)
    {
        // Starts empty, so a device that writes nothing for this port yields "". Kind 1 asks about
        // an inlet, kind 2 about an outlet.
        char text[256] = "";
        object_method(device, gensym("assist"), nullptr, kind, i, text);
        return text;
    }
    static std::string refpage_name(t_object *device)
    {
        auto fn = fn_cast<void (*)(void *, char *)>(object_getmethod(device, gensym("wrapper_refpagename")));
        if (!fn)
            return "(none)";
        char buffer[64];
        // Filling with x exposes a name written without its closing zero: the returned string then
        // runs on into the x's, up to 64 characters.
        std::fill(std::begin(buffer), std::end(buffer), 'x');
        fn(device, buffer);
        return std::string(buffer, strnlen(buffer, sizeof(buffer)));
    }

    static std::unique_ptr<zov_test::temp_folder> folder;
};
// Inline lets several test sources include this header without defining the pointer twice.
inline std::unique_ptr<zov_test::temp_folder> distortion_devices::folder;

} // namespace zov_test
