// "dsp start" with the JACK driver: the engine plays through a JACK server
// of this test process, takes the server's rate and block size at the
// first start, and stops cleanly.
#include "audio/devices/jaudiowrapper.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "support/console_capture.h"
#include "support/enumvals.h"
#include "support/jack_server.h"
#include "support/kernel_fixture.h"
#include "support/message_loop_wait.h"
#include "support/patcher_fixture.h"
#include "ui/newobj/jnewobj.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/audio.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/quittask.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Goes through void (*)() because that type may be cast to other function types without a compiler
// warning. The arguments are not checked, so the type given to class_new or class_addmethod must
// fit the function.
template <typename F>
method as_method(F f)
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

// "tdc~ V": V in every sample.
struct t_tdc {
    // Has to stay the first member: tdc_dsp64 hands out &x->z.z_ob, and tdc_perform casts that
    // same address back to t_tdc.
    t_zaudio_object z;
    double value;
};

// Set once in SetUpTestSuite, before a box is made, since tdc_new allocates from it.
t_class *s_dc = nullptr;

// Writes the whole vector of each outlet and ignores the inputs, so the output is the same with or
// without a cord into the inlet.
void tdc_perform(t_object *x, t_object *, double **, long, double **outs, long numouts, long frames, long, void *)
{
    for (long o = 0; o < numouts; ++o)
        for (long i = 0; i < frames; ++i)
            outs[o][i] = reinterpret_cast<t_tdc *>(x)->value;
}

void tdc_dsp64(t_tdc *x, t_object *chain, short *, double, long, long)
{
    dsp_add64(chain, &x->z.z_ob, tdc_perform, 0, nullptr);
}

// The first argument becomes the value, so "tdc~ 0.25" sends 0.25; without an argument it sends 0.
void *tdc_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<t_tdc *>(object_alloc(s_dc));
    x->value = ac > 0 ? atom_getfloat(av) : 0;
    z_dsp_setup(&x->z, 1);
    outlet_new(x, "signal");
    return x;
}

void tdc_free(t_tdc *x)
{
    z_dsp_free(&x->z);
}

t_object *dsp()
{
    return static_cast<t_object *>(gensym("dsp")->s_thing);
}

std::vector<std::string> enumvals(const char *attr) { return zov_test::enumvals_texts(dsp(), attr); }

class device_driver_jack_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        // The server is created before the engine is set up, so that it already exists when the
        // test picks the JACK driver.
        s_server = std::make_unique<zov_test::jack_server>();
        jaudiowrapper_initclass();
        z_sysinit(0);
        jnewobj_initclass();
        s_dc = class_new("tdc~", as_method(tdc_new), as_method(tdc_free), sizeof(t_tdc), nullptr, ATOM_VARARGS, 0);
        class_addmethod(s_dc, as_method(tdc_dsp64), "dsp64", ATOM_PRIVATE, 0);
        class_dspinit(s_dc);
        class_register(gensym("box"), s_dc);
    }
    static void TearDownTestSuite()
    {
        // Quit tasks run while the server still exists, so that whatever they close can still
        // reach it.
        quittask_exec();
        s_server.reset();
    }
    // A failed ASSERT leaves the test before its "stop"; this switches the audio off in that case
    // too.
    void TearDown() override { object_attr_setlong(dsp(), gensym("attr_dspstate"), 0); }

    t_object *box(const std::string &text)
    {
        return newobject_sprintf(p.patcher(), "@zovclass newobj @text \"%s\" @patching_rect 0 0 80 20", text.c_str());
    }

    static inline std::unique_ptr<zov_test::jack_server> s_server;
    zov_test::patcher_fixture p;
};

TEST_F(device_driver_jack_test, plays_through_the_server_at_its_rate_and_block_size)
{
    ASSERT_TRUE(s_server->running()) << "no JACK server " << s_server->name();
    // Opened before the engine starts, because its name is given as the output device. The test
    // asks for rec.name() and does not repeat "zovrec", as a JACK server may change a client's
    // name to keep it unique.
    zov_test::jack_test_client rec("zovrec", 2, 0);
    ASSERT_TRUE(rec.opened());
    t_atom a[4];
    t_object *dc = box("tdc~ 0.25"), *dac = box("dac~ 1");
    // The cord is described by source, outlet, destination and inlet, with ports counted from 0;
    // JACK's own port names, such as "out_1", count from 1.
    atom_setobj(a, dc);
    atom_setlong(a + 1, 0);
    atom_setobj(a + 2, dac);
    atom_setlong(a + 3, 0);
    t_atom rv;
    object_method_typed(p.patcher(), gensym("connect"), 4, a, &rv);

    t_atom driver;
    atom_setsym(&driver, gensym("JACK"));
    object_attr_setvalueof(dsp(), gensym("attr_drivername"), 1, &driver);
    object_attr_setsym(dsp(), gensym("attr_outputdevicename"), gensym(rec.name().c_str()));
    // Capturing from before the start makes the empty list below cover the restart as well: taking
    // over the server's rate must print nothing.
    zov_test::console_capture console;
    object_method(dsp(), gensym("start"));
    // The server ignores the asked 44100 Hz and 512 frames: its own values
    // become the engine's, and the second start runs.
    EXPECT_EQ(object_attr_getlong(dsp(), gensym("attr_dspstate")), 1);
    EXPECT_EQ(object_attr_getlong(dsp(), gensym("attr_sr")), 48000);
    EXPECT_EQ(object_attr_getlong(dsp(), gensym("attr_iovs")), 256);
    EXPECT_EQ(sys_getsr(), 48000.0f);
    EXPECT_EQ(console.texts(), std::vector<std::string>{});
    // A connection reaches the other clients with the server's next graph.
    ASSERT_TRUE(zov_test::pump_until([&] { return rec.connected("zov:out_1", rec.name() + ":in_1"); }));
    // Exact comparison works because 0.25 has an exact value both as the engine's double and as
    // the client's float. The wait is needed since the first blocks heard may still be silent.
    EXPECT_TRUE(zov_test::pump_until([&] { return rec.heard(0) == 0.25f; }));
    // The device made offers its own rate and sizes; the outputs name the
    // server's clients.
    EXPECT_EQ(enumvals("attr_sr"), std::vector<std::string>{"48000"});
    // Just the size in use is looked for, so the test does not depend on which other sizes the
    // device offers.
    const std::vector<std::string> sizes = enumvals("attr_iovs");
    EXPECT_NE(std::find(sizes.begin(), sizes.end(), "256"), sizes.end());
    const std::vector<std::string> outputs = enumvals("attr_outputdevicename");
    EXPECT_NE(std::find(outputs.begin(), outputs.end(), rec.name()), outputs.end());
    object_method(dsp(), gensym("stop"));
    EXPECT_EQ(object_attr_getlong(dsp(), gensym("attr_dspstate")), 0);
}

} // namespace
