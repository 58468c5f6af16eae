#pragma once

// The voice oscillator devices loaded by name, with the fixed noise seed
// in every bundle, and the checks their object tests share: parameters,
// ports and reference page from a table, the version check, and a render
// compared sample by sample with a block ticked here.

#include "externals/devices/dynamics/dynamics_fixture.h"

#include "externals/dsp/fixed_seed.h"
#include "zov/legacy.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace zov_test {

class voice_devices : public dynamics_devices {
protected:
    static void SetUpTestSuite()
    {
        // Each bundle's copy of the library reads it when it is loaded.
        setenv("ZOV_DSP_FIXED_SEED", "1", 1);
        ++kelmara::dsp::FixedSeedSingleton::getInstance();
        dynamics_devices::SetUpTestSuite();
        const char *build = std::getenv("ZOV_TEST_BINARY_DIR");
        const std::string from = std::string(build ? build : ".") + "/app/bin/externals/";
        for (const char *b : {"kel.dsp.tarp~.zvo", "kel.dsp.plinkex~.zvo", "kel.dsp.crackle~.zvo",
                              "kel.dsp.noiseloop~.zvo", "kel.dsp.bubble~.zvo", "kel.dsp.rain~.zvo"})
            if (fs::exists(from + b))
                fs::copy(from + b, fs::path(*folder / "bundles") / b, fs::copy_options::recursive);
    }

    struct parameter_row {
        const char *name, *title;
        double value, high;
    };
    struct device_row {
        const char *name, *description, *tags;
        std::vector<parameter_row> parameters;
    };

    // Defaults, labels, clamping, one inlet per parameter, the outlet, the
    // reference page and the reset message.
    void expect_device(const device_row &d)
    {
        t_object *device = object_of(box(d.name));
        ASSERT_NE(device, nullptr) << d.name;
        for (const auto &r : d.parameters) {
            EXPECT_EQ(object_attr_getfloat(device, gensym(r.name)), r.value) << d.name << " " << r.name;
            t_object *a = static_cast<t_object *>(object_attr_get(device, gensym(r.name)));
            ASSERT_NE(a, nullptr) << d.name << " " << r.name;
            EXPECT_STREQ(object_attr_getsym(a, gensym("label"))->s_name, r.title);
            object_attr_setfloat(device, gensym(r.name), r.high * 2 + 1);
            EXPECT_EQ(object_attr_getfloat(device, gensym(r.name)), r.high) << d.name << " " << r.name;
            object_attr_setfloat(device, gensym(r.name), -1);
            EXPECT_EQ(object_attr_getfloat(device, gensym(r.name)), 0) << d.name << " " << r.name;
        }
        EXPECT_EQ(inlet_count(device), static_cast<long>(d.parameters.size())) << d.name;
        for (size_t i = 0; i < d.parameters.size(); ++i)
            EXPECT_EQ(assist(device, 1, static_cast<long>(i)), d.parameters[i].title) << d.name;
        EXPECT_EQ(assist(device, 2, 0), "mono channel") << d.name;
        EXPECT_EQ(refpage_name(device), d.name);
        EXPECT_NE(object_getmethod(device, gensym("reset")), nullptr) << d.name;
        const std::string page = reference_page(d.name);
        EXPECT_NE(page.find(std::string("<description>") + d.description + "</description>"), std::string::npos)
            << page;
        if (*d.tags)
            EXPECT_NE(page.find(std::string("<metadata name='tag'>") + d.tags + "</metadata>"), std::string::npos)
                << page;
        else
            EXPECT_EQ(page.find("<metadata name='tag'>"), std::string::npos) << page;
    }

    void expect_version_check(const std::vector<const char *> &names)
    {
        const long ours = zovversion();
        for (const char *name : names) {
            for (long version : {0x08FFL, 0x0900L}) {
                zovversion_set(version);
                zov_test::console_capture console;
                t_object *x = make(name);
                EXPECT_EQ(x != nullptr, version >= 0x900) << name << std::hex << version;
                if (!x)
                    EXPECT_EQ(console.texts(),
                              std::vector<std::string>{"Kelmara DSP objects require Zov 9 or later"})
                        << name;
                else
                    object_free(x);
            }
        }
        zovversion_set(ours);
    }

    // The device of text at each rate against the block made by make(rate)
    // and set up as the text does: `vectors` vectors, then "reset" and as
    // many again, the block reset before the next vector's first sample.
    template <typename Make> void expect_sounds_like(const std::string &text, Make make, long vectors)
    {
        for (double rate : kRates) {
            zovaudio_stop();
            open(rate, 64);
            t_object *b = box(text);
            connect(b, 0, box("dac~ 1"), 0);
            zovaudio_start();
            auto o = make(static_cast<float>(rate));
            expect_block(*o, render(vectors)[0], rate, "before");
            object_method_typed(object_of(b), gensym("reset"), 0, nullptr, nullptr);
            o->reset();
            expect_block(*o, render(vectors)[0], rate, "after");
            object_free(b);
        }
    }

    template <typename Block>
    static void expect_block(Block &o, const std::vector<double> &out, double rate, const char *what)
    {
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i], static_cast<double>(o.tick())) << what << " " << rate << " " << i;
    }
};

} // namespace zov_test
