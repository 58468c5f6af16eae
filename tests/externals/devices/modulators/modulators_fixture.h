// The envelope, LFO and modulator objects as bundles loaded by name, from copies in a
// folder of their own (their reference pages are written beside them),
// rendered offline with numbers sent from the test's thread between renders.
#pragma once

#include "externals/framework/kel/device_fixture.h"

#include "core/sched/timing/sched_poll.h"
#include "support/log_files.h"
#include "support/port_recorder.h"

#include "zov/attr.h"
#include "zov/inlet.h"
#include "zov/outlet.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace zov_test {

// The bundles are copied once for the whole suite, while the search path and the audio settings
// are renewed for every test.
class modulator_objects : public device_test {
protected:
    static void SetUpTestSuite()
    {
        device_test::SetUpTestSuite();
        folder = std::make_unique<temp_folder>();
        copy_delivered_bundles(*folder / "bundles",
                               {"dova.adsr~.zvo", "kel.dsp.stereolfo~.zvo", "kel.dsp.euclid~.zvo",
                                "kel.dsp.alternate~.zvo", "kel.dsp.ramp~.zvo", "kel.dsp.modulator~.zvo",
                                "kel.dsp.pulsate~.zvo", "kel.dsp.wander~.zvo", "kel.dsp.swarm~.zvo",
                                "kel.dsp.modalresonator~.zvo"});
    }
    // The folder is given up with the suite and not left to the destruction of static objects at
    // exit.
    static void TearDownTestSuite() { folder.reset(); }
    void SetUp() override
    {
        device_test::SetUp();
        // Objects are looked up in the copies' folder, so loading by name finds these bundles.
        search_path_set({*folder / "bundles"});
        // A test may leave audio running or open at another rate; stopping and opening again gives
        // the next one 48 kHz and vectors of 64.
        zovaudio_stop();
        open(48000, 64);
    }

    // The box with outlets 0 and 1 to the two outputs.
    t_object *wired_to_outputs(const std::string &text)
    {
        // Audio is not started here, so a test can still set attributes or add connections before
        // it calls zovaudio_start.
        t_object *b = box(text), *dac = box("dac~ 1 2");
        connect(b, 0, dac, 0);
        connect(b, 1, dac, 1);
        return b;
    }
    static void set(t_object *o, const char *name, double v) { object_attr_setfloat(o, gensym(name), v); }
    static double get(t_object *o, const char *name) { return object_attr_getfloat(o, gensym(name)); }
    static void send_list(t_object *object, long inlet, const std::vector<double> &values)
    {
        // The count is passed on as a short, so a list must stay within 32767 values.
        std::vector<t_atom> av(values.size());
        for (size_t i = 0; i < values.size(); ++i)
            atom_setfloat(&av[i], values[i]);
        // The leftmost inlet is the object itself; any other is reached through the inlet object
        // that inlet_nth finds.
        typedmess(inlet == 0 ? static_cast<void *>(object) : inlet_nth(object, inlet), gensym("list"),
                  static_cast<short>(av.size()), av.data());
    }
    static void send_message(t_object *object, const char *selector)
    {
        typedmess(object, gensym(selector), 0, nullptr);
    }
    static std::string assist(t_object *device, long kind, long i)
    {
        // Kind 1 asks about an inlet and 2 about an outlet. The buffer starts empty, so a method
        // that writes nothing gives an empty string.
        char text[256] = "";
        object_method(device, gensym("assist"), nullptr, kind, i, text);
        return text;
    }
    static std::string label_of(t_object *device, const char *name)
    {
        // An attribute is an object with attributes of its own, and the label is one of them. An
        // unknown name gives "(none)", not a crash.
        auto *a = static_cast<t_object *>(object_attr_get(device, gensym(name)));
        t_symbol *s = a ? object_attr_getsym(a, gensym("label")) : nullptr;
        return s ? s->s_name : "(none)";
    }
    static std::string category_of(t_object *device, const char *name)
    {
        auto *a = static_cast<t_object *>(object_attr_get(device, gensym(name)));
        t_symbol *s = a ? object_attr_getsym(a, gensym("category")) : nullptr;
        // An empty category counts as none, so either way of having no category reads the same.
        return s && s->s_name[0] ? s->s_name : "(none)";
    }
    // The class name the reference-page method copies out.
    static std::string refpage_name(t_object *device)
    {
        // The method is looked up as a generic pointer and cast to its real signature. The step
        // through void (*)() avoids the compiler's warning about incompatible function types.
        auto fn = reinterpret_cast<void (*)(void *, char *)>(
            reinterpret_cast<void (*)()>(object_getmethod(device, gensym("wrapper_refpagename"))));
        if (!fn)
            return "(none)";
        // The method is not told the buffer's size, so a class name must fit in 63 characters and
        // the terminator.
        char buffer[64] = "";
        fn(device, buffer);
        return buffer;
    }
    static std::string read_file(const std::string &path)
    {
        // A file that cannot be opened gives an empty string, which makes the caller's text
        // searches fail.
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Whatever the object's outlet sends, as "r selector args".
    static port_ob *recorder_on(t_object *object, long outlet)
    {
        port_ob *r = port_new("r", PORT_ALL);
        EXPECT_EQ(outlet_add(outlet_nth(object, outlet), r), 0);
        // Cleared after connecting, so the log starts with what the outlet sends next. The log is
        // shared and every recorder is called "r", so two at once cannot be told apart.
        g_port_log.clear();
        return r;
    }
    // The main thread's queue served: deferred sends go out.
    static std::vector<std::string> sent()
    {
        // The queue is served before the log is copied; otherwise deferred sends would show up
        // only in the next call. Clearing afterwards makes each call return just what is new.
        sched_dequeue();
        std::vector<std::string> out = g_port_log;
        g_port_log.clear();
        return out;
    }

    static std::unique_ptr<temp_folder> folder;
};
// Defined inline because the header may be included by several test files, which then share one
// folder pointer.
inline std::unique_ptr<temp_folder> modulator_objects::folder;

} // namespace zov_test
