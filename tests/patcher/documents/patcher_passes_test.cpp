// The load passes, the serial guard, closebang, freebang and savebang.
#include "patcher/documents/patcher_passes.h"

#include "core/object/messages/dispatch.h"
#include "core/sched/timing/sched_poll.h"
#include "parameters/parameter_hub.h"
#include "parameters/snapshotlist.h"
#include "patcher/record/jpatcher.h"
#include "patcher/documents/loadbang_queue.h"
#include "support/host_box.h"
#include "zov/atom.h"
#include "support/patcher_fixture.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/deprecated.h"
#include "zov/dispatch.h"
#include "zov/eventcontext.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using zov_test::host_box;
using zov_test::host_box_subpatcher;
using zov_test::pass_log;

// A listener that records the notifications a patcher sends.
struct listener {
    // The header stays the first member, so a listener pointer can be handed to calls that work on
    // objects.
    t_object ob;
    // Borrowed from the test, which must set it before attaching: the notify method dereferences
    // it without a check.
    std::vector<std::string> *heard;
};

// Builds and registers the class on the first call, then returns the same pointer. The constructor
// returns null because instances are made directly with object_alloc.
t_class *listener_class()
{
    static t_class *c = [] {
        t_class *k = class_new("passlistener", fn_cast<method>(+[]() -> void * { return nullptr; }), nullptr,
                               sizeof(listener), nullptr, 0);
        // Only the message name is kept; the sender, the data and the other arguments are ignored.
        class_addmethod(k, fn_cast<method>(+[](listener *x, t_symbol *, t_symbol *msg, void *, void *) {
                            x->heard->push_back(msg->s_name);
                        }),
                        "notify", ATOM_PRIVATE, 0);
        class_register(_sym_nobox, k);
        return k;
    }();
    return c;
}

class patcher_passes_test : public ::testing::Test {
protected:
    // The log is shared by the whole process, and the fixture member is already constructed when
    // this runs. Clearing here drops both what earlier tests left and anything logged while the
    // patcher was being made.
    void SetUp() override
    {
        zov_test::pass_classes_init();
        pass_log().clear();
    }

    t_object *patcher() const { return fixture_.patcher(); }

    // A new service of the main-thread queues: load-bang may run again.
    static void next_service() { sched_raiseserialno(); }

    zov_test::patcher_fixture fixture_;
};

// The loadbang half is grouped: pr comes first although it was made third, then b and a, then pa
// and lm. The aftersnapshotrestore half has no groups and is simply the creation order reversed:
// b, pa, pr, a, lm.
TEST_F(patcher_passes_test, passes_reach_preset_first_then_ordinary_objects_then_loadbang_kinds)
{
    // Made in this order; each pass walks newest first.
    for (const char *text : {"loadmess lm", "passobj a", "preset pr", "patcherargs pa", "passobj b"})
        host_box(patcher(), text);
    next_service();
    jpatcher_loadbang(patcher());
    EXPECT_EQ(pass_log(), (std::vector<std::string>{"pr:loadbang", "b:loadbang", "a:loadbang", "pa:loadbang",
                                                     "lm:loadbang", "b:aftersnapshotrestore",
                                                     "pa:aftersnapshotrestore", "pr:aftersnapshotrestore",
                                                     "a:aftersnapshotrestore", "lm:aftersnapshotrestore"}));
}

TEST_F(patcher_passes_test, listeners_hear_the_pass_notifications_in_order)
{
    auto *l = static_cast<listener *>(object_alloc(listener_class()));
    std::vector<std::string> heard;
    l->heard = &heard;
    // Attached only after the vector is in place, since a notification may arrive from here on.
    object_attach_byptr_register(l, patcher(), _sym_nobox);
    next_service();
    jpatcher_loadbang(patcher());
    // Detached before it is freed, so the patcher holds no link to a dead listener.
    object_detach_byptr(l, patcher());
    object_free(l);
    std::vector<std::string> passes;
    // The prefix test keeps every name starting with "loadbang"; other notifications are dropped
    // and the order is preserved.
    for (const std::string &w : heard)
        if (w.rfind("loadbang", 0) == 0 || w == "aftersnapshotrestore")
            passes.push_back(w);
    EXPECT_EQ(passes, (std::vector<std::string>{"loadbang_start", "loadbang_pattr", "loadbang_internal",
                                                 "loadbang_loadbang", "loadbang_end", "aftersnapshotrestore"}));
}

TEST_F(patcher_passes_test, loadbang_runs_once_per_queue_service_and_fires_before_the_first_service)
{
    host_box(patcher(), "passobj a");
    // A patcher that never received load-bang has serial 0; the process
    // serial starts above it, so the very first load fires.
    EXPECT_EQ(fixture_.record()->p_loadbangserial, 0);
    EXPECT_GT(g_zov_serialno, 0u);
    jpatcher_loadbang(patcher());
    // The same load-bang, sent as a message within the same service, adds nothing: the log still
    // holds the two entries from the direct call.
    object_method(patcher(), _sym_loadbang);
    EXPECT_EQ(pass_log(), (std::vector<std::string>{"a:loadbang", "a:aftersnapshotrestore"}));
    next_service();
    jpatcher_loadbang(patcher());
    // The new service lets both passes run again, so the two entries become four.
    EXPECT_EQ(pass_log().size(), 4u);
}

// The inner object gets neither loadbang nor aftersnapshotrestore from its parent's load, so only
// the two entries of outer appear.
TEST_F(patcher_passes_test, boxes_holding_subpatchers_are_skipped_by_the_passes)
{
    t_jbox *p = host_box(patcher(), "p");
    t_object *sub = host_box_subpatcher(p);
    ASSERT_NE(sub, nullptr);
    host_box(sub, "passobj inner");
    host_box(patcher(), "passobj outer");
    next_service();
    jpatcher_loadbang(patcher());
    EXPECT_EQ(pass_log(), (std::vector<std::string>{"outer:loadbang", "outer:aftersnapshotrestore"}));
}

TEST_F(patcher_passes_test, closebang_reaches_own_objects_only)
{
    t_jbox *p = host_box(patcher(), "p");
    host_box(host_box_subpatcher(p), "passobj inner");
    host_box(patcher(), "passobj a");
    host_box(patcher(), "passobj b");
    object_method(patcher(), gensym("closebang"));
    EXPECT_EQ(pass_log(), (std::vector<std::string>{"b:closebang", "a:closebang"}));
}

// Order follows depth, not age. The box "top" is the newest in its patcher, so a plain
// newest-first walk would reach it before p, yet it logs last; likewise "middle" is newer than q
// but follows "deepest".
TEST_F(patcher_passes_test, savebang_and_freebang_reach_subpatchers_first)
{
    t_jbox *p = host_box(patcher(), "p");
    t_object *sub = host_box_subpatcher(p);
    t_jbox *q = host_box(sub, "p");
    host_box(host_box_subpatcher(q), "passobj deepest");
    host_box(sub, "passobj middle");
    host_box(patcher(), "passobj top");
    jpatcher_savebang(patcher());
    EXPECT_EQ(pass_log(), (std::vector<std::string>{"deepest:savebang", "middle:savebang", "top:savebang"}));
}

// Uses a plain TEST because the patcher has to be destroyed inside the body, before the log is
// read. It therefore does the set-up of the fixture class itself.
TEST(patcher_passes_free, freebang_reaches_each_object_once_when_the_tree_is_freed)
{
    zov_test::pass_classes_init();
    pass_log().clear();
    {
        zov_test::patcher_fixture f;
        t_jbox *p = host_box(f.patcher(), "p");
        host_box(host_box_subpatcher(p), "passobj inner");
        host_box(f.patcher(), "passobj outer");
    }
    EXPECT_EQ(pass_log(), (std::vector<std::string>{"inner:freebang", "outer:freebang"}));

    // The second half frees one box instead of the whole patcher: the object inside its subpatcher
    // is told, while its sibling "stays" hears nothing yet.
    pass_log().clear();
    zov_test::patcher_fixture f;
    t_jbox *p = host_box(f.patcher(), "p");
    host_box(host_box_subpatcher(p), "passobj alone");
    host_box(f.patcher(), "passobj stays");
    object_free(p);
    EXPECT_EQ(pass_log(), std::vector<std::string>{"alone:freebang"});
    // The fixture is still alive here; its destructor runs after this line and logs the freebang
    // of "stays". The next test has to clear the log for itself.
    pass_log().clear();
}

// The same call on the same subpatcher is made twice, first with no event context and then within
// one. Only the second leaves the hub reporting that it has gathered.
TEST_F(patcher_passes_test, the_hub_gets_quicksetup_only_inside_a_top_level_load)
{
    t_object *hub = parameter_get_hub_for_patcher(patcher(), 1);
    ASSERT_NE(hub, nullptr);
    t_jbox *p = host_box(patcher(), "p");
    t_object *sub = host_box_subpatcher(p);
    jpatcher_loadbang_parameter(sub);
    EXPECT_EQ(object_method(hub, gensym("has_gathered")), nullptr);
    EXPECT_EQ(jpatcher_in_toplevel_load(sub), 0);

    // The context names the outer patcher, yet the query on the subpatcher answers 1. Each begin
    // needs its matching end, or later checks would still see a load in progress.
    eventcontext_begin(EVENTCONTEXT_CLASS_LOADING, EVENTCONTEXT_VARIANT_LOADBANG, 0, patcher());
    EXPECT_EQ(jpatcher_in_toplevel_load(sub), 1);
    jpatcher_loadbang_parameter(sub);
    eventcontext_end();
    // The quick set-up gathers.
    EXPECT_NE(object_method(hub, gensym("has_gathered")), nullptr);
    EXPECT_EQ(jpatcher_in_toplevel_load(nullptr), 0);
}

// A box class whose loadbang logs, then frees the box a test names.
struct freer {
    t_object ob;
};

// The test writes the target through this reference, and the loadbang method takes it out again.
t_jbox *&freer_target()
{
    static t_jbox *target = nullptr;
    return target;
}

void freer_classes_init()
{
    // The class registry outlives a single test, so a second call must not register the name
    // again.
    if (class_findbyname(_sym_box, gensym("passfreer")))
        return;
    // A lambda with no captures is needed for the conversion to a function pointer, so the
    // constructor finds its class by name rather than through c.
    t_class *c = class_new("passfreer", fn_cast<method>(+[](t_symbol *, long, t_atom *) -> void * {
                               return object_alloc(class_findbyname(_sym_box, gensym("passfreer")));
                           }),
                           nullptr, sizeof(freer), nullptr, ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(+[](freer *) {
                        pass_log().push_back("f:loadbang");
                        // The target is set to null before the free, so it is freed at most once.
                        // When the target is the freer itself, nothing of the object is touched
                        // after this call.
                        if (t_jbox *b = std::exchange(freer_target(), nullptr))
                            object_free(b);
                    }),
                    "loadbang", 0);
    class_register(_sym_box, c);
}

TEST_F(patcher_passes_test, a_box_freed_during_a_pass_is_not_visited_and_the_walk_goes_on)
{
    freer_classes_init();
    enum { self, next, visited };
    struct row {
        const char *what;
        int target;
        std::vector<std::string> expected;
    };
    // The freer logs before it frees, so "f:loadbang" is present even when it frees itself.
    // Freeing a in mid-pass removes both of its entries; freeing c, already visited, removes only
    // its aftersnapshotrestore. The freer has no aftersnapshotrestore method, so no row expects
    // one.
    const row rows[] = {
        {"its own box", self, {"c:loadbang", "f:loadbang", "a:loadbang", "c:aftersnapshotrestore",
                               "a:aftersnapshotrestore"}},
        {"the next box", next, {"c:loadbang", "f:loadbang", "c:aftersnapshotrestore"}},
        {"a box already visited", visited, {"c:loadbang", "f:loadbang", "a:loadbang", "a:aftersnapshotrestore"}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        zov_test::patcher_fixture f;
        // Walked newest first: c, the freer, a.
        t_jbox *a = host_box(f.patcher(), "passobj a");
        t_jbox *freeing = host_box(f.patcher(), "passfreer");
        t_jbox *c = host_box(f.patcher(), "passobj c");
        // Picks the pointer for the row: self gives the freer, next gives a, and visited gives c.
        freer_target() = r.target == self ? freeing : r.target == next ? a : c;
        // Also discards the freebang entries logged when the previous row's fixture was destroyed.
        pass_log().clear();
        next_service();
        jpatcher_loadbang(f.patcher());
        EXPECT_EQ(pass_log(), r.expected);
        // If the method never ran, the pointer would otherwise outlive its box and be freed in the
        // next row.
        freer_target() = nullptr;
    }
    pass_log().clear();
}

// A class without "loadbang" that a box of "passteacher" gives one when it
// receives its own: boxes of the class later in the same pass receive it.
struct late_object {
    t_object ob;
    t_symbol *name;
};

// Holds the class of the current run. The teacher reads it when its loadbang arrives, so a teacher
// class registered once still serves each new late class.
t_class *&late_class()
{
    static t_class *c = nullptr;
    return c;
}

void teacher_class_init()
{
    if (class_findbyname(_sym_box, gensym("passteacher")))
        return;
    t_class *c = class_new("passteacher", fn_cast<method>(+[](t_symbol *, long, t_atom *) -> void * {
                               return object_alloc(class_findbyname(_sym_box, gensym("passteacher")));
                           }),
                           nullptr, sizeof(t_object), nullptr, ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(+[](t_object *) {
                        pass_log().push_back("teacher:loadbang");
                        // The method is added to the class, not to one box, so existing boxes gain
                        // it too.
                        class_addmethod(late_class(), fn_cast<method>(+[](late_object *x) {
                                            pass_log().push_back(std::string(x->name->s_name) + ":loadbang");
                                        }),
                                        "loadbang", 0);
                    }),
                    "loadbang", 0);
    class_register(_sym_box, c);
}

// The walk goes early, teacher, second, first. When "early" is reached its class has no loadbang
// yet, so it logs nothing; the two boxes after the teacher do.
TEST_F(patcher_passes_test, a_method_given_during_a_pass_reaches_the_later_boxes_of_its_class)
{
    teacher_class_init();
    // A class of its own each run: the method given stays with the class.
    static int runs = 0;
    std::string name = "passlate" + std::to_string(++runs);
    // The symbol s is the class name used for the lookup. For "passlate1 first" the object is
    // named "first"; with no argument it takes the class name.
    late_class() = class_new(name.c_str(), fn_cast<method>(+[](t_symbol *s, long argc, t_atom *argv) -> void * {
                                 auto *x = static_cast<late_object *>(object_alloc(class_findbyname(_sym_box, s)));
                                 if (x)
                                     x->name = argc > 0 ? atom_getsym(argv) : s;
                                 return x;
                             }),
                             nullptr, sizeof(late_object), nullptr, ATOM_VARARGS, 0);
    class_register(_sym_box, late_class());
    // Walked newest first: a late box before the teacher, then two after.
    host_box(patcher(), (name + " first").c_str());
    host_box(patcher(), (name + " second").c_str());
    host_box(patcher(), "passteacher");
    host_box(patcher(), (name + " early").c_str());
    next_service();
    jpatcher_loadbang(patcher());
    EXPECT_EQ(pass_log(), (std::vector<std::string>{"teacher:loadbang", "second:loadbang", "first:loadbang"}));
}

TEST_F(patcher_passes_test, next_loadbang_links_read_back_what_was_set)
{
    // The variable's own address serves as a distinct non-null value. It is not a real object, so
    // the test only compares it.
    t_object *next = reinterpret_cast<t_object *>(&next);
    object_method(patcher(), gensym("setnextloadbang"), next);
    // Starts as null, so a getter that wrote nothing would fail the comparison.
    t_object *out = nullptr;
    object_method(patcher(), gensym("getnextloadbang"), &out);
    EXPECT_EQ(out, next);
    // Clears the link before the fixture frees the patcher, which would otherwise still hold a
    // pointer to something that is not an object.
    object_method(patcher(), gensym("setnextloadbang"), nullptr);
}

}
