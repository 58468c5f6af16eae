// The limiter and utility devices as bundles loaded by name, from copies
// in the distortion devices' folder.
#pragma once

#include "externals/devices/distortion_fixture.h"

namespace zov_test {

// Puts device bundles in the folder the tests load from and offers helpers for checking a device
// from outside. Suite setup runs the base class first, because the copies go into the folder it
// provides. The attribute helpers set values by name and read them back from the device. The
// signal helpers produce a stereo input and run it through a block in the test, so that the result
// can be compared with the engine's output.
class dynamics_devices : public distortion_devices {
protected:
    static void SetUpTestSuite()
    {
        distortion_devices::SetUpTestSuite();
        // Without the variable the build tree is taken to be the current directory. Each bundle is
        // copied recursively under its own name, and a failed copy throws and so stops the suite
        // setup.
        const char *build = std::getenv("ZOV_TEST_BINARY_DIR");
        const std::string from = std::string(build ? build : ".") + "/app/bin/externals/";
        for (const char *b : {"kel.device.limiter~.zvo", "kel.device.utility~.zvo"})
            fs::copy(from + b, fs::path(*folder / "bundles") / b, fs::copy_options::recursive);
    }

    struct attribute_row {
        const char *name;
        const char *title;
        double value;
    };
    // Each attribute's default and label.
    static void expect_attributes(t_object *device, const std::vector<attribute_row> &rows)
    {
        for (const auto &r : rows) {
            EXPECT_EQ(object_attr_getfloat(device, gensym(r.name)), r.value) << r.name;
            // An attribute is an object too and holds its label as an attribute of its own. The
            // null check has to come before that read.
            t_object *a = static_cast<t_object *>(object_attr_get(device, gensym(r.name)));
            ASSERT_NE(a, nullptr) << r.name;
            EXPECT_STREQ(object_attr_getsym(a, gensym("label"))->s_name, r.title) << r.name;
        }
    }
    struct clamp_row {
        const char *name;
        double set, got;
    };
    static void expect_clamps(t_object *device, const std::vector<clamp_row> &rows)
    {
        // Each row leaves its limited value on the device, so later checks in the same test start
        // from there.
        for (const auto &c : rows) {
            object_attr_setfloat(device, gensym(c.name), c.set);
            EXPECT_EQ(object_attr_getfloat(device, gensym(c.name)), c.got) << c.name << " " << c.set;
        }
    }
    // The values of a list attribute.
    static std::vector<double> list_of(t_object *device, const char *name)
    {
        // Starting from zero and null lets the call supply the memory for the atoms, which has to
        // be released here once the values are copied out.
        long ac = 0;
        t_atom *av = nullptr;
        object_attr_getvalueof(device, gensym(name), &ac, &av);
        std::vector<double> v;
        for (long i = 0; i < ac; ++i)
            v.push_back(atom_getfloat(av + i));
        sysmem_freeptr(av);
        return v;
    }
    // Two channels of a test signal of n samples.
    static std::vector<std::vector<double>> stereo_signal(size_t n, double amplitude)
    {
        std::vector<std::vector<double>> x(2, std::vector<double>(n));
        for (size_t i = 0; i < n; ++i) {
            // The channels differ in level, frequency and phase, so swapped or mixed channels
            // cannot go unnoticed.
            x[0][i] = amplitude * std::sin(0.031 * static_cast<double>(i));
            x[1][i] = amplitude * 0.7 * std::sin(0.0077 * static_cast<double>(i) + 1.0);
        }
        return x;
    }
    // x through a block ticked here, sample by sample as the wrapper does.
    template <typename Block>
    static std::vector<std::vector<double>> through(Block &b, const std::vector<std::vector<double>> &x)
    {
        std::vector<std::vector<double>> out(2, std::vector<double>(x[0].size()));
        // The block keeps its state after the loop, so a second call with the same block continues
        // the sound. The length comes from the left channel, and the right one must be at least as
        // long.
        for (size_t i = 0; i < x[0].size(); ++i) {
            const auto y = b.tick({static_cast<float>(x[0][i]), static_cast<float>(x[1][i])});
            out[0][i] = y.left;
            out[1][i] = y.right;
        }
        return out;
    }
};

} // namespace zov_test
