#include "core/object/messages/msg_stack.h"

#include "core/object/messages/dispatch.h"
#include "core/object/messages/outlet.h"
#include "support/console_capture.h"
#include "support/port_recorder.h"
#include "zov/atom.h"
#include "zov/dispatch.h"
#include "zov/kernel.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

using namespace zov_test;

namespace {

// A box: notes the "pending" counts it is told, per outlet.
struct pending_box {
    t_object ob;
    std::vector<long> *counts;
};

void *pending_box_pending(pending_box *x, void *, t_ptr_int count)
{
    x->counts->push_back(static_cast<long>(count));
    return nullptr;
}

class DebugQueue : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static std::once_flag once;
        std::call_once(once, [] { zov_core_init(ZOV_TARGET_EDITOR_NODB); });
    }
    void SetUp() override
    {
        g_port_log.clear();
        static t_class *c = [] {
            t_class *k = class_new("zovtest_pendingbox", nullptr, nullptr, sizeof(pending_box), nullptr, 0);
            class_addmethod(k, fn_cast<method>(pending_box_pending), "pending", ATOM_PRIVATE, 0);
            class_register(gensym("nobox"), k);
            return k;
        }();
        box_ = static_cast<pending_box *>(object_alloc(c));
        box_->counts = &pending_;
        receiver_ = port_new("r", PORT_ALL);
        sender_ = port_new("s", PORT_ALL);
        object_obex_storeflags(sender_, gensym("#B"), &box_->ob, 1);
        object_obex_storeflags(sender_, gensym("#P"), &box_->ob, 1); // stands for its patcher too
        out_ = outlet_new(sender_, nullptr);
        outlet_add(out_, receiver_);
    }
    void TearDown() override
    {
        queue("seteventcount", 0);
        object_free(sender_);
        object_free(receiver_);
        object_free(box_);
    }

    void *queue(const char *what, t_ptr_int arg = 0)
    {
        return object_method(debugqueue_getinstance(), gensym(what), reinterpret_cast<void *>(arg));
    }
    t_ptr_int size() { return reinterpret_cast<t_ptr_int>(queue("getsize")); }
    void hold(t_symbol *s, std::vector<t_atom> atoms = {})
    {
        debugqueue_addoutlet(debugqueue_getinstance(), out_, s, static_cast<long>(atoms.size()), atoms.data(), 0);
    }

    pending_box *box_;
    std::vector<long> pending_;
    port_ob *receiver_;
    port_ob *sender_;
    void *out_;
};

t_atom sym_atom(const char *s)
{
    t_atom a;
    atom_setsym(&a, gensym(s));
    return a;
}

TEST_F(DebugQueue, held_calls_tell_their_box_and_replay_in_order)
{
    hold(gensym("bang"));
    hold(gensym("int"), {sym_atom("12")});
    t_atom f;
    atom_setfloat(&f, 2.5);
    hold(gensym("float"), {f});
    EXPECT_EQ(pending_, (std::vector<long>{1, 2, 3}));
    EXPECT_EQ(size(), 3);
    for (int i = 0; i < 3; ++i)
        debugqueue_pop(debugqueue_getinstance());
    EXPECT_EQ(g_port_log, (std::vector<std::string>{"r bang", "r int 12", "r float 2.5"}));
    EXPECT_EQ(pending_, (std::vector<long>{1, 2, 3, 2, 1, 0}));
    debugqueue_pop(debugqueue_getinstance());
    EXPECT_EQ(g_port_log.size(), 3u) << "nothing held: nothing replayed";
}

TEST_F(DebugQueue, a_symbol_that_is_no_number_warns_and_replays_0)
{
    console_capture console;
    hold(gensym("int"), {sym_atom("nine")});
    debugqueue_pop(debugqueue_getinstance());
    EXPECT_EQ(g_port_log, (std::vector<std::string>{"r int 0"}));
    ASSERT_EQ(console.rows().size(), 1u);
    EXPECT_EQ(console.rows()[0].kind, 2);
    EXPECT_EQ(console.rows()[0].text, "nine: bad number");
}

TEST_F(DebugQueue, the_limit_drops_the_oldest_call_only_when_it_is_first)
{
    EXPECT_EQ(queue("seteventcount", 500), nullptr);
    t_atom_long limit = -1;
    object_method(debugqueue_getinstance(), gensym("geteventcount"), &limit);
    EXPECT_EQ(limit, 100);
    queue("seteventcount", -2);
    object_method(debugqueue_getinstance(), gensym("geteventcount"), &limit);
    EXPECT_EQ(limit, 0);
    queue("seteventcount", 3);
    for (int i = 0; i < 4; ++i) {
        t_atom a;
        atom_setlong(&a, i);
        hold(gensym("int"), {a});
    }
    EXPECT_EQ(size(), 3);
    debugqueue_pop(debugqueue_getinstance());
    EXPECT_EQ(g_port_log, (std::vector<std::string>{"r int 1"}));
    queue("clear", reinterpret_cast<t_ptr_int>(&box_->ob));
    EXPECT_EQ(size(), 0);
    EXPECT_EQ(pending_.back(), 0) << "cleared calls tell their box 0";
}

TEST_F(DebugQueue, calls_of_a_freed_outlet_go_with_it)
{
    hold(gensym("bang"));
    hold(gensym("bang"));
    outlet_delete(out_);
    out_ = nullptr;
    EXPECT_EQ(size(), 0);
}

} // namespace
