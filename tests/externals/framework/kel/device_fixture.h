// Devices on the audio device wrapper, as boxes of a patcher rendered by
// the offline driver; their blocks' setter calls are read from the log
// the device posts.
#pragma once

#include "externals/framework/min_fixture.h"

#include "patcher/documents/jpatcher_newobject.h"
#include "platform/audio/zovaudio_offline.h"
#include "support/patcher_fixture.h"
#include "ui/newobj/jnewobj.h"
#include "zov/attr.h"
#include "zov/audio.h"
#include "zov/dispatch.h"
#include "zov/inlet.h"
#include "zov/jbox.h"
#include "core/sched/timing/sched_poll.h"
#include "zov/sched.h"
#include "zov/sysmem.h"

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace zov_test {

// Gives the device tests a patcher, an offline driver with three inputs and two outputs, and
// helpers that make boxes, draw cords, render whole vectors and read back the calls a block
// received. A test makes its box, starts the engine, renders, and then has log turn the lines the
// device posts into setter_call records, which only and lines filter and print. The rate and
// vector size are changed through open, because render counts its frames in the size kept there.
// Without the build folder's environment variable, paths start at the current folder.
inline std::string device_fixtures()
{
    const char *build = std::getenv("ZOV_TEST_BINARY_DIR");
    return std::string(build ? build : ".") + "/tests/fixtures/externals/devices";
}

// Copies of delivered bundles in root, where a search path of that folder
// finds them alone.
inline void copy_delivered_bundles(const std::string &root, std::initializer_list<const char *> bundles)
{
    const char *build = std::getenv("ZOV_TEST_BINARY_DIR");
    const std::string from = std::string(build ? build : ".") + "/app/bin/externals/";
    // root may exist already, but a bundle that is missing, or whose files were copied there
    // before, makes the copy below throw.
    std::filesystem::create_directories(root);
    for (const char *b : bundles)
        std::filesystem::copy(from + b, root + "/" + b, std::filesystem::copy_options::recursive);
}

// One setter call: "name value @sample".
struct setter_call {
    std::string name;
    // Kept as text so that a list such as 0.25,0.75 fits; number then reads its first element
    // only.
    std::string value;
    // Stays -1 when the line has no @ part.
    long sample = -1;
    double number() const { return std::strtod(value.c_str(), nullptr); }
};

class device_test : public min_test {
protected:
    // render fills its input array with exactly three pointers, so a change here needs one there
    // too.
    static constexpr long kChannels = 3;

    static void SetUpTestSuite()
    {
        min_test::SetUpTestSuite();
        z_sysinit(0);
        zovaudio_offline_register_testclasses();
        jnewobj_initclass();
    }
    void SetUp() override
    {
        search_path_set({device_fixtures()});
        open(44100, 64);
    }
    void TearDown() override
    {
        zovaudio_stop();
        min_test::TearDown();
    }
    void open(double sr, long vs)
    {
        // render multiplies by this size: at 32, two vectors are 64 frames.
        m_vs = vs;
        ASSERT_EQ(zovaudio_offline_open(sr, vs, kChannels, 2), 0);
    }

    t_object *box(const std::string &text)
    {
        return newobject_sprintf(p.patcher(), "@zovclass newobj @text \"%s\" @patching_rect 0 0 80 20",
                                 text.c_str());
    }
    // Cords go to the box, attributes and messages to the object inside it.
    static t_object *object_of(t_object *b) { return jbox_get_object(b); }
    // A float into inlet k of the object, through the proxy beyond the first.
    static void send_float(t_object *object, long inlet, double v)
    {
        t_atom a;
        atom_setfloat(&a, v);
        typedmess(inlet == 0 ? static_cast<void *>(object) : inlet_nth(object, inlet), gensym("float"), 1, &a);
    }
    void connect(t_object *from, long outlet, t_object *to, long inlet)
    {
        t_atom av[4];
        atom_setobj(av, from);
        atom_setlong(av + 1, outlet);
        atom_setobj(av + 2, to);
        atom_setlong(av + 3, inlet);
        t_atom rv;
        object_method_typed(p.patcher(), gensym("connect"), 4, av, &rv);
    }

    // Vectors of the inputs (missing channels silent); the two outputs.
    std::vector<std::vector<double>> render(long vectors, const std::vector<std::vector<double>> &in = {})
    {
        const long frames = vectors * m_vs;
        std::vector<std::vector<double>> inputs(kChannels, std::vector<double>(static_cast<size_t>(frames)));
        // Copies what fits: a shorter channel is followed by zeros, and samples or channels beyond
        // the driver's are dropped.
        for (size_t c = 0; c < in.size() && c < inputs.size(); ++c)
            for (size_t i = 0; i < in[c].size() && i < inputs[c].size(); ++i)
                inputs[c][i] = in[c][i];
        std::vector<std::vector<double>> out(2, std::vector<double>(static_cast<size_t>(frames)));
        const double *ins[kChannels] = {inputs[0].data(), inputs[1].data(), inputs[2].data()};
        double *outs[] = {out[0].data(), out[1].data()};
        EXPECT_EQ(zovaudio_offline_render(ins, outs, frames), frames);
        return out;
    }

    // The calls logged since the last read.
    static std::vector<setter_call> log(t_object *device)
    {
        // The capture starts before the message is sent, so it holds the log's lines and nothing
        // posted earlier. Tests also call this just to empty the log before the part they check.
        console_capture console;
        object_method_typed(device, gensym("log"), 0, nullptr, nullptr);
        std::vector<setter_call> calls;
        for (const std::string &line : console.texts()) {
            // The line is split at blanks, so neither a name nor a value may contain one; a list
            // has commas.
            std::istringstream in(line);
            setter_call c;
            std::string at;
            in >> c.name >> c.value >> at;
            if (at.size() > 1 && at[0] == '@')
                c.sample = std::strtol(at.c_str() + 1, nullptr, 10);
            calls.push_back(c);
        }
        return calls;
    }
    static std::vector<setter_call> only(const std::vector<setter_call> &calls, const std::string &name)
    {
        std::vector<setter_call> out;
        for (const setter_call &c : calls)
            if (c.name == name)
                out.push_back(c);
        return out;
    }
    // Writes each call back in the log's form with the value's text untouched, so a comparison
    // sees the digits as they were posted.
    static std::vector<std::string> lines(const std::vector<setter_call> &calls)
    {
        std::vector<std::string> out;
        for (const setter_call &c : calls)
            out.push_back(c.name + " " + c.value + " @" + std::to_string(c.sample));
        return out;
    }

    patcher_fixture p;
    long m_vs = 64;
};

} // namespace zov_test
