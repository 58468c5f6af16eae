// The clue window without a display: its locked patcher of two comments,
// the background chosen by the user-text value, the read-only attributes,
// the layout to the view, the rectangle preference with its least size and
// the start-up preference kept only when closing while quitting.
#include "ui/clue/window/jclue_window.h"

#include "app/object/zov_object.h"
#include "app/prefs/preferences.h"
#include "core/sched/timing/sched_poll.h"
#include "graphics/markup/markup.h"
#include "patcher/record/jpatcher.h"
#include "platform/uiboxes/uiboxes.h"
#include "support/kernel_fixture.h"
#include "tests/graphics/draw/draw_fixture.h"
#include "ui/clue/jclue.h"
#include "ui/patcherview/patcherview.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jcolor.h"
#include "zov/jgraphics.h"
#include "zov/jpatcher_api.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class jclue_window : public ::testing::Test {
protected:
    // The kernel and the clue's classes are set up once for the suite, and the tests share one
    // clue window that they leave open behind them. A test that needs a freshly made patcher
    // therefore has to call close() first, and what a test stores in the preferences is still
    // there for the next one.
    static void SetUpTestSuite()
    {
        zov_test::draw_init(ZOV_TARGET_EDITOR);
        m_obj_init();
        zov_patcher_init();
        uiboxes_initclasses();
        markup_initclass();
        patcherview_initclass();
        jclue_initclass();
    }
    static void TearDownTestSuite() { close(); }

    // What closing the window does: the views, then the patcher, which
    // takes the clue object with it.
    static void close()
    {
        t_object *patcher = jclue_getpatcher();
        // The first view is asked for again after each free, so the loop relies on a freed view
        // leaving its patcher's list. With no patcher the condition is null at once and nothing is
        // freed.
        while (t_object *view = patcher ? jpatcher_get_firstview(patcher) : nullptr)
            object_free(view);
        if (patcher)
            object_free(patcher);
    }

    static std::vector<t_object *> boxes(t_object *patcher)
    {
        std::vector<t_object *> out;
        // Putting each box at the front reverses the patcher's chain, so index 0 is the last box
        // the chain reaches. The layout test counts on this: it finds the headline at 0 and the
        // text at 1.
        for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b))
            out.insert(out.begin(), b);
        return out;
    }

    static std::vector<double> rect_of(t_object *box)
    {
        t_rect r{};
        jbox_get_patching_rect(box, &r);
        return {r.x, r.y, r.width, r.height};
    }

    static std::vector<double> colour(t_object *x, const char *name)
    {
        t_jrgba c{};
        object_attr_getcolor(x, gensym(name), &c);
        return {c.red, c.green, c.blue, c.alpha};
    }

    static void tell_view(t_object *view, const char *attr)
    {
        // Delivers the notification by hand, in the form a registered view would send it: the view
        // as the sender and the attribute object, not its value, as the data. The clue has to
        // exist and the attribute has to be set beforehand, because the value can then only be
        // read from the view.
        object_method(jclue_get(), gensym("notify"), gensym("nobox"), gensym("attr_modified"), view,
                      object_attr_get(view, gensym(attr)));
    }
};

const std::vector<double> kSystem = {250.0 / 255.0, 1.0, 206.0 / 255.0, 1};
const std::vector<double> kUser = {1.0, 227.0 / 255.0, 167.0 / 255.0, 1};

TEST_F(jclue_window, shows_the_last_hint_in_a_locked_patcher_of_two_comments)
{
    // Written before jclue_show, so when no window is open yet the hint has to be kept somewhere
    // until one is made.
    jclue_writetext(0, nullptr, "Move Objects", "drag them");
    jclue_show();
    t_object *clue = jclue_get();
    ASSERT_NE(clue, nullptr);
    EXPECT_EQ(object_classname(clue), gensym("jclue"));
    t_object *patcher = jclue_getpatcher();
    ASSERT_NE(patcher, nullptr);
    EXPECT_EQ(object_attr_getsym(patcher, gensym("title")), gensym("Clue"));
    EXPECT_EQ(object_attr_getlong(patcher, gensym("locked")), 1);
    EXPECT_EQ(object_attr_getlong(patcher, gensym("noedit")), 1);
    t_rect defrect{};
    // Expects the rectangle used while no cluewindow_rect preference is stored. The rectangle test
    // further down stores one and leaves it there, so this test has to come before it, as it does
    // in the order of definition.
    jpatcher_get_defrect(patcher, &defrect);
    EXPECT_EQ((std::vector<double>{defrect.x, defrect.y, defrect.width, defrect.height}),
              (std::vector<double>{200, 200, 140, 300}));
    EXPECT_EQ(colour(patcher, "bgcolor"), kSystem);

    const std::vector<t_object *> all = boxes(patcher);
    ASSERT_EQ(all.size(), 2u);
    for (t_object *b : all) {
        t_object *o = jbox_get_object(b);
        EXPECT_EQ(object_classname(o), gensym("comment"));
        EXPECT_DOUBLE_EQ(object_attr_getfloat(o, gensym("fontsize")), 12.76);
        EXPECT_EQ(colour(o, "textcolor"), (std::vector<double>{0, 0, 0, 1}));
    }
    EXPECT_EQ(object_attr_getlong(jbox_get_object(all[0]), gensym("fontface")), 1) << "the headline is bold";
    // Both comments are as wide as the window, 140. The headline takes 18 from the top and the
    // text begins at 20, which leaves a gap of 2.
    EXPECT_EQ(rect_of(all[0]), (std::vector<double>{0, 0, 140, 18}));
    EXPECT_EQ(rect_of(all[1]), (std::vector<double>{0, 20, 140, 282}));
    EXPECT_EQ(object_attr_getsym(clue, gensym("headline")), gensym("Move Objects"));
    EXPECT_EQ(object_attr_getsym(clue, gensym("text")), gensym("drag them"));
    EXPECT_EQ(preferences_getchar("cluewindow_startup"), 1) << "showing sets the start-up flag";

    t_atom a;
    atom_setsym(&a, gensym("other"));
    // The refusal and the unchanged value are checked separately, since a setter could report an
    // error and still have stored the new symbol.
    EXPECT_NE(object_attr_setvalueof(clue, gensym("headline"), 1, &a), ERR_NONE) << "read-only";
    EXPECT_EQ(object_attr_getsym(clue, gensym("headline")), gensym("Move Objects"));
}

TEST_F(jclue_window, the_user_text_value_chooses_the_background)
{
    jclue_show();
    t_object *patcher = jclue_getpatcher();
    ASSERT_NE(patcher, nullptr);
    struct row {
        long value;
        std::vector<double> expected;
    } rows[] = {{1, kUser}, {-1, kUser}, {0, kSystem}, {-1, kSystem}, {7, kUser}};
    // The order of the rows matters, because -1 keeps the background that the row before it left:
    // after 1 it is still kUser, after 0 still kSystem. The 7 shows that another nonzero value
    // counts as user text just as 1 does.
    for (const row &r : rows) {
        jclue_writetext(r.value, nullptr, "", "");
        EXPECT_EQ(colour(patcher, "bgcolor"), r.expected) << r.value;
    }
    jclue_writetext(0, nullptr, "", "");
    EXPECT_EQ(object_attr_getsym(jclue_get(), gensym("text")), gensym("")) << "empty hints still reach the window";
}

TEST_F(jclue_window, the_rectangle_preference_raises_small_sizes)
{
    // The rectangle is looked at when the patcher is made, so a window left open by an earlier
    // test would still have its old size and the preference would not show.
    close();
    ASSERT_EQ(jclue_get(), nullptr);
    t_atom four[4];
    // Gives 10 10 20 20, that is x, y, width and height. The position is kept, while both sizes
    // lie under the least size of 50 and are read back as 50.
    for (int i = 0; i < 4; ++i)
        atom_setlong(four + i, i < 2 ? 10 : 20);
    preferences_setatoms("cluewindow_rect", 4, four);
    long ac = 0;
    t_atom *av = nullptr;
    preferences_getatoms("cluewindow_rect", &ac, &av);
    ASSERT_EQ(ac, 4);
    EXPECT_EQ((std::vector<double>{atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2),
                                   atom_getfloat(av + 3)}),
              (std::vector<double>{10, 10, 50, 50}));
    // The atoms handed out by preferences_getatoms are the caller's to free.
    sysmem_freeptr(av);
    jclue_show();
    t_rect defrect{};
    jpatcher_get_defrect(jclue_getpatcher(), &defrect);
    EXPECT_EQ(defrect.width, 50);
    EXPECT_EQ(defrect.height, 50);
}

TEST_F(jclue_window, hiding_by_hand_clears_the_start_up_flag_and_quitting_keeps_it)
{
    jclue_show();
    sched_dequeue(); // the view is listened to once the queue ran
    t_object *view = jpatcher_get_firstview(jclue_getpatcher());
    ASSERT_NE(view, nullptr);
    // The application object is the one bound to the symbol "zov"; its quitting attribute decides
    // whether hiding the window counts as the user's own act.
    t_object *app = static_cast<t_object *>(gensym("zov")->s_thing);
    ASSERT_NE(app, nullptr);
    struct row {
        long quitting;
        long expected;
    } rows[] = {{1, 1}, {0, 0}};
    for (const row &r : rows) {
        // The flag is put back to 1 in each row, so a 0 afterwards can only come from the
        // notification. The second row finds the view already hidden, which does not matter, as
        // tell_view sends the message whether or not the value changed.
        preferences_setchar("cluewindow_startup", 1);
        object_attr_setlong(app, gensym("quitting"), r.quitting);
        object_attr_setlong(view, gensym("visible"), 0);
        tell_view(view, "visible");
        EXPECT_EQ(preferences_getchar("cluewindow_startup"), r.expected) << "quitting " << r.quitting;
    }
    // The application object outlives this test, so quitting goes back to 0 before the view is
    // shown again. The last row left the flag at 0, so the 1 read below proves that showing sets
    // it.
    object_attr_setlong(app, gensym("quitting"), 0);
    object_attr_setlong(view, gensym("visible"), 1);
    tell_view(view, "visible");
    EXPECT_EQ(preferences_getchar("cluewindow_startup"), 1);
    EXPECT_EQ(preferences_cluewindow_startup(), 1);
}

TEST_F(jclue_window, closing_frees_the_clue_object_and_the_hint_survives)
{
    jclue_writetext(0, nullptr, "kept", "for later");
    close();
    // Showing puts the listening to the view on the queue, and closing before the queue runs
    // leaves that entry without a window. Running sched_dequeue only after close() is what brings
    // this case about.
    jclue_show();
    close();
    sched_dequeue(); // the queued listening finds no window
    EXPECT_EQ(jclue_get(), nullptr);
    // No window is open here, so the text can only be stored. The later jclue_show has to bring up
    // "still" and not the older "kept".
    jclue_writetext(-1, nullptr, "still", "stored");
    jclue_show();
    ASSERT_NE(jclue_get(), nullptr);
    EXPECT_EQ(object_attr_getsym(jclue_get(), gensym("headline")), gensym("still"));
}

}
