// The load-bang queue, the runs through a loaded tree and the "loadbang" box.
#include "patcher/documents/loadbang_queue.h"

#include "core/object/messages/dispatch.h"
#include "core/sched/timing/sched_poll.h"
#include "patcher/record/jpatcher.h"
#include "patcher/record/jpatcher_obtrusive.h"
#include "support/console_capture.h"
#include "support/host_box.h"
#include "support/patcher_fixture.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using zov_test::host_box;
using zov_test::host_box_object;
using zov_test::host_box_subpatcher;
using zov_test::pass_log;

std::vector<std::string> loadbangs_only()
{
    std::vector<std::string> out;
    for (const std::string &e : pass_log())
        if (e.find(":loadbang") != std::string::npos || e.find(":bang") != std::string::npos)
            out.push_back(e);
    return out;
}

class loadbang_queue_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        zov_test::pass_classes_init();
        loadbang_initclass();
        loadbang_clearqueue();
        pass_log().clear();
        sched_raiseserialno();
    }
    void TearDown() override
    {
        loadbang_clearqueue();
        loadbang_set_keystate(nullptr);
        noloadbangdisable_set(0);
    }

    // A patcher holding one logging object.
    std::unique_ptr<zov_test::patcher_fixture> patcher_with(const char *name)
    {
        auto f = std::make_unique<zov_test::patcher_fixture>();
        host_box(f->patcher(), (std::string("passobj ") + name).c_str());
        return f;
    }
};

TEST_F(loadbang_queue_test, the_queue_drains_newest_first_and_keeps_order_after_a_removal)
{
    auto a = patcher_with("a"), b = patcher_with("b"), c = patcher_with("c"), d = patcher_with("d");
    loadbang_clearqueue();
    for (auto *f : {a.get(), b.get(), c.get(), d.get()})
        loadbang_queueobject(f->patcher());
    loadbang_deleteobject(c->patcher());
    // Queued again it moves to the head instead of linking to itself.
    loadbang_queueobject(a->patcher());
    EXPECT_EQ(loadbang_isqueued(c->patcher()), 0);
    loadbang_dequeue();
    EXPECT_EQ(loadbangs_only(), (std::vector<std::string>{"a:loadbang", "d:loadbang", "b:loadbang"}));
    for (auto *f : {a.get(), b.get(), d.get()})
        EXPECT_EQ(loadbang_isqueued(f->patcher()), 0);
}

TEST_F(loadbang_queue_test, a_cleared_queue_sends_nothing)
{
    auto a = patcher_with("a");
    loadbang_queueobject(a->patcher());
    loadbang_clearqueue();
    loadbang_dequeue();
    EXPECT_TRUE(pass_log().empty());
}

TEST_F(loadbang_queue_test, a_freed_patcher_leaves_the_queue)
{
    auto a = patcher_with("a"), b = patcher_with("b");
    loadbang_queueobject(a->patcher());
    loadbang_queueobject(b->patcher());
    b.reset();
    loadbang_dequeue();
    EXPECT_EQ(loadbangs_only(), std::vector<std::string>{"a:loadbang"});
}

TEST_F(loadbang_queue_test, subpatchers_receive_loadbang_before_their_patcher)
{
    zov_test::patcher_fixture top;
    t_jbox *p = host_box(top.patcher(), "p");
    t_jbox *q = host_box(host_box_subpatcher(p), "p");
    host_box(host_box_subpatcher(q), "passobj deep");
    host_box(host_box_subpatcher(p), "passobj mid");
    host_box(top.patcher(), "passobj top");
    loadbang_patcher(top.patcher());
    EXPECT_EQ(loadbangs_only(), (std::vector<std::string>{"deep:loadbang", "mid:loadbang", "top:loadbang"}));
}

TEST_F(loadbang_queue_test, every_patcher_leaves_the_queue_before_its_loadbang)
{
    zov_test::patcher_fixture top;
    t_jbox *p = host_box(top.patcher(), "p");
    t_object *sub = host_box_subpatcher(p);
    loadbang_clearqueue();
    loadbang_queueobject(sub);
    loadbang_queueobject(top.patcher());
    struct probe {
        t_object *sub;
        std::vector<long> queued;
    };
    static probe seen;
    seen = {sub, {}};
    static t_class *c = [] {
        t_class *k = class_new("queueprobe", fn_cast<method>(+[](t_symbol *, long, t_atom *) -> void * {
                                   return object_alloc(class_findbyname(_sym_box, gensym("queueprobe")));
                               }),
                               nullptr, sizeof(t_object), nullptr, ATOM_VARARGS, 0);
        class_addmethod(k, fn_cast<method>(+[](t_object *) { seen.queued.push_back(loadbang_isqueued(seen.sub)); }),
                        "loadbang", 0);
        class_register(_sym_box, k);
        return k;
    }();
    (void)c;
    host_box(sub, "queueprobe");
    loadbang_dequeue();
    EXPECT_EQ(seen.queued, std::vector<long>{0});
}

TEST_F(loadbang_queue_test, a_drain_started_inside_a_loadbang_returns_at_once)
{
    auto a = patcher_with("a"), b = patcher_with("b");
    static long reentries = 0;
    reentries = 0;
    static t_class *c = [] {
        t_class *k = class_new("reentrant", fn_cast<method>(+[](t_symbol *, long, t_atom *) -> void * {
                                   return object_alloc(class_findbyname(_sym_box, gensym("reentrant")));
                               }),
                               nullptr, sizeof(t_object), nullptr, ATOM_VARARGS, 0);
        class_addmethod(k, fn_cast<method>(+[](t_object *) {
                            ++reentries;
                            loadbang_dequeue();
                            loadbang_clearqueue();
                        }),
                        "loadbang", 0);
        class_register(_sym_box, k);
        return k;
    }();
    (void)c;
    host_box(b->patcher(), "reentrant");
    loadbang_clearqueue();
    loadbang_queueobject(a->patcher());
    loadbang_queueobject(b->patcher());
    loadbang_dequeue();
    EXPECT_EQ(reentries, 1);
    // The clear inside the drain left a queued: it still got its load-bang.
    EXPECT_EQ(loadbangs_only(), (std::vector<std::string>{"b:loadbang", "a:loadbang"}));
}

// A loadbang box wired to a logging object.
struct wired_loadbang {
    zov_test::patcher_fixture f;
    t_object *lb = nullptr;
    t_object *sink = nullptr;
    wired_loadbang()
    {
        lb = host_box_object(host_box(f.patcher(), "loadbang"));
        sink = host_box_object(host_box(f.patcher(), "passobj sink"));
        if (lb && sink)
            outlet_add(outlet_nth(lb, 0), sink);
        host_box(f.patcher(), "passobj other");
    }
    // The connection is no cord: it goes before the boxes do.
    ~wired_loadbang()
    {
        if (lb && sink)
            outlet_rm(outlet_nth(lb, 0), sink);
    }
    wired_loadbang(const wired_loadbang &) = delete;
    wired_loadbang &operator=(const wired_loadbang &) = delete;
};

TEST_F(loadbang_queue_test, held_keys_inhibit_loadbang_boxes_unless_the_option_says_no)
{
    struct row {
        long nodisable;
        std::vector<std::string> expected;
        size_t inhibited_posts; // obtrusive errors on the patcher
    };
    const row rows[] = {
        {0, {"other:loadbang", "sink:loadbang"}, 1},
        {1, {"other:loadbang", "sink:loadbang", "sink:bang"}, 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.nodisable);
        pass_log().clear();
        sched_raiseserialno();
        wired_loadbang w;
        ASSERT_NE(w.lb, nullptr);
        noloadbangdisable_set(r.nodisable);
        loadbang_set_keystate(+[]() -> long { return 1; });
        loadbang_patcher(w.f.patcher());
        EXPECT_EQ(loadbangs_only(), r.expected);
        ASSERT_EQ(jpatcher_obtrusiveerror_count(w.f.patcher()), static_cast<long>(r.inhibited_posts));
        if (r.inhibited_posts) {
            const char *message = nullptr;
            t_symbol *id = nullptr;
            jpatcher_get_obtrusiveerror(w.f.patcher(), 0, nullptr, &message, nullptr, nullptr, nullptr, nullptr, &id);
            EXPECT_STREQ(message, "loadbang inhibited (due to cmd and shift keys down)");
            EXPECT_EQ(id, gensym("loadbang_disable_noshow"));
        }
        EXPECT_EQ(loadbang_disabled(), 0);
    }
}

TEST_F(loadbang_queue_test, a_loadbang_box_bangs_on_bang_and_double_click)
{
    wired_loadbang w;
    object_method(w.lb, gensym("bang"));
    object_method(w.lb, gensym("dblclick"));
    EXPECT_EQ(loadbangs_only(), (std::vector<std::string>{"sink:bang", "sink:bang"}));
    char text[256] = {0};
    object_method(w.lb, gensym("assist"), nullptr, reinterpret_cast<void *>(2), reinterpret_cast<void *>(0), text);
    EXPECT_STREQ(text, " Outputs bang When Patcher Window is Loaded");
    t_object *dblclick = class_getmethod_object(object_class(w.lb), gensym("dblclick"));
    ASSERT_NE(dblclick, nullptr);
    EXPECT_EQ(object_attr_getsym(dblclick, gensym("label")), gensym("Retrigger"));
}

}
