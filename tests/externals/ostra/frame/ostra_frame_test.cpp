// The frame box in a patcher: it starts the server and activates its
// patcher, keeps its size rule and tab order, follows the server's clients
// with its lamp and, in device orientation, turns to the one client's
// orientation. The test answers the package lookup, which is the
// application's, with the repository's package folder.
#include "ostra_frame.h"

#include "halyx_global.h"
#include "halyx_patchers.h"
#include "ostra_frame_paint.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/jgraphics.h"
#include "zov/path.h"
#include "zov/registration.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {
// The path id that the lookup below hands out; 0 means the package is not installed. It is
// file-wide because the lookup is a plain C function outside the fixture.
short s_package = 0;
} // namespace

extern "C" short packages_getpackagepath(const char *name)
{
    return std::string(name) == "Ostra" ? s_package : 0;
}

namespace {

using zov_test::patcher_fixture;

class OstraFrameTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Set before any server starts, since Avahi's Bonjour compatibility layer otherwise prints
        // a warning when it is used.
        setenv("AVAHI_COMPAT_NOWARN", "1", 1);
        zov_test::kernel_init();
        ostra_frame_initclass();
    }
    void SetUp() override
    {
        const char *source = std::getenv("ZOV_TEST_SOURCE_DIR");
        ASSERT_NE(source, nullptr);
        char file[512] = {};
        ASSERT_EQ(path_frompathname((std::string(source) + "/packages/Ostra").c_str(), &s_package, file), 0);
    }
    // Cleared after each test and looked up again in SetUp, so a test may set it to 0 without
    // affecting the next one.
    void TearDown() override { s_package = 0; }
    // The server outlives the frames and passes from test to test, so it is freed here, once for
    // the suite. What a test changes in it, such as its clients, must be undone by that test.
    static void TearDownTestSuite() { halyx_global_free(); }

    // Makes a frame from the given entries plus a default rectangle. The caller frees the result,
    // which is null when the frame refuses to be made.
    t_ostra_frame *frame(patcher_fixture &p, std::vector<std::pair<std::string, std::string>> entries = {})
    {
        entries.emplace_back("patching_rect", "10 10 256 182");
        return reinterpret_cast<t_ostra_frame *>(p.make("ostra.frame", zov_test::box_dictionary(entries)));
    }
    static std::string taborder(t_ostra_frame *x)
    {
        // Starting with no count and no pointer has the call allocate the atoms. They are freed
        // only after the text has been built from them.
        long ac = 0;
        t_atom *av = nullptr;
        object_attr_getvalueof(x, gensym("taborder"), &ac, &av);
        std::string out = ac < 1 ? "" : atom_gettype(av) == ATOM_SYMBOL ? atom_getsym(av)->s_name
                                                                        : std::to_string(atom_getlong(av));
        sysmem_freeptr(av);
        return out;
    }
};

TEST_F(OstraFrameTest, frames_start_the_server_and_activate_their_patcher_once)
{
    patcher_fixture p;
    t_ostra_frame *a = frame(p);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(halyx_get_global_singleton(), nullptr);
    halyx_tables *t = halyx_tables_get();
    // Taken when the first frame already has its session. The second makes it one more, and
    // freeing both leaves one less than this.
    const long sessions = t->session_count;
    t_ostra_frame *b = frame(p);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(t->patcher_counts[p.patcher()], 2);
    EXPECT_EQ(t->session_count, sessions + 1);
    EXPECT_GT(HLXIDForObject(p.patcher()), 0);
    EXPECT_NE(halyx_object_findname(&a->box.b_ob), nullptr);
    object_free(a);
    // The second frame still holds the patcher, so its id survives the first one's end; it becomes
    // -1 when the last frame goes.
    EXPECT_GT(HLXIDForObject(p.patcher()), 0);
    object_free(b);
    EXPECT_EQ(HLXIDForObject(p.patcher()), -1);
    EXPECT_EQ(t->session_count, sessions - 1);
    EXPECT_NE(halyx_get_global_singleton(), nullptr); // kept until quit
}

TEST_F(OstraFrameTest, no_frame_without_the_package)
{
    // A server left running by an earlier test is freed first, so this frame has to start one
    // itself and runs into the missing package.
    halyx_global_free();
    s_package = 0;
    patcher_fixture p;
    zov_test::console_capture console;
    EXPECT_EQ(frame(p), nullptr);
    std::vector<std::string> texts = console.texts();
    // Searched for instead of compared as a whole list, so other messages on the console do not
    // matter.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Ostra package is not installed"), texts.end());
}

TEST_F(OstraFrameTest, tab_order_holds_a_whole_number_or_nothing)
{
    patcher_fixture p;
    t_ostra_frame *x = frame(p);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(taborder(x), "<none>");
    // The cases run in order on one box and build on each other: "3.7" is cut to 3, "foo" is
    // refused and leaves that 3, and -2 is raised to 0.
    struct {
        const char *text;
        const char *stored;
    } cases[] = {{"3.7", "3"}, {"foo", "3"}, {"-2", "0"}, {"5", "5"}, {"<none>", "<none>"}};
    for (auto c : cases) {
        object_attr_setparse(x, gensym("taborder"), c.text);
        EXPECT_EQ(taborder(x), c.stored) << c.text;
    }
    object_free(x);
}

TEST_F(OstraFrameTest, the_drawn_rotation_stays_within_one_turn)
{
    patcher_fixture p;
    t_ostra_frame *x = frame(p);
    ASSERT_NE(x, nullptr);
    // Values are clipped, not wrapped: 1.5 becomes 1.0 rather than 0.5, and -0.25 becomes 0. A
    // full turn of 1.0 must stay, because a short-way turn can end there.
    const struct {
        double set, stored;
    } cases[] = {{0.5, 0.5}, {1.5, 1.0}, {-0.25, 0.0}, {1.0, 1.0}};
    for (auto c : cases) {
        object_attr_setfloat(x, gensym("ip_rotation"), c.set);
        EXPECT_DOUBLE_EQ(x->ip_rotation, c.stored) << c.set;
    }
    object_free(x);
}

TEST_F(OstraFrameTest, resizing_keeps_the_device_proportions)
{
    patcher_fixture p;
    t_ostra_frame *x = frame(p, {{"aspect", "1"}, {"orientation", "0"}});
    ASSERT_NE(x, nullptr);
    t_rect r{0, 0, 300, 50};
    object_method(x, gensym("oksize"), &r);
    // The 57/64 factor is expected although the entries set only aspect and orientation. It makes
    // the height 300 * 1.1875 = 356.25, whatever the 50 was.
    float ratio = 4.0f / 3.0f;
    ratio *= 57.0f / 64.0f;
    EXPECT_DOUBLE_EQ(r.height, 300 * double(ratio));
    // With aspect 6 only the limits apply: the width of 5 is raised to 20 and 333 is kept.
    object_attr_setlong(x, gensym("aspect"), 6);
    r = {0, 0, 5, 333};
    object_method(x, gensym("oksize"), &r);
    EXPECT_EQ(r.width, 20);
    EXPECT_EQ(r.height, 333);
    object_free(x);
}

TEST_F(OstraFrameTest, the_lamp_follows_the_servers_clients)
{
    patcher_fixture p;
    t_ostra_frame *x = frame(p);
    ASSERT_NE(x, nullptr);
    t_halyx_global *server = halyx_get_global_singleton();
    t_jrgba c;
    ostra_frame_lamp_color(x, &c);
    EXPECT_EQ(c.green, 0.5);
    // The client's id travels as the pointer value itself; nothing is allocated or pointed at.
    object_notify(server, gensym("halyx_add_connection"), reinterpret_cast<void *>(intptr_t(7)));
    ostra_frame_lamp_color(x, &c);
    EXPECT_EQ(c.red, 0.1);
    EXPECT_EQ(c.green, 0.8);
    EXPECT_EQ(c.alpha, 0.4);
    // Besides testing the way back, this takes the client off a server that later tests go on
    // using.
    object_notify(server, gensym("halyx_remove_connection"), reinterpret_cast<void *>(intptr_t(7)));
    ostra_frame_lamp_color(x, &c);
    EXPECT_EQ(c.green, 0.5);
    object_free(x);
}

// The lamp's pixel at (16, 16) over a white surface, with or without a client.
TEST_F(OstraFrameTest, the_lamp_is_painted_green_while_a_client_is_connected)
{
    patcher_fixture p;
    t_ostra_frame *x = frame(p);
    ASSERT_NE(x, nullptr);
    // Draws the whole frame on a fresh white surface at each call, so the second picture has no
    // trace of the first.
    auto lamp_pixel = [&] {
        t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 256, 182);
        t_jgraphics *g = jgraphics_create(s);
        jgraphics_set_source_rgba(g, 1, 1, 1, 1);
        jgraphics_rectangle(g, 0, 0, 256, 182);
        jgraphics_fill(g);
        ostra_frame_draw(x, g, 256, 182);
        jgraphics_destroy(g);
        t_jrgba c;
        jgraphics_image_surface_get_pixel(s, 16, 16, &c);
        jgraphics_surface_destroy(s);
        return c;
    };
    t_jrgba off = lamp_pixel();
    EXPECT_NEAR(off.red, off.green, 0.02); // grey
    object_notify(halyx_get_global_singleton(), gensym("halyx_add_connection"), reinterpret_cast<void *>(intptr_t(5)));
    t_jrgba on = lamp_pixel();
    // A colour of red 0.1, green 0.8 and alpha 0.4 laid straight over white gives red 0.64 and
    // green 0.92, a gap of 0.28 against the required 0.2.
    EXPECT_GT(on.green, on.red + 0.2);
    EXPECT_GT(on.green, on.blue + 0.2);
    object_notify(halyx_get_global_singleton(), gensym("halyx_remove_connection"),
                  reinterpret_cast<void *>(intptr_t(5)));
    object_free(x);
}

TEST_F(OstraFrameTest, following_one_device_turns_the_outline_the_short_way)
{
    patcher_fixture p;
    t_ostra_frame *x = frame(p, {{"orientation", "2"}, {"patching_rect", "0 0 400 300"}});
    ASSERT_NE(x, nullptr);
    // Stored before the connection is announced, so the orientation is already there when the
    // frame hears of the client.
    halyx_set_client_data(9, gensym("halyx_orientation"), gensym("3"));
    object_notify(halyx_get_global_singleton(), gensym("halyx_add_connection"), reinterpret_cast<void *>(intptr_t(9)));
    EXPECT_EQ(x->device_orientation, 3);
    // Zoom out, turn, pause and zoom in, stepped by hand far enough apart.
    double time = x->anims[OSTRA_ANIM_ZOOM].start;
    // Stops when a step reports nothing left to do; the limit of eight keeps an animation that
    // never ends from hanging the test.
    for (int i = 0; i < 8 && ostra_frame_step(x, time); ++i)
        time += 2000;
    // Orientation 3 is a quarter turn. Zoom 1 and opacity 0 show that the closing phase ran too,
    // not just the turn.
    EXPECT_DOUBLE_EQ(x->ip_rotation, 0.25);
    EXPECT_EQ(x->zoom, 1);
    EXPECT_EQ(x->opacity, 0);

    x->ip_rotation = 0.75;
    ostra_frame_rotate_to(x, 1); // to 0, through 1
    // The start is read again because the new turn has its own; the old time would be out of step
    // with it.
    time = x->anims[OSTRA_ANIM_ZOOM].start;
    for (int i = 0; i < 8 && ostra_frame_step(x, time); ++i)
        time += 2000;
    // The rotation rests at 1.0, the end of the short way from 0.75, and is not folded back to 0.
    EXPECT_EQ(x->ip_rotation, 1.0);
    object_notify(halyx_get_global_singleton(), gensym("halyx_remove_connection"),
                  reinterpret_cast<void *>(intptr_t(9)));
    object_free(x);
}

TEST_F(OstraFrameTest, the_undocumented_queries_post_their_answers)
{
    patcher_fixture p;
    t_ostra_frame *x = frame(p);
    ASSERT_NE(x, nullptr);
    // Opened after the frame is made, so messages from its creation cannot disturb the exact
    // comparison below.
    zov_test::console_capture console;
    t_atom a;
    atom_setsym(&a, gensym("slider"));
    object_method_typed(x, gensym("class_is_ostra_aware"), 1, &a, nullptr);
    atom_setsym(&a, gensym("metro"));
    object_method_typed(x, gensym("class_is_ostra_aware"), 1, &a, nullptr);
    object_method_typed(x, gensym("ostra_is_active"), 0, nullptr, nullptr);
    object_method_typed(x, gensym("ostra_has_session"), 0, nullptr, nullptr);
    // The answers are read from the console, as the calls pass no place for a result. The last two
    // hold because the live frame activated its patcher and opened a session.
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"Class slider is ostra aware", "Class metro is not ostra aware",
                                                         "Patcher is ostra active", "Ostra has a current session"}));
    object_free(x);
}

} // namespace
