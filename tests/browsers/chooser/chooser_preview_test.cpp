// The chooser's preview: a player linked through a cord from the preview
// outlet, the messages that start and stop it, and the link undone when the
// cord goes or the player is freed. Movie players have no back end here, so
// test classes stand in under their names.
#include "browsers/chooser/chooser.h"
#include "chooser_fixture.h"
#include "support/kernel_fixture.h"
#include "support/sched_driver.h"

#include "core/object/messages/dispatch.h"
#include "ui/newobj/jnewobj.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/jbox.h"
#include "zov/jdataview.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace zov_test;
using texts = std::vector<std::string>;

// Plays a chooser's items on test players and checks the calls those players receive. All player
// classes share one set of methods, which log to this one list, so a test reads the order of calls
// as strings. The fixture registers the classes, builds the boxes and draws the cords. A cord from
// outlet 4 makes a player get __controller__, and the player answers by calling link on the
// chooser; from then on play and stop reach it. The list is global, so it is cleared before each
// test and between steps.
std::vector<std::string> g_player;

// The t_object has to stay first, because the object system uses a pointer to the player as a
// pointer to its header. Tests write state and position directly to imitate a movie that advances
// or ends.
struct test_player {
    t_object ob;
    long state;
    double position;
    long automatic;
};

// The sender leaves itself in the s_thing of the symbol for the length of the call, and the player
// hands itself over from there. With nothing bound the call is only logged.
void player_controller(test_player *x)
{
    g_player.push_back("__controller__");
    if (t_object *c = static_cast<t_object *>(gensym("__controller__")->s_thing))
        object_method(c, gensym("link"), x);
}

// Serves both read and open. The selector is logged with the file name, as in "read green", so a
// test can tell which of the two was used.
void player_file(test_player *, t_symbol *s, long ac, t_atom *av)
{
    g_player.push_back(std::string(s->s_name) + (ac > 0 ? std::string(" ") + atom_getsym(av)->s_name : ""));
}

void player_loop(test_player *, t_atom_long n)
{
    g_player.push_back("loop " + std::to_string(n));
}

// Starting and pausing log the same word, so tests tell them apart by their place in the sequence.
void player_toggleplay(test_player *x)
{
    g_player.push_back("toggleplay");
    x->state = !x->state;
}

// Logs nothing, so polling a player leaves no trace in the list and only the bangs that come with
// it can be counted.
void player_getplaystate(test_player *x, long *state, double *position)
{
    *state = x->state;
    *position = x->position;
}

void player_bang(test_player *)
{
    g_player.push_back("bang");
}

// Classes last longer than a single test, so they are kept here by name, and SetUp can ask for
// them again without registering them twice.
std::vector<std::pair<std::string, t_class *>> made;

t_class *player_class(const char *name)
{
    for (auto &m : made)
        if (m.first == name)
            return m.second;
    struct maker {
        // One creation function serves all the classes. It is told only the name it was called
        // under, so it looks up the class by that name, and it returns null for a name that is not
        // in the list.
        static void *make(t_symbol *s, long, t_atom *)
        {
            t_class *c = nullptr;
            for (auto &m : made)
                if (gensym(m.first.c_str()) == s)
                    c = m.second;
            auto *x = c ? static_cast<test_player *>(object_alloc(c)) : nullptr;
            // Players draw by themselves unless a test sets this to 0.
            if (x)
                x->automatic = 1;
            return x;
        }
    };
    t_class *c = class_new(name, fn_cast<method>(maker::make), nullptr, sizeof(test_player), nullptr, ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(player_controller), "__controller__", 0);
    class_addmethod(c, fn_cast<method>(player_file), "read", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(player_file), "open", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(player_loop), "loop", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(player_toggleplay), "toggleplay", 0);
    // This method takes raw pointers instead of atoms, so it is registered as private and cannot
    // be called by an ordinary message.
    class_addmethod(c, fn_cast<method>(player_getplaystate), "getplaystate", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(player_bang), "bang", 0);
    class_addattr(c, attr_offset_new("automatic", _sym_long, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(test_player, automatic))));
    // Registered among the box classes, so that the text of a newobj can name it.
    class_register(_sym_box, c);
    made.push_back({name, c});
    return c;
}

class chooser_preview : public ::testing::Test {
protected:
    void SetUp() override
    {
        start_chooser_tests();
        jnewobj_initclass();
        player_class("movie");
        player_class("vdr.movie");
        player_class("notaplayer");
        g_player.clear();
    }

    t_object *chooser()
    {
        t_object *box = make_chooser(patcher, {{"items", "red , green , blue"}});
        pump_low_priority_queue();
        return box;
    }

    // Returns the newobj box around the player, not the player itself; jbox_get_object gives the
    // object inside.
    t_object *player_box(const char *cls)
    {
        return newobject_sprintf(patcher.patcher(), "@zovclass newobj @text %s @patching_rect 10 200 60 22", cls);
    }

    // Creates the cord from five atoms: patcher, source box, outlet, destination box and inlet,
    // where the inlet is always 0. Freeing the result removes the connection.
    t_object *cord(t_object *src, long outlet, t_object *dst)
    {
        t_atom av[5];
        atom_setobj(av, patcher.patcher());
        atom_setobj(av + 1, src);
        atom_setlong(av + 2, outlet);
        atom_setobj(av + 3, dst);
        atom_setlong(av + 4, 0);
        return static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatchline"), 5, av));
    }

    // Does not run the low priority queue, so the calls a test expects have to be made during the
    // message itself.
    static void send(t_object *box, const char *msg, long n)
    {
        t_atom a;
        atom_setlong(&a, n);
        object_method_typed(box, gensym(msg), 1, &a, nullptr);
    }

    patcher_fixture patcher;
};

TEST_F(chooser_preview, players_linked_from_the_preview_outlet_open_loop_and_toggle)
{
    const struct {
        const char *cls;
        const char *open;
    } cases[] = {{"movie", "read"}, {"vdr.movie", "read"}};
    for (const auto &c : cases) {
        t_object *box = chooser();
        t_object *player = player_box(c.cls);
        ASSERT_NE(player, nullptr);
        // The player is asked to link while the cord is being made; nothing has to be run in
        // between.
        cord(box, 4, player);
        EXPECT_EQ(g_player, (texts{"__controller__"})) << c.cls;
        g_player.clear();
        send(box, "play", 1);
        EXPECT_EQ(g_player, (texts{std::string(c.open) + " green", "loop 0", "toggleplay"})) << c.cls;
        g_player.clear();
        object_method(box, gensym("stop"));
        EXPECT_EQ(g_player, (texts{"toggleplay"})) << c.cls;
        g_player.clear();
        // An index out of range starts nothing and leaves nothing marked as previewed, so the stop
        // after it must not toggle the player.
        send(box, "play", 7);
        EXPECT_TRUE(g_player.empty()) << "out of range";
        object_method(box, gensym("stop"));
        EXPECT_TRUE(g_player.empty()) << "nothing is previewed after an index out of range";
        object_free(player);
        object_free(box);
        g_player.clear();
    }
}

// The class notaplayer has the same methods as the others, so only its name can keep the chooser
// from linking it. The movie fails for the other reason: its cord leaves from outlet 0.
TEST_F(chooser_preview, other_outlets_and_other_classes_link_nothing)
{
    t_object *box = chooser();
    t_object *movie = player_box("movie");
    t_object *other = player_box("notaplayer");
    cord(box, 0, movie);
    cord(box, 4, other);
    EXPECT_TRUE(g_player.empty());
    send(box, "play", 0);
    EXPECT_TRUE(g_player.empty()) << "without a player nothing happens";
    object_free(movie);
    object_free(other);
    object_free(box);
}

TEST_F(chooser_preview, a_player_is_forgotten_when_its_cord_goes_or_it_is_freed)
{
    t_object *box = chooser();
    t_object *movie = player_box("movie");
    t_object *line = cord(box, 4, movie);
    object_free(line);
    g_player.clear();
    send(box, "play", 0);
    EXPECT_TRUE(g_player.empty()) << "cord removed";

    // The same player is linked again, so that freeing it is tested while a link exists. A link
    // that was kept would make the next play call a freed object.
    cord(box, 4, movie);
    object_free(movie);
    g_player.clear();
    send(box, "play", 0);
    EXPECT_TRUE(g_player.empty()) << "player freed";
    object_free(box);
}

}

namespace {

TEST_F(chooser_preview, the_play_button_starts_then_pauses_and_resumes_the_row)
{
    t_object *box = chooser();
    object_attr_setlong(box, gensym("preview"), 1);
    t_object *player = player_box("movie");
    cord(box, 4, player);
    auto *x = reinterpret_cast<zov_chooser::t_chooser *>(box);
    // Row height and text margin fix where the button lies, so a click 10 past the margin hits it
    // and one 60 past the margin misses.
    x->rowheight = 20;
    const double m = static_cast<double>(x->textmargin);
    t_rect cell{0, 0, 120, 20};
    t_jdataview *dv = zov_chooser::chooser_grid(box);
    // Returns only the calls caused by this one click, because the list is cleared first. Rows
    // count from 1, so row 2 is green.
    auto click = [&](long row, double px) {
        g_player.clear();
        jdataview_cellclick(dv, gensym("list"), reinterpret_cast<t_rowref>(static_cast<t_atom_long>(row)), &cell,
                            static_cast<int>(px), 10);
        return g_player;
    };
    EXPECT_EQ(click(2, m + 10), (texts{"read green", "loop 0", "toggleplay"}));
    t_atom half;
    atom_setfloat(&half, 0.5);
    // Once progress has been reported, a click on the same row toggles without another read, so
    // the movie keeps its place.
    object_method_typed(box, gensym("progress"), 1, &half, nullptr);
    EXPECT_EQ(click(2, m + 10), (texts{"toggleplay"})) << "pauses";
    EXPECT_EQ(click(2, m + 10), (texts{"toggleplay"})) << "resumes";
    EXPECT_TRUE(click(2, m + 60).empty()) << "outside the button";
    // Green is playing again after the resume, so the first toggle stops it before blue is read
    // and started.
    EXPECT_EQ(click(3, m + 10), (texts{"toggleplay", "read blue", "loop 0", "toggleplay"}))
        << "the other row stops first";
    object_free(player);
    object_free(box);
}

}

namespace {

// Matrix-engine movies report nothing: the chooser polls them while they
// play, banging those that do not draw by themselves.
TEST_F(chooser_preview, a_matrix_movie_is_polled_while_it_plays_and_banged_unless_automatic)
{
    const struct {
        const char *cls;
        bool polled;
    } cases[] = {{"vdr.movie", true}, {"movie", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cls);
        sched_driver sched;
        t_object *box = chooser();
        t_object *pbox = player_box(c.cls);
        auto *player = reinterpret_cast<test_player *>(jbox_get_object(pbox));
        ASSERT_NE(player, nullptr);
        // Set before the cord is drawn, so the chooser never sees this player as one that draws by
        // itself.
        player->automatic = 0;
        cord(box, 4, pbox);
        ASSERT_TRUE(sched.advance(1));
        auto *x = reinterpret_cast<zov_chooser::t_chooser *>(box);
        g_player.clear();
        send(box, "play", 1);
        EXPECT_EQ(g_player, (texts{"read green", "loop 0", "toggleplay"}));
        g_player.clear();
        player->position = 0.25;
        // The times are absolute. With play at 1 and a step of 33 ms, polls fall at about 34 and
        // 67, which gives one bang by 40 and two by 75.
        ASSERT_TRUE(sched.advance(40));
        if (c.polled) {
            EXPECT_EQ(g_player, (texts{"bang"}));
            EXPECT_DOUBLE_EQ(x->playprogress, 0.25);
        } else {
            EXPECT_TRUE(g_player.empty());
        }
        ASSERT_TRUE(sched.advance(75));
        EXPECT_EQ(g_player.size(), c.polled ? 2u : 0u) << "every 33 ms while playing";
        // The movie ends: polling stops with it.
        player->state = 0;
        ASSERT_TRUE(sched.advance(110));
        if (c.polled) {
            EXPECT_EQ(x->playing, 0) << "read back";
        }
        // The count is taken after the poll that found the movie stopped, so whether that poll
        // still sent a bang does not matter, only that none follow.
        const size_t heard = g_player.size();
        ASSERT_TRUE(sched.advance(600));
        EXPECT_EQ(g_player.size(), heard) << "no bangs once it stopped";
        object_free(pbox);
        object_free(box);
        g_player.clear();
    }
}

}
