#include "core/object/instances/proxy.h"

#include "core/object/messages/inlet.h"
#include "core/object/messages/outlet.h"
#include "support/dispatch_recorder.h"
#include "support/message_receiver.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

using zov_test::afloat;
using zov_test::as_method;
using zov_test::along;
using zov_test::asym;
using zov_test::console_capture;
using zov_test::describe;
using zov_test::describe_atoms;
using zov_test::posted;
using zov_test::posts;

namespace {

// What the owners' methods saw: "name method args @inlet #slot".
std::vector<std::string> g_log;
// Runs inside a method, after the entry is logged, when set.
std::function<void(void *)> g_inside;

struct master_ob {
    t_object ob;
    const char *name;
    t_atom_long slot;
};

void note(void *p, const std::string &text)
{
    auto *x = static_cast<master_ob *>(p);
    g_log.push_back(std::string(x->name) + " " + text + " @" + std::to_string(proxy_getinlet(x)) + " #" +
                    std::to_string(x->slot));
    if (g_inside) {
        auto inside = std::move(g_inside);
        g_inside = nullptr;
        inside(x);
    }
}

void *m_bang(void *x)
{
    note(x, "bang");
    return nullptr;
}

void *m_int(void *x, t_atom_long v)
{
    note(x, "int " + describe(v));
    return nullptr;
}

void *m_float(void *x, double v)
{
    note(x, "float " + describe(v));
    return nullptr;
}

template <const char *Label>
void *m_varargs(void *x, t_symbol *s, long ac, t_atom *av)
{
    note(x, std::string(Label) + " " + s->s_name + ":" + describe_atoms(ac, av));
    return nullptr;
}

constexpr char kList[] = "list";
constexpr char kAnything[] = "anything";
constexpr char kMapped[] = "mapped";

enum master_kind { kFull, kAnythingOnly, kFloatOnly, kBangOnly, kIntOnly, kKinds };

t_class *master_class(master_kind kind)
{
    static t_class *classes[kKinds] = {};
    t_class *&c = classes[kind];
    if (c)
        return c;
    const char *names[] = {"proxy_test_full", "proxy_test_anything", "proxy_test_float", "proxy_test_bang",
                           "proxy_test_int"};
    c = class_new(names[kind], nullptr, nullptr, sizeof(master_ob), nullptr, 0);
    if (kind == kFull || kind == kBangOnly)
        class_addmethod(c, as_method(m_bang), "bang", 0);
    if (kind == kFull || kind == kIntOnly)
        class_addmethod(c, as_method(m_int), "int", ATOM_LONG, 0);
    if (kind == kFull || kind == kFloatOnly)
        class_addmethod(c, as_method(m_float), "float", ATOM_FLOAT, 0);
    if (kind == kFull) {
        class_addmethod(c, as_method(m_varargs<kList>), "list", ATOM_VARARGS, 0);
        class_addmethod(c, as_method(m_varargs<kMapped>), "mapped", ATOM_VARARGS, 0);
    }
    if (kind == kFull || kind == kAnythingOnly)
        class_addmethod(c, as_method(m_varargs<kAnything>), "anything", ATOM_VARARGS, 0);
    class_register(gensym("nobox"), c);
    return c;
}

// An owner freed when the test ends; its proxies are freed first, as an
// owner's free function would.
class master {
public:
    explicit master(const char *name = "x", master_kind kind = kFull)
        : m_x(static_cast<master_ob *>(object_alloc(master_class(kind))))
    {
        m_x->name = name;
        m_x->slot = -1;
    }
    master(const master &) = delete;
    master &operator=(const master &) = delete;
    ~master()
    {
        for (void *p : m_proxies)
            object_free(p);
        object_free(m_x);
    }
    t_object *ob() const { return &m_x->ob; }
    t_atom_long &slot() const { return m_x->slot; }
    void *keep(void *proxy)
    {
        EXPECT_NE(proxy, nullptr);
        m_proxies.push_back(proxy);
        return proxy;
    }
    void forget(void *proxy) { std::erase(m_proxies, proxy); }

private:
    master_ob *m_x;
    std::vector<void *> m_proxies;
};

struct message {
    const char *selector;
    std::vector<t_atom> atoms;
};

void send(void *to, const message &m)
{
    typedmess(to, gensym(m.selector), static_cast<short>(m.atoms.size()), const_cast<t_atom *>(m.atoms.data()));
}

class ProxyTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        proxy_initclass();
    }
    void SetUp() override
    {
        g_log.clear();
        g_inside = nullptr;
    }
    void TearDown() override { g_inside = nullptr; }
};

TEST_F(ProxyTest, each_message_passes_on_with_its_inlet_number)
{
    struct row {
        message sent;
        const char *reached;
    };
    const row rows[] = {
        {{"bang", {}}, "x bang @3 #3"},
        {{"int", {along(5)}}, "x int i5 @3 #3"},
        {{"float", {afloat(0.5)}}, "x float d0.5 @3 #3"},
        {{"list", {along(1), asym("b")}}, "x list list:i1 s:b @3 #3"},
        {{"foo", {along(2)}}, "x anything foo:i2 @3 #3"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.sent.selector);
        g_log.clear();
        master x;
        void *p = x.keep(proxy_new(x.ob(), 3, &x.slot()));
        EXPECT_EQ(x.slot(), 0) << "cleared when the proxy is made";
        x.slot() = 11;
        send(proxy_getinletptr(p), r.sent);
        send(x.ob(), r.sent); // inlet 0
        ASSERT_EQ(g_log.size(), 2u);
        EXPECT_EQ(g_log[0], r.reached);
        EXPECT_EQ(g_log[1].substr(g_log[1].size() - 6), "@0 #11") << "inlet 0; the slot was given back";
        EXPECT_EQ(x.slot(), 11);
    }
}

TEST_F(ProxyTest, a_proxy_without_a_slot_reports_its_number_per_thread_only)
{
    master x;
    x.slot() = 9;
    void *p = x.keep(proxy_new(x.ob(), 2, nullptr));
    t_atom_long elsewhere = -1;
    g_inside = [&](void *) { std::thread([&] { elsewhere = proxy_getinlet(x.ob()); }).join(); };
    send(proxy_getinletptr(p), {"int", {along(1)}});
    EXPECT_EQ(g_log, std::vector<std::string>{"x int i1 @2 #9"});
    EXPECT_EQ(elsewhere, 0) << "another thread reads its own value";
    EXPECT_EQ(proxy_getinlet(x.ob()), 0);
}

// Methods reached through one proxy that send into another see their own
// number, and the outer one again when the inner call returns.
TEST_F(ProxyTest, nested_passes_give_the_outer_number_back)
{
    master x("x");
    master y("y");
    void *px2 = x.keep(proxy_new(x.ob(), 2, &x.slot()));
    void *px5 = x.keep(proxy_new(x.ob(), 5, &x.slot()));
    void *py7 = y.keep(proxy_new(y.ob(), 7, &y.slot()));
    g_inside = [&](void *) {
        g_inside = [&](void *) {
            send(proxy_getinletptr(py7), {"int", {along(3)}});
            send(y.ob(), {"int", {along(4)}});
        };
        send(proxy_getinletptr(px5), {"int", {along(2)}});
        note(x.ob(), "after");
    };
    send(proxy_getinletptr(px2), {"int", {along(1)}});
    EXPECT_EQ(g_log, (std::vector<std::string>{"x int i1 @2 #2", "x int i2 @5 #5", "y int i3 @7 #7",
                                               "y int i4 @0 #0", "x after @2 #2"}));
    EXPECT_EQ(x.slot(), 0) << "as the proxies left it";
    EXPECT_EQ(proxy_getinlet(x.ob()), 0);
}

TEST_F(ProxyTest, sending_from_the_owner_reads_inlet_zero_until_the_send_returns)
{
    master x("x");
    master y("y");
    void *px2 = x.keep(proxy_new(x.ob(), 2, nullptr));
    void *py4 = y.keep(proxy_new(y.ob(), 4, nullptr));
    t_atom_long entered = -1;
    t_atom_long foreign = -1;
    g_inside = [&](void *) {
        foreign = proxy_enteroutlet_formaster(y.ob()); // not y's proxy: nothing changes
        entered = proxy_enteroutlet_formaster(x.ob());
        send(x.ob(), {"int", {along(2)}});
        proxy_exitoutlet_formaster(y.ob(), 9);
        note(x.ob(), "still zero");
        proxy_exitoutlet_formaster(x.ob(), entered);
        note(x.ob(), "after");
    };
    send(proxy_getinletptr(px2), {"int", {along(1)}});
    EXPECT_EQ(entered, 2);
    EXPECT_EQ(foreign, 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"x int i1 @2 #-1", "x int i2 @0 #-1", "x still zero @0 #-1",
                                               "x after @2 #-1"}));
    EXPECT_EQ(proxy_enteroutlet_formaster(x.ob()), 0) << "nothing active";
    (void)py4;
}

TEST_F(ProxyTest, a_send_out_of_an_outlet_back_into_inlet_zero_reads_zero)
{
    master x("x");
    void *px2 = x.keep(proxy_new(x.ob(), 2, nullptr));
    void *out = outlet_new(x.ob(), nullptr);
    ASSERT_EQ(outlet_add(out, x.ob()), 0);
    g_inside = [&](void *) {
        outlet_int(out, 2);
        note(x.ob(), "after");
    };
    send(proxy_getinletptr(px2), {"int", {along(1)}});
    EXPECT_EQ(g_log,
              (std::vector<std::string>{"x int i1 @2 #-1", "x int i2 @0 #-1", "x after @2 #-1"}));
}

TEST_F(ProxyTest, cached_methods_have_no_fallback)
{
    struct row {
        master_kind kind;
        message sent;
        const char *reached;
        const char *error;
    };
    const row rows[] = {
        {kAnythingOnly, {"int", {along(1)}}, nullptr, "doesn't understand \"int\""},
        {kAnythingOnly, {"bang", {}}, nullptr, "doesn't understand \"bang\""},
        {kAnythingOnly, {"float", {afloat(1)}}, nullptr, "doesn't understand \"float\""},
        {kIntOnly, {"float", {afloat(1.5)}}, nullptr, "doesn't understand \"float\""},
        // No list method: the owner's dispatch decides.
        {kAnythingOnly, {"list", {along(1), along(2)}}, "x anything list:i1 i2 @1 #1", nullptr},
        {kAnythingOnly, {"foo", {along(1)}}, "x anything foo:i1 @1 #1", nullptr},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.sent.selector);
        g_log.clear();
        master x("x", r.kind);
        void *p = x.keep(proxy_new(x.ob(), 1, &x.slot()));
        console_capture cap;
        send(proxy_getinletptr(p), r.sent);
        EXPECT_EQ(g_log, r.reached ? std::vector<std::string>{r.reached} : std::vector<std::string>{});
        std::vector<posted> want;
        if (r.error)
            want.push_back({1, x.ob(), r.error});
        EXPECT_EQ(posts(cap), want);
    }
}

TEST_F(ProxyTest, anythingmap_sends_every_other_message_to_one_method)
{
    master x;
    void *p = x.keep(proxy_new(x.ob(), 4, nullptr));
    send(proxy_getinletptr(p), {"foo", {along(1)}});
    object_method(p, gensym("anythingmap"), gensym("mapped"));
    send(proxy_getinletptr(p), {"foo", {along(2), asym("z")}});
    send(proxy_getinletptr(p), {"int", {along(3)}});
    EXPECT_EQ(g_log, (std::vector<std::string>{"x anything foo:i1 @4 #-1", "x mapped foo:i2 s:z @4 #-1",
                                               "x int i3 @4 #-1"}));
}

TEST_F(ProxyTest, making_a_proxy_marks_the_owners_class)
{
    t_class *c = class_new("proxy_test_marked", nullptr, nullptr, sizeof(master_ob), nullptr, 0);
    class_register(gensym("nobox"), c);
    auto *x = static_cast<t_object *>(object_alloc(c));
    EXPECT_EQ(c->c_flags & kClassFlagHasProxies, 0u);
    void *p = proxy_new(x, 1, nullptr);
    EXPECT_EQ(c->c_flags & kClassFlagHasProxies, kClassFlagHasProxies);
    EXPECT_EQ(object_classname(p), gensym("proxy"));
    EXPECT_EQ(object_classname(proxy_getinletptr(p)), gensym("inlet"));
    proxy_delete(p);
    EXPECT_EQ(c->c_flags & kClassFlagHasProxies, kClassFlagHasProxies) << "it stays set";
    object_free(x);
}

TEST_F(ProxyTest, checkin_asks_the_owners_methods)
{
    struct row {
        master_kind kind;
        const char *type;
        bool exact;
        long want;
    };
    const row rows[] = {
        {kIntOnly, "int", false, 0},      {kIntOnly, "int", true, 0},        {kIntOnly, "list", false, 0},
        {kIntOnly, "list", true, 1},      {kFloatOnly, "int", false, 0},     {kFloatOnly, "int", true, 1},
        {kIntOnly, "symbol", false, 1},   {kAnythingOnly, "symbol", false, 0}, {kAnythingOnly, "symbol", true, 1},
        {kAnythingOnly, "int", false, 0}, {kBangOnly, "bang", true, 0},      {kBangOnly, "list", false, 1},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(std::string(r.type) + (r.exact ? " exact" : ""));
        master x("x", r.kind);
        void *p = x.keep(proxy_new(x.ob(), 1, nullptr));
        void *out = outlet_new(nullptr, r.type);
        outlet_setexact(out, r.exact);
        EXPECT_EQ(proxy_checkin(p, out, gensym(r.type)), r.want);
        // The proxy's inlet asks the proxy.
        EXPECT_EQ(inlet_checkin(static_cast<t_inlet *>(proxy_getinletptr(p)), out, gensym(r.type)), r.want);
        object_free(out);
    }
}

TEST_F(ProxyTest, proxies_stand_where_they_were_put)
{
    master x;
    void *a = x.keep(proxy_new(x.ob(), 1, nullptr));
    void *b = x.keep(proxy_new(x.ob(), 2, nullptr));
    void *c = x.keep(proxy_append(x.ob(), 3, nullptr));
    void *d = x.keep(proxy_insert(x.ob(), 4, nullptr, b));
    void *e = x.keep(proxy_insert(x.ob(), 5, nullptr, nullptr));
    const std::vector<void *> want = {e, b, d, a, c};
    ASSERT_EQ(inlet_count(x.ob()), 6);
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(inlet_nth(x.ob(), static_cast<long>(i + 1)), proxy_getinletptr(want[i])) << i;
        EXPECT_EQ(static_cast<t_inlet *>(proxy_getinletptr(want[i]))->i_receiver, want[i]);
    }
    EXPECT_EQ(proxy_insert(x.ob(), 6, nullptr, x.ob()), nullptr) << "after must be a proxy";
}

TEST_F(ProxyTest, a_proxy_can_adopt_and_give_back_an_inlet)
{
    master x;
    void *first = inlet_new(x.ob(), nullptr);
    void *second = inlet_new(x.ob(), nullptr);
    void *p = x.keep(proxy_new_forinlet(x.ob(), 6, nullptr, first));
    EXPECT_EQ(proxy_getinletptr(p), first);
    send(first, {"int", {along(1)}});

    proxy_setinletptr(p, second);
    EXPECT_EQ(static_cast<t_inlet *>(first)->i_receiver, x.ob());
    send(first, {"int", {along(2)}});
    send(second, {"int", {along(3)}});

    proxy_setinletptr(p, nullptr);
    EXPECT_EQ(proxy_getinletptr(p), nullptr);
    EXPECT_EQ(static_cast<t_inlet *>(second)->i_receiver, x.ob());
    send(second, {"int", {along(4)}});
    EXPECT_EQ(g_log, (std::vector<std::string>{"x int i1 @6 #-1", "x int i2 @0 #-1", "x int i3 @6 #-1",
                                               "x int i4 @0 #-1"}));
    EXPECT_EQ(inlet_count(x.ob()), 3);
}

TEST_F(ProxyTest, deleting_a_proxy_removes_its_inlet)
{
    master x;
    void *keep = x.keep(proxy_new(x.ob(), 1, nullptr));
    void *gone = proxy_new(x.ob(), 2, nullptr);
    ASSERT_EQ(inlet_count(x.ob()), 3);
    console_capture cap;
    proxy_delete(gone);
    EXPECT_EQ(inlet_count(x.ob()), 2);
    EXPECT_EQ(inlet_nth(x.ob(), 1), proxy_getinletptr(keep));
    proxy_delete(x.ob()); // not a proxy: nothing happens
    EXPECT_EQ(inlet_count(x.ob()), 2);
    EXPECT_TRUE(posts(cap).empty());

    void *detached = proxy_new(x.ob(), 3, nullptr);
    void *in = proxy_getinletptr(detached);
    proxy_setinletptr(detached, nullptr);
    proxy_delete(detached);
    EXPECT_EQ(inlet_nth(x.ob(), 1), in) << "a detached proxy leaves the inlet alone";
}

TEST_F(ProxyTest, an_ownerless_proxy_passes_nothing_on)
{
    void *p = proxy_construct(nullptr, 1, nullptr);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(proxy_getinletptr(p), nullptr);
    EXPECT_EQ(proxy_checkin(p, nullptr, _sym_int), 1);
    console_capture cap;
    proxy_delete(p);
    EXPECT_TRUE(posts(cap).empty());
}

}
