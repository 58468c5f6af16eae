// User-interface classes of the framework: their box set-up and flags, the
// default size, style-bound and saved attributes, the answer to "notify",
// timers of both options, the deferred call and text sent from an outlet.
#include "externals/framework/min_fixture.h"

#include "min.h"

#include "core/sched/timing/sched_poll.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/styles/style_attr.h"
#include "support/patcher_fixture.h"
#include "support/port_recorder.h"
#include "support/sched_driver.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/mouseevent.h"
#include "zov/outlet.h"
#include "zov/sysmem.h"

#include <algorithm>

namespace {

using zov_test::console_capture;

// Makes user-interface boxes in a real patcher and checks both their static side (box fields,
// class flags, attribute metadata) and their behaviour when messages, mouse calls and timers reach
// them. Boxes come from box(), which builds them in the fixture's patcher, and their reactions are
// read from a console capture or from g_port_log. Timers and queued calls do nothing visible until
// a test drains the queue or advances the scheduler, so the order of those steps is part of each
// expectation. The last test needs no patcher and builds its drawing targets straight from atoms.
class min_ui : public zov_test::min_test {
protected:
    // A box as the patcher makes one from a file: no saved rectangle.
    t_object *box(const char *classname)
    {
        return newobject_sprintf(p.patcher(), "@zovclass %s", classname);
    }
    static std::string meta(t_object *x, const char *attr, const char *name)
    {
        return zov_test::class_meta(x, attr, name);
    }
    // The test framework builds a new fixture object for each test, so every test starts with its
    // own patcher.
    zov_test::patcher_fixture p;
};

TEST_F(min_ui, boxes_take_their_flags_from_what_the_class_declares)
{
    struct row {
        const char *classname;
        char canhilite, mousedragdelta;
        bool multitouch;
    };
    const row rows[] = {{"zovtest.min.ui", 0, 0, false},
                        {"zovtest.min.ui_focus", 1, 1, false},
                        {"zovtest.min.ui_touch", 0, 0, true}};
    // Three bundles with timers share the one carrier class: no duplicate.
    console_capture console;
    for (const row &r : rows) {
        t_object *x = box(r.classname);
        ASSERT_NE(x, nullptr) << r.classname;
        auto *b = reinterpret_cast<t_jbox *>(x);
        EXPECT_EQ(b->b_canhilite, r.canhilite) << r.classname;
        EXPECT_EQ(b->b_mousedragdelta, r.mousedragdelta) << r.classname;
        EXPECT_EQ(b->b_drawfirstin, 1) << r.classname;
        EXPECT_EQ(b->b_growboth, 1) << r.classname;
        EXPECT_EQ(b->b_background, 1) << r.classname;
        EXPECT_EQ(jbox_get_object(x), x) << r.classname;
        // Multitouch is asked of the class, while the highlight and drag settings above are fields
        // of the box itself.
        EXPECT_EQ(class_is_multitouch(object_class(x)) != 0, r.multitouch) << r.classname;
        EXPECT_NE(object_class(x)->c_flags & CLASS_FLAG_NEWDICTIONARY, 0u) << r.classname;
    }
    EXPECT_EQ(console.size(), 0u) << testing::PrintToString(console.texts());
}

TEST_F(min_ui, a_new_box_gets_the_default_size_and_saved_style_attributes)
{
    t_object *x = box("zovtest.min.ui");
    ASSERT_NE(x, nullptr);
    // What the editor's new boxes start from.
    EXPECT_EQ(meta(x, "patching_rect", "default"), "0. 0. 184. 68.");
    EXPECT_EQ(meta(x, "fontsize", "save"), "1");
    EXPECT_EQ(meta(x, "steps", "save"), "1");
    EXPECT_NE(object_attr_isstyleattr(x, gensym("fontsize")), 0);
    // Both attributes are saved with the patcher, but only fontsize follows a style; being saved
    // does not imply being style-bound.
    EXPECT_EQ(object_attr_isstyleattr(x, gensym("steps")), 0);
}

TEST_F(min_ui, a_box_made_from_its_dictionary_keeps_it_as_its_state_without_owning_it)
{
    t_object *x = box("zovtest.min.ui");
    ASSERT_NE(x, nullptr);
    t_atom rv;
    // Starting from -1 means that the 0 checked below must have been written by the call.
    atom_setlong(&rv, -1);
    object_method_typed(x, gensym("owned"), 0, nullptr, &rv);
    EXPECT_EQ(atom_getlong(&rv), 0);
}

TEST_F(min_ui, notify_answers_zero_without_a_message_of_its_own)
{
    t_object *x = box("zovtest.min.ui");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(x, gensym("notify"), gensym("a"), gensym("b"), x, nullptr)),
              0);
}

TEST_F(min_ui, mouse_calls_reach_the_message_with_an_event_and_touch_classes_use_their_names)
{
    console_capture console;
    t_object *plain = box("zovtest.min.ui"), *touch = box("zovtest.min.ui_touch");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(touch, nullptr);
    // Called as the patcher view calls it: the point by value.
    using mouse_fn = void (*)(void *, t_object *, t_pt, long);
    // The point travels by value, which the generic call with its pointer-like arguments can't
    // express, so the method is fetched and called with its exact signature.
    auto down = reinterpret_cast<mouse_fn>(
        reinterpret_cast<void (*)()>(object_method_direct_getmethod(plain, gensym("mousedown"))));
    down(plain, nullptr, t_pt{3.0, 4.0}, 0);
    t_mouseevent e{};
    e.type = MOUSEEVENT_TYPE_PEN;
    e.position = {5.0, 6.0};
    object_method(touch, gensym("mt_mousedown"), nullptr, &e);
    // The first two numbers are the position given to each call. The last one differs by source: 1
    // for the plain mouse call, 3 for the pen event.
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"down 3 4 1", "down 5 6 3"}));
}

TEST_F(min_ui, timers_fire_where_their_option_says_and_the_queue_runs_once)
{
    zov_test::sched_driver driver;
    console_capture console;
    t_object *x = box("zovtest.min.ui");
    ASSERT_NE(x, nullptr);
    t_atom ten;
    atom_setfloat(&ten, 10.0);
    object_method_typed(x, gensym("start"), 1, &ten, nullptr);
    // The queue was set twice and runs once; the timers wait for their time.
    sched_dequeue();
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"queued"}));
    // Without this, "queued" would still be in the console when the timers' lines are compared.
    console.clear();
    // The timers were started with 10, so advancing by 20 takes both past their time.
    ASSERT_TRUE(driver.advance(20));
    std::vector<std::string> texts = console.texts();
    // Sorting leaves the order in which the two timers fire out of the expectation.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"later main", "soon"}));
}

TEST_F(min_ui, text_sent_alone_is_a_selector_and_after_a_number_a_list)
{
    t_object *x = box("zovtest.min.ui");
    ASSERT_NE(x, nullptr);
    auto *receiver = zov_test::port_new("r", zov_test::PORT_ALL);
    ASSERT_EQ(outlet_add(outlet_nth(x, 0), receiver), 0);
    zov_test::g_port_log.clear();
    t_atom av[2];
    atom_setsym(av, gensym("hello"));
    atom_setlong(av + 1, 5);
    object_method_typed(x, gensym("word"), 1, av, nullptr);
    // The same two atoms with a count of 2: hello, 5 goes in and "list 5 hello" comes out, the
    // number first. The log isn't cleared between the calls, so one comparison covers both.
    object_method_typed(x, gensym("word"), 2, av, nullptr);
    EXPECT_EQ(zov_test::g_port_log, (std::vector<std::string>{"r hello", "r list 5 hello"}));
    object_free(receiver);
}

TEST(min_ui_target, comes_from_a_context_and_size_or_a_box_and_view)
{
    using orv::min::make_atom;
    // Only the address of this variable matters; the target has to store it without reading
    // through it.
    int context = 0;
    const orv::min::ui::target drawn(orv::min::atoms{make_atom(static_cast<void *>(&context)), make_atom(100.0),
                                                     make_atom(50.0)});
    EXPECT_EQ(static_cast<void *>(drawn.graphics), static_cast<void *>(&context));
    EXPECT_EQ(drawn.width, 100.0);
    EXPECT_EQ(drawn.height, 50.0);
    EXPECT_EQ(drawn.box, nullptr);
    // A single number is neither form, so the target stays empty: null pointers and zero size.
    const orv::min::ui::target none(orv::min::atoms{make_atom(1)});
    EXPECT_EQ(none.graphics, nullptr);
    EXPECT_EQ(none.width, 0.0);
    // A box without a view: no context, no rectangle.
    int box = 0;
    // Two object atoms are taken as box and view, where an object followed by two numbers was
    // taken as context and size.
    const orv::min::ui::target unviewed(orv::min::atoms{make_atom(static_cast<void *>(&box)), make_atom(static_cast<void *>(nullptr))});
    EXPECT_EQ(unviewed.box, reinterpret_cast<t_object *>(&box));
    EXPECT_EQ(unviewed.graphics, nullptr);
}

}
