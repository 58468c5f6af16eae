// sfplay~ through the offline engine: a file played into the dac~, its
// position signal, "loop", "speed" and the bang at the end of play.
#include "audio/soundfiles/jsoundfile.h"
#include "core/sched/timing/sched_poll.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "platform/audio/zovaudio_offline.h"
#include "support/console_capture.h"
#include "support/log_files.h"
#include "support/patcher_fixture.h"
#include "support/sound_files.h"
#include "ui/newobj/jnewobj.h"
#include "zov/atom.h"
#include "zov/audio.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zov_test::patcher_fixture;

// The vector size the device is opened with; the renders below ask for whole multiples of it.
constexpr long kVs = 64;
long g_bangs = 0;

// Counts in a global because the object keeps no state of its own; SetUp sets it back to 0.
void counter_bang(t_object *)
{
    ++g_bangs;
}

t_class *s_counter = nullptr;

void *counter_new()
{
    return object_alloc(s_counter);
}

void register_counter()
{
    // The class may be registered once per process, while SetUp calls this for each test.
    static bool done = false;
    if (done)
        return;
    done = true;
    t_class *c = class_new("tbangcount", reinterpret_cast<method>(reinterpret_cast<void (*)()>(counter_new)), nullptr,
                           sizeof(t_object), nullptr, 0);
    class_addmethod(c, reinterpret_cast<method>(reinterpret_cast<void (*)()>(counter_bang)), "bang", ATOM_NONE, 0);
    class_register(gensym("box"), c);
    s_counter = c;
}

class sfplay_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These calls are repeated before each test, so they have to bear being run again.
        z_sysinit(0);
        jnewobj_initclass();
        jsoundfile_initclass();
        register_counter();
        g_bangs = 0;
        // Three outputs are enough for the widest case: two channels of sound and the position
        // signal.
        ASSERT_EQ(zovaudio_offline_open(44100, kVs, 0, 3), 0);
    }
    void TearDown() override { zovaudio_stop(); }

    t_object *box(const std::string &text)
    {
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
        object_method_typed(p.patcher(), gensym("connect"), 4, av, &rv);
    }
    // Sends to the object inside the box, not to the box itself. The result is not wanted, so the
    // last argument is null.
    void send(t_object *b, const char *selector, long ac = 0, t_atom *av = nullptr)
    {
        object_method_typed(jbox_get_object(b), gensym(selector), ac, av, nullptr);
    }
    // The three output channels of frames of rendering.
    std::vector<std::vector<double>> render(long frames)
    {
        // Starts at -1, so a sample the engine leaves out cannot be taken for silence.
        std::vector<std::vector<double>> out(3, std::vector<double>(static_cast<size_t>(frames), -1.0));
        double *outs[] = {out[0].data(), out[1].data(), out[2].data()};
        EXPECT_EQ(zovaudio_offline_render(nullptr, outs, frames), frames);
        return out;
    }

    // Declared before the patcher and therefore destroyed after it: the players are gone before
    // the folder with their sound files is removed.
    zov_test::temp_folder dir;
    patcher_fixture p;
};

TEST_F(sfplay_test, plays_its_file_with_a_position_signal_and_bangs_at_the_end)
{
    const std::string path = dir / "two.wav";
    ASSERT_TRUE(zov_test::write_sound_file(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 44100, 1000));
    // Its outlets are the two channels, the position signal and then the bang. In the tests that
    // give just the channel count, the bang outlet follows the channels directly.
    t_object *play = box("sfplay~ 2 10 1");
    t_object *dac = box("dac~ 1 2 3");
    t_object *count = box("tbangcount");
    ASSERT_TRUE(play && dac && count);
    connect(play, 0, dac, 0);
    connect(play, 1, dac, 1);
    connect(play, 2, dac, 2);
    connect(play, 3, count, 0);
    t_atom a;
    atom_setsym(&a, gensym(path.c_str()));
    send(play, "open", 1, &a);
    zovaudio_start();
    atom_setlong(&a, 1);
    send(play, "int", 1, &a);
    // 512 of the file's 1000 frames, so play is still under way when the samples are compared.
    auto out = render(512);
    for (long i = 0; i < 512; ++i) {
        ASSERT_EQ(out[0][size_t(i)], double(zov_test::ramp_sample(i, 0, 2))) << i;
        ASSERT_EQ(out[1][size_t(i)], double(zov_test::ramp_sample(i, 1, 2))) << i;
    }
    // Milliseconds played: about half of the file's 22.7.
    const double length = 1000 * 1000.0 / 44100;
    // 512 frames last about 11.6 ms; the bounds are about 9.1 and 13.6 ms and leave room for a
    // position that moves in steps.
    EXPECT_GT(out[2][511], 0.4 * length);
    EXPECT_LT(out[2][511], 0.6 * length);
    // Brings the total to 1536 frames, well past the file's end at 1000.
    render(1024);
    // No message loop runs here, so the queue is worked off by hand before the bangs are counted.
    sched_dequeue();
    EXPECT_EQ(g_bangs, 1);
}

TEST_F(sfplay_test, pause_holds_the_position_and_resume_goes_on_from_it)
{
    const std::string path = dir / "held.wav";
    ASSERT_TRUE(zov_test::write_sound_file(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 44100, 4000));
    t_object *play = box("sfplay~ 1 10 1");
    t_object *dac = box("dac~ 1 2");
    ASSERT_TRUE(play && dac);
    connect(play, 0, dac, 0);
    connect(play, 1, dac, 1);
    t_atom a;
    atom_setsym(&a, gensym(path.c_str()));
    send(play, "open", 1, &a);
    zovaudio_start();
    atom_setlong(&a, 1);
    send(play, "int", 1, &a);
    // The position at the last frame rendered, taken from the second channel.
    const double played = render(1024)[1][1023];
    EXPECT_GT(played, 0.0);
    send(play, "pause", 0, nullptr);
    auto held = render(512);
    // Looks at the end of the block and not at its start, so it does not demand silence from the
    // very first sample after the pause.
    EXPECT_EQ(held[0][511], 0.0);
    // The held position may differ by one vector, 64 frames or about 1.45 ms.
    EXPECT_NEAR(held[1][511], played, 1000.0 * 64 / 44100);
    send(play, "resume", 0, nullptr);
    auto on = render(512);
    // 1024 frames were played before the pause and the file has 4000, so there is enough left for
    // the position to grow.
    EXPECT_GT(on[1][511], played);
    EXPECT_NE(on[0][511], 0.0);
}

TEST_F(sfplay_test, the_audiofile_attribute_opens_and_loop_keeps_playing)
{
    const std::string path = dir / "mono.wav";
    // 300 is not a multiple of 64 (four vectors and 44 frames), so the jump back to the start
    // falls inside a vector.
    ASSERT_TRUE(zov_test::write_sound_file(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 44100, 300));
    t_object *play = box("sfplay~ 1 @audiofile " + path);
    t_object *dac = box("dac~ 1");
    t_object *count = box("tbangcount");
    connect(play, 0, dac, 0);
    connect(play, 1, count, 0);
    EXPECT_EQ(object_attr_getsym(jbox_get_object(play), gensym("audiofile")), gensym(path.c_str()));
    zovaudio_start();
    t_atom a;
    atom_setlong(&a, 1);
    // Set before the start, so that it already holds when the first pass reaches its end.
    send(play, "loop", 1, &a);
    send(play, "int", 1, &a);
    auto out = render(1024);
    // The second pass starts again at frame 0.
    EXPECT_EQ(out[0][299], double(zov_test::ramp_sample(299, 0, 1)));
    // Frame 300 follows frame 299 without a gap. Likewise output frame 601 is 601 - 2 * 300 = 1 of
    // the third pass.
    EXPECT_EQ(out[0][300], double(zov_test::ramp_sample(0, 0, 1)));
    EXPECT_EQ(out[0][601], double(zov_test::ramp_sample(1, 0, 1)));
    // A looping file does not end by itself, so it is stopped here. The single bang below belongs
    // to this stop: the three jumps back within 1024 frames must not give any.
    atom_setlong(&a, 0);
    send(play, "int", 1, &a);
    render(128);
    sched_dequeue();
    EXPECT_EQ(g_bangs, 1);
}

TEST_F(sfplay_test, a_file_opened_while_playing_replaces_the_one_playing)
{
    const std::string first = dir / "first.wav", second = dir / "second.wav";
    // 5000 frames are far more than the test renders, so the first file cannot simply run out
    // before it is replaced.
    ASSERT_TRUE(zov_test::write_sound_file(first, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 44100, 5000));
    ASSERT_TRUE(zov_test::write_sound_samples(second, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 44100,
                                              std::vector<float>(5000, 0.75f)));
    t_object *play = box("sfplay~ 1 @audiofile " + first);
    connect(play, 0, box("dac~ 1"), 0);
    zovaudio_start();
    t_atom a;
    atom_setlong(&a, 1);
    send(play, "int", 1, &a);
    EXPECT_EQ(render(256)[0][100], double(zov_test::ramp_sample(100, 0, 1)));
    atom_setsym(&a, gensym(second.c_str()));
    // Sent while the first file plays; it ends that play, and the new file waits for its own
    // start.
    send(play, "open", 1, &a);
    EXPECT_EQ(render(128)[0], std::vector<double>(128, 0.0)) << "opened, not started";
    atom_setlong(&a, 1);
    send(play, "int", 1, &a);
    // The resampler holds the few frames it read ahead while stopped.
    const std::vector<double> out = render(128)[0];
    // Leaves out the first 8 samples and compares the other 120 of 128. The constant 0.75 is exact
    // as a float and as a double.
    EXPECT_EQ(std::vector<double>(out.begin() + 8, out.end()), std::vector<double>(120, 0.75));
}

TEST_F(sfplay_test, a_file_that_cannot_be_opened_is_said_and_plays_silence)
{
    // Capturing begins before "open", because the message is expected at once and not at the start
    // of play.
    zov_test::console_capture console;
    t_object *play = box("sfplay~ 1");
    connect(play, 0, box("dac~ 1"), 0);
    t_atom a;
    atom_setsym(&a, gensym("/no/such/file.wav"));
    send(play, "open", 1, &a);
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"/no/such/file.wav: can't open"}));
    zovaudio_start();
    // Starting without a file must still fill the output with zeros, not fail or leave the -1 of
    // render().
    atom_setlong(&a, 1);
    send(play, "int", 1, &a);
    EXPECT_EQ(render(128)[0], std::vector<double>(128, 0.0));
}

} // namespace

namespace {

// What a preview controller hears from the player it links.
struct controller_record {
    // Must stay first, as the record is allocated and passed around as a plain object.
    t_object ob;
    t_object *linked;
    // Counts the "update" notices; other notices do not change it.
    long updates;
};

t_class *s_controller = nullptr;

// Called by the player while it handles "__controller__"; keeps the pointer for the test to
// compare and does not own it.
void controller_link(controller_record *x, t_object *player)
{
    x->linked = player;
}

// Receives what the player sends to attached objects. Symbols are unique, so comparing the
// pointers is enough.
t_zov_err controller_notify(controller_record *x, t_symbol *, t_symbol *msg, void *, void *)
{
    if (msg == gensym("update"))
        ++x->updates;
    return 0;
}

TEST_F(sfplay_test, a_preview_controller_links_it_and_reads_its_play_state)
{
    // The class outlives the test, so it is built just once even if the test is repeated in one
    // process.
    if (!s_controller) {
        s_controller = class_new("tpreviewcontroller", nullptr, nullptr, sizeof(controller_record), nullptr, 0);
        class_addmethod(s_controller, reinterpret_cast<method>(reinterpret_cast<void (*)()>(controller_link)), "link",
                        ATOM_OBJECT, 0);
        class_addmethod(s_controller, reinterpret_cast<method>(reinterpret_cast<void (*)()>(controller_notify)),
                        "notify", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), s_controller);
    }
    auto *c = static_cast<controller_record *>(object_alloc(s_controller));
    const std::string path = dir / "mono.wav";
    ASSERT_TRUE(zov_test::write_sound_file(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 44100, 30000));
    t_object *play = box("sfplay~ 1");
    ASSERT_TRUE(play);
    t_object *player = jbox_get_object(play);
    t_symbol *bound = gensym("__controller__");
    // The controller is handed over through the symbol's binding, which has to be set while the
    // message is sent. It is cleared right after, so that no pointer to the controller stays
    // behind once it is freed.
    bound->s_thing = &c->ob;
    send(play, "__controller__");
    bound->s_thing = nullptr;
    EXPECT_EQ(c->linked, player);
    // The player gets a unique registered name first and is then attached to, so that its notices
    // reach controller_notify.
    object_register(gensym("box"), symbol_unique(), player);
    object_attach_byptr(c, player);

    t_atom a;
    atom_setsym(&a, gensym(path.c_str()));
    send(play, "open", 1, &a);
    // Both start at -1, so the zeros checked below prove that the player wrote them.
    long state = -1;
    double position = -1;
    object_method(player, gensym("getplaystate"), &state, &position);
    EXPECT_EQ(state, 0);
    EXPECT_EQ(position, 0.0);
    zovaudio_start();
    send(play, "toggleplay");
    // 4416 frames are 69 whole vectors out of a file of 30000 frames, so it is still playing when
    // asked.
    render(4416);
    object_method(player, gensym("getplaystate"), &state, &position);
    EXPECT_EQ(state, 1);
    EXPECT_GT(position, 0.0);
    EXPECT_LT(position, 1.0);
    send(play, "toggleplay");
    object_method(player, gensym("getplaystate"), &state, &position);
    EXPECT_EQ(state, 0);
    // One notice for each toggle. The file was opened after attaching, so opening must not send
    // one.
    EXPECT_EQ(c->updates, 2) << "started and stopped";
    // The player lives on in the patcher, so the controller detaches before it is freed; otherwise
    // a later notice could go to freed memory.
    object_detach_byptr(c, player);
    object_free(c);
}

}
