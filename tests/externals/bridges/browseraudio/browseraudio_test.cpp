// The audio bridge loaded by name: its answers are the engine's, and a box
// reading a page-audio buffer through it plays the packets written into the
// buffer out of a dac~, offline, a target behind the writer.
#include "web/audio/cweb_audiobridge.h"
#include "web/audio/cweb_pageaudio.h"

#include "patcher/documents/jpatcher_newobject.h"
#include "platform/audio/zovaudio_offline.h"
#include "support/kernel_fixture.h"
#include "support/patcher_fixture.h"
#include "support/search_path.h"
#include "ui/newobj/jnewobj.h"

#include "zov/atom.h"
#include "zov/audio.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/outlet.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace zov_test {
namespace {

constexpr long kVs = 64;

// A stand-in for the audio web view: two signal outlets fed from its page
// buffer, its routine put in the chain by the bridge.
struct standin {
    // Has to stay the first member: standin_perform and the test cast a plain object pointer
    // straight to standin.
    t_zaudio_object z;
    cweb_pageaudio audio;
};

// Set once in SetUpTestSuite; standin_new allocates from it, so the class must exist before a box
// of that name is made.
t_class *s_standin = nullptr;

void standin_perform(t_object *x, t_object *, double **, long, double **outs, long numouts, long frames, long, void *)
{
    cweb_pageaudio_perform(&reinterpret_cast<standin *>(x)->audio, outs, numouts, frames);
}

void standin_dsp64(standin *x, t_object *chain, short *, double sr, long vs, long)
{
    cweb_pageaudio_dsp64(&x->z.z_ob, &x->audio, chain, sr, vs, standin_perform);
}

void *standin_new(t_symbol *, long, t_atom *)
{
    auto *x = static_cast<standin *>(object_alloc(s_standin));
    // object_alloc returns raw memory as far as C++ is concerned, so the member's constructor is
    // run in place here and its destructor is called by hand in standin_free.
    new (&x->audio) cweb_pageaudio();
    z_dsp_setup(&x->z, 1);
    outlet_new(x, "signal");
    outlet_new(x, "signal");
    return x;
}

void standin_free(standin *x)
{
    // The DSP side is torn down first, because standin_perform works on the buffer that is freed
    // next.
    z_dsp_free(&x->z);
    // The test looks for a buffer only once audio has started, so a box freed before that may have
    // none.
    if (x->audio.buffer)
        object_free(x->audio.buffer);
    x->audio.~cweb_pageaudio();
}

template <typename F>
method as_method(F f)
{
    // The detour through void (*)() lets function pointers of any signature be cast without a
    // compiler warning about mismatched types.
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

class browseraudio : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        kernel_init();
        z_sysinit(0);
        zovaudio_offline_register_testclasses();
        jnewobj_initclass();
        s_standin = class_new("h_pagestandin~", as_method(standin_new), as_method(standin_free), sizeof(standin),
                              nullptr, ATOM_VARARGS, 0);
        // The arguments are raw pointers and numbers rather than atoms, hence the private,
        // unchecked signature.
        class_addmethod(s_standin, as_method(standin_dsp64), "dsp64", ATOM_PRIVATE, 0);
        class_dspinit(s_standin);
        class_register(gensym("box"), s_standin);
        // Without the variable the path is relative to the working directory, and the bridge is
        // found only when the tests run from the build root.
        const char *build = std::getenv("ZOV_TEST_BINARY_DIR");
        search_path_set({std::string(build ? build : ".") + "/app/bin/externals"});
    }
    void SetUp() override { ASSERT_EQ(zovaudio_offline_open(48000, kVs, 0, 2), 0); }
    void TearDown() override { zovaudio_stop(); }

    t_object *box(const std::string &text)
    {
        // The text is pasted between quotes in the format, so it must not contain a double quote
        // itself.
        return newobject_sprintf(p.patcher(), "@zovclass newobj @text \"%s\" @patching_rect 0 0 80 20", text.c_str());
    }
    void connect(t_object *from, long outlet, t_object *to, long inlet)
    {
        t_atom av[4];
        atom_setobj(av, from);
        atom_setlong(av + 1, outlet);
        atom_setobj(av + 2, to);
        atom_setlong(av + 3, inlet);
        t_atom rv;
        // The result is not looked at: a connection that failed would show up later as silence in
        // the rendered block.
        object_method_typed(p.patcher(), gensym("connect"), 4, av, &rv);
    }
    std::vector<std::vector<double>> render()
    {
        // Filled with -1 so that a block the engine left untouched cannot pass for silence.
        std::vector<std::vector<double>> out(2, std::vector<double>(kVs, -1.0));
        double *outs[] = {out[0].data(), out[1].data()};
        EXPECT_EQ(zovaudio_offline_render(nullptr, outs, kVs), kVs);
        return out;
    }

    patcher_fixture p;
};

TEST_F(browseraudio, the_bridge_answers_with_the_engines_settings)
{
    t_object *bridge = cweb_audiobridge_make();
    ASSERT_NE(bridge, nullptr);
    EXPECT_EQ(object_classname(bridge), gensym("browseraudio"));
    // A second call hands back the same object, so callers share one bridge.
    EXPECT_EQ(cweb_audiobridge_make(), bridge);
    EXPECT_EQ(cweb_audiobridge_sr(), 48000.0);
    EXPECT_EQ(cweb_audiobridge_blksize(), kVs);
    EXPECT_EQ(cweb_audiobridge_ioblksize(), get_sys_ioblksize());
}

TEST_F(browseraudio, packets_written_into_the_buffer_play_a_target_behind)
{
    ASSERT_NE(cweb_audiobridge_make(), nullptr);
    t_object *b = box("h_pagestandin~");
    t_object *dac = box("dac~ 1 2");
    ASSERT_NE(b, nullptr);
    ASSERT_NE(dac, nullptr);
    connect(b, 0, dac, 0);
    connect(b, 1, dac, 1);
    auto *x = reinterpret_cast<standin *>(jbox_get_object(b));
    ASSERT_NE(x, nullptr);
    zovaudio_start();

    // Before any page audio: a two-channel buffer and silence.
    std::vector<std::vector<double>> out = render();
    ASSERT_NE(x->audio.buffer, nullptr);
    t_cw_audiobuffer *buffer = x->audio.buffer;
    EXPECT_EQ(buffer->numchannels, 2);
    EXPECT_EQ(buffer->blockframes, kVs);
    EXPECT_EQ(out, std::vector<std::vector<double>>(2, std::vector<double>(kVs, 0.0)));

    // Two packets of a ramp (left 1, 2, 3 ..., right negated), written as
    // the client writes them.
    const long frames = 1024;
    std::vector<float> left(static_cast<size_t>(2 * frames)), right(left.size());
    for (size_t i = 0; i < left.size(); ++i) {
        left[i] = static_cast<float>(i + 1);
        right[i] = -left[i];
    }
    for (long k = 0; k < 2; ++k) {
        // The second packet starts at sample 1024, so the ramp runs on across the packet border.
        float *data[] = {left.data() + k * frames, right.data() + k * frames};
        // An untyped call: the frame count and the channel count travel as pointer-sized integers,
        // and the unused argument places are filled with null.
        object_method_imp(buffer, gensym("writepacket"), data, reinterpret_cast<void *>(frames),
                          reinterpret_cast<void *>(2L), nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    const t_atom_long target = buffer->targetframes;
    // With a larger target the read position would lie before the start of the ramp and the
    // expected values below would mean nothing.
    ASSERT_LE(target, 2 * frames);
    out = render();
    for (long i = 0; i < kVs; ++i) {
        // The reader starts target frames behind the 2048 written. With a target of 512 it would
        // skip 1536 samples, and because the ramp begins at 1 the first one heard would be 1537.
        const double expected = static_cast<double>(2 * frames - target + i + 1);
        ASSERT_EQ(out[0][static_cast<size_t>(i)], expected) << i;
        ASSERT_EQ(out[1][static_cast<size_t>(i)], -expected) << i;
    }

    // Muted: silence, and the next unmuted block has moved on.
    x->audio.mute = 1;
    out = render();
    EXPECT_EQ(out, std::vector<std::vector<double>>(2, std::vector<double>(kVs, 0.0)));
    x->audio.mute = 0;
    out = render();
    // Two blocks have gone by, one heard and one muted, so the position is 128 samples past the
    // first one.
    EXPECT_EQ(out[0][0], static_cast<double>(2 * frames - target + 2 * kVs + 1));
}

}
}
