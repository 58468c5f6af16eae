/*
 * Checks how inlets are made, ordered, numbered, connected and freed, and what they do with an
 * arriving message. The test owners have methods that write a line to g_log, so a message sent to
 * an inlet shows up as the owner method it reached, with its arguments after conversion, or as an
 * error posted on the owner. Other tests follow the lists behind this: the owner's inlet list,
 * whose head also carries the extension table, and the connection nodes kept on both the inlet and
 * the outlet. The fixture clears g_log before a test, and the owner wrapper frees its object at
 * the end of its scope.
 */
#include "core/object/messages/inlet.h"

#include "core/object/instances/obex.h"
#include "core/object/messages/outlet.h"
#include "support/dispatch_recorder.h"
#include "support/message_receiver.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/legacy.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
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

// Every call the owners' methods receive: "self-name method args".
std::vector<std::string> g_log;

// name is kept as a bare pointer, so the text has to outlive the object; the tests pass literals.
struct owner_ob {
    t_object ob;
    const char *name;
};

// Casts x without a check, so the logging methods may be added only to classes whose instances are
// owner_ob.
void note(void *x, const std::string &text)
{
    g_log.push_back(std::string(static_cast<owner_ob *>(x)->name) + " " + text);
}

void *own_bang(void *x)
{
    note(x, "bang");
    return nullptr;
}

void *own_int(void *x, t_atom_long v)
{
    note(x, "int " + describe(v));
    return nullptr;
}

void *own_float(void *x, double v)
{
    note(x, "float " + describe(v));
    return nullptr;
}

void *own_fixfix(void *x, t_atom_long a, t_atom_long b)
{
    note(x, "fixfix " + describe(a) + " " + describe(b));
    return nullptr;
}

// N is fixed at compile time, which gives in1 to in9 a function each and lets the log show which
// of them was called.
template <int N>
void *own_in(void *x, t_atom_long v)
{
    note(x, "in" + std::to_string(N) + " " + describe(v));
    return nullptr;
}

// Takes a double, so an int that the inlet converted is logged with a d: 3 sent through ft2 reads
// "ft2 d3".
template <int N>
void *own_ft(void *x, double v)
{
    note(x, "ft" + std::to_string(N) + " " + describe(v));
    return nullptr;
}

// Label tells which registered method ran and s tells which selector arrived. The two can differ:
// a set message handled by doset logs "doset set:i4".
template <const char *Label>
void *own_varargs(void *x, t_symbol *s, long ac, t_atom *av)
{
    note(x, std::string(Label) + " " + s->s_name + ":" + describe_atoms(ac, av));
    return nullptr;
}

// Named arrays are needed here because a string literal cannot itself be a template argument.
constexpr char kList[] = "list";
constexpr char kAnything[] = "anything";
constexpr char kDoset[] = "doset";

// The sequence holds 0 to 8 and the folds add 1, so the class gets in1 to in9 and ft1 to ft9.
template <int... N>
void add_numbered(t_class *c, std::integer_sequence<int, N...>)
{
    (class_addmethod(c, as_method(own_in<N + 1>), ("in" + std::to_string(N + 1)).c_str(), ATOM_LONG, 0),
     ...);
    (class_addmethod(c, as_method(own_ft<N + 1>), ("ft" + std::to_string(N + 1)).c_str(), ATOM_FLOAT, 0),
     ...);
}

// The values index the arrays in owner_class, so their order has to match the class names there.
enum owner_kind { kFull, kNoAnything, kNoInlet };

// Owners with every method the inlets call; kNoAnything leaves "anything"
// out, kNoInlet sets the class's no-inlet byte.
t_class *owner_class(owner_kind kind)
{
    static t_class *classes[3] = {};
    // A reference to the cached slot: the assignment below is what stores the class for the next
    // call.
    t_class *&c = classes[kind];
    if (c)
        return c;
    const char *names[] = {"inlet_test_owner", "inlet_test_owner_strict", "inlet_test_owner_noinlet"};
    c = class_new(names[kind], nullptr, nullptr, sizeof(owner_ob), nullptr, 0);
    class_addmethod(c, as_method(own_bang), "bang", 0);
    class_addmethod(c, as_method(own_int), "int", ATOM_LONG, 0);
    class_addmethod(c, as_method(own_float), "float", ATOM_FLOAT, 0);
    class_addmethod(c, as_method(own_fixfix), "fixfix", ATOM_LONG, ATOM_LONG, 0);
    class_addmethod(c, as_method(own_varargs<kList>), "list", ATOM_VARARGS, 0);
    class_addmethod(c, as_method(own_varargs<kDoset>), "doset", ATOM_VARARGS, 0);
    if (kind != kNoAnything)
        class_addmethod(c, as_method(own_varargs<kAnything>), "anything", ATOM_VARARGS, 0);
    add_numbered(c, std::make_integer_sequence<int, 9>{});
    // With this byte set the object itself does not count as an inlet, so numbering starts at 0
    // with its leftmost added inlet.
    if (kind == kNoInlet)
        class_setnoinlet(c);
    class_register(gensym("nobox"), c);
    return c;
}

// An owner freed (with its inlets) when the test ends.
class owner {
public:
    explicit owner(const char *name = "x", owner_kind kind = kFull)
        : m_x(static_cast<owner_ob *>(object_alloc(owner_class(kind))))
    {
        m_x->name = name;
    }
    // Copying is ruled out because two wrappers would free the same object.
    owner(const owner &) = delete;
    owner &operator=(const owner &) = delete;
    ~owner() { object_free(m_x); }
    t_object *ob() const { return &m_x->ob; }

private:
    owner_ob *m_x;
};

t_inlet *as_inlet(void *x)
{
    return static_cast<t_inlet *>(x);
}

class InletTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
    void SetUp() override { g_log.clear(); }
};

// One message sent to an inlet the way an untyped outlet sends it.
struct message {
    const char *selector;
    std::vector<t_atom> atoms;
};

void send(void *inlet, const message &m)
{
    typedmess(inlet, gensym(m.selector), static_cast<short>(m.atoms.size()),
              const_cast<t_atom *>(m.atoms.data()));
}

// Sends m to the inlet: the owner logs reached (nothing for null) and error
// (null: nothing) is posted on it.
void expect_delivery(void *inlet, const message &m, t_object *x, const char *reached, const char *error)
{
    g_log.clear();
    // Starts right before the send, so anything posted while the inlet was being built does not
    // count.
    console_capture cap;
    send(inlet, m);
    EXPECT_EQ(g_log, reached ? std::vector<std::string>{reached} : std::vector<std::string>{});
    std::vector<posted> want;
    if (error)
        want.push_back({1, x, error});
    // With no error expected, want stays empty and the console has to be silent.
    EXPECT_EQ(posts(cap), want);
}

TEST_F(InletTest, inlets_are_made_right_to_left)
{
    owner x;
    // A new inlet goes to the front of the list, so the last one made gets number 1 and the first
    // one made ends up last. Number 0 is the owner itself, which also explains the count of 4 for
    // three inlets.
    void *first = inlet_new(x.ob(), nullptr);
    void *second = inlet_new(x.ob(), nullptr);
    void *third = inlet_new(x.ob(), nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(inlet_nth(x.ob(), 0), x.ob());
    EXPECT_EQ(inlet_nth(x.ob(), 1), third);
    EXPECT_EQ(inlet_nth(x.ob(), 2), second);
    EXPECT_EQ(inlet_nth(x.ob(), 3), first);
    EXPECT_EQ(inlet_nth(x.ob(), 4), nullptr);
    EXPECT_EQ(inlet_nth(x.ob(), -1), nullptr);
    EXPECT_EQ(inlet_count(x.ob()), 4);
    EXPECT_EQ(object_classname(first), gensym("inlet"));
    EXPECT_EQ(as_inlet(first)->i_owner, x.ob());
    EXPECT_EQ(as_inlet(first)->i_position, 0);

    // The class has no inlet of its own, so the same three calls give 3 and not 4.
    owner y("y", kNoInlet);
    for (int i = 0; i < 3; ++i)
        inlet_new(y.ob(), nullptr);
    EXPECT_EQ(inlet_count(y.ob()), 3);
    EXPECT_EQ(inlet_count(nullptr), 0);
    EXPECT_EQ(inlet_nth(nullptr, 1), nullptr);
}

TEST_F(InletTest, a_cord_into_an_inlet_is_numbered_from_the_owner_unless_its_class_has_no_inlet)
{
    owner x;
    void *first = inlet_new(x.ob(), nullptr);
    void *second = inlet_new(x.ob(), nullptr);
    owner y("y", kNoInlet);
    void *only = inlet_new(y.ob(), nullptr);
    void *before = inlet_new(y.ob(), nullptr);
    // For x the owner is 0, so second and first follow as 1 and 2. For y the numbers start at its
    // leftmost inlet, so before is 0 and only is 1. A null target also gives 0.
    const struct {
        const void *target;
        long number;
    } rows[] = {{x.ob(), 0}, {second, 1}, {first, 2}, {before, 0}, {only, 1}, {nullptr, 0}};
    for (const auto &r : rows)
        EXPECT_EQ(inlet_number(r.target), r.number) << r.number;
}

TEST_F(InletTest, typed_inlets_convert_or_refuse_what_arrives)
{
    struct row {
        const char *accepts; // selector the inlet takes
        const char *calls;   // the owner's method it calls
        message sent;
        const char *reached; // what the owner got, or null
        const char *error;   // the error posted on the owner, or null
    };
    // Floats are cut towards zero for an int inlet, 2.9 to 2 and -2.9 to -2, and 1e30 is held at
    // the largest 64-bit value. Only int and float convert into each other; bang, list and set
    // inlets refuse numbers. The error text varies: bang, int, float and fixfix name what the
    // inlet accepts, list does not, and other selectors are not named at all.
    const row rows[] = {
        {"int", "in1", {"int", {along(5)}}, "x in1 i5", nullptr},
        {"int", "in1", {"float", {afloat(2.9)}}, "x in1 i2", nullptr},
        {"int", "in1", {"float", {afloat(-2.9)}}, "x in1 i-2", nullptr},
        {"int", "in1", {"float", {afloat(1e30)}}, "x in1 i9223372036854775807", nullptr},
        {"int", "in1", {"bang", {}}, nullptr, "inlet: bang: wrong message int"},
        {"int", "in1", {"list", {along(1), along(2)}}, nullptr, "inlet: list: wrong message or type"},
        {"int", "in1", {"set", {along(1)}}, nullptr, "inlet: wrong message or type"},
        {"int", "in1", {"fixfix", {along(1), along(2)}}, nullptr, "inlet: fixfix: wrong message or type int"},
        {"float", "ft2", {"int", {along(3)}}, "x ft2 d3", nullptr},
        {"float", "ft2", {"float", {afloat(2.5)}}, "x ft2 d2.5", nullptr},
        {"float", "ft2", {"bang", {}}, nullptr, "inlet: bang: wrong message float"},
        {"bang", "bang", {"bang", {}}, "x bang", nullptr},
        {"bang", "bang", {"int", {along(1)}}, nullptr, "inlet: int: wrong message or type bang"},
        {"bang", "bang", {"float", {afloat(1)}}, nullptr, "inlet: float: wrong message or type bang"},
        {"list", "list", {"list", {along(1), asym("a")}}, "x list list:i1 s:a", nullptr},
        {"list", "list", {"int", {along(1)}}, nullptr, "inlet: int: wrong message or type list"},
        {"set", "doset", {"set", {along(4)}}, "x doset set:i4", nullptr},
        {"set", "doset", {"clear", {}}, nullptr, "inlet: wrong message or type"},
        {"set", "doset", {"list", {along(4)}}, nullptr, "inlet: list: wrong message or type"},
        {"fixfix", "fixfix", {"fixfix", {along(1), along(2)}}, "x fixfix i1 i2", nullptr},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(std::string(r.accepts) + " <- " + r.sent.selector);
        // A fresh owner for each row, so its inlet list starts empty.
        owner x;
        // The owner is also the receiver here; the last two arguments are the accepted selector
        // and the method to call for it.
        void *in = inlet4(x.ob(), x.ob(), r.accepts, r.calls);
        ASSERT_NE(in, nullptr);
        expect_delivery(in, r.sent, x.ob(), r.reached, r.error);
    }
}

TEST_F(InletTest, an_inlet_for_any_message_passes_it_on_under_its_own_selector)
{
    struct row {
        message sent;
        owner_kind kind;
        const char *reached;
        const char *error;
    };
    // Messages with a method of their own reach it directly, while foo falls back to anything and
    // keeps its selector and atoms. An owner without an anything method posts an error instead.
    const row rows[] = {
        {{"bang", {}}, kFull, "x bang", nullptr},
        {{"int", {along(7)}}, kFull, "x int i7", nullptr},
        {{"float", {afloat(1.5)}}, kFull, "x float d1.5", nullptr},
        {{"fixfix", {along(3), along(4)}}, kFull, "x fixfix i3 i4", nullptr},
        {{"list", {along(1), afloat(2.5)}}, kFull, "x list list:i1 d2.5", nullptr},
        {{"foo", {along(1)}}, kFull, "x anything foo:i1", nullptr},
        {{"foo", {along(1)}}, kNoAnything, nullptr, "doesn't understand \"foo\""},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.sent.selector);
        owner x("x", r.kind);
        void *in = inlet_new(x.ob(), nullptr);
        expect_delivery(in, r.sent, x.ob(), r.reached, r.error);
    }
}

TEST_F(InletTest, numbered_inlets_take_one_to_nine)
{
    struct row {
        bool is_float;
        short n;
        const char *reached; // null: no inlet is made
    };
    const row rows[] = {
        {false, 1, "x in1 i6"}, {false, 9, "x in9 i6"},  {false, 0, nullptr},  {false, 10, nullptr},
        {false, -1, nullptr},   {true, 1, "x ft1 d6"},   {true, 9, "x ft9 d6"}, {true, 0, nullptr},
        {true, 10, nullptr},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(std::to_string(r.n) + (r.is_float ? " float" : " int"));
        // SetUp clears the log once per test, so the rows have to do it themselves.
        g_log.clear();
        owner x;
        // Opened before the inlet is made, because the range error is posted during construction.
        console_capture cap;
        void *in = r.is_float ? floatin(x.ob(), r.n) : intin(x.ob(), r.n);
        if (!r.reached) {
            EXPECT_EQ(in, nullptr);
            // The 1 is the owner itself: a refused number leaves no inlet behind.
            EXPECT_EQ(inlet_count(x.ob()), 1);
            EXPECT_EQ(posts(cap), (std::vector<posted>{{1, nullptr, "- external object error:"},
                                                       {1, nullptr, "inlet " + std::to_string(r.n) + " out of range"}}));
            continue;
        }
        ASSERT_NE(in, nullptr);
        EXPECT_TRUE(posts(cap).empty());
        // Both kinds get an int, so the float inlets also show the conversion: i6 for in1, d6 for
        // ft1.
        send(in, {"int", {along(6)}});
        EXPECT_EQ(g_log, std::vector<std::string>{r.reached});
    }
}

TEST_F(InletTest, an_unknown_outgoing_method_is_reported_once_and_then_ignored)
{
    owner x;
    console_capture cap;
    // The missing method has already been replaced by nullfn when the constructor returns. Both
    // sends then end in a function that does nothing, so the capture holds just one error.
    void *in = inlet4(x.ob(), x.ob(), "int", "nosuch");
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(as_inlet(in)->i_fn, as_method(nullfn));
    send(in, {"int", {along(1)}});
    send(in, {"int", {along(2)}});
    EXPECT_TRUE(g_log.empty());
    EXPECT_EQ(posts(cap), (std::vector<posted>{{1, x.ob(), "doesn't understand \"nosuch\""}}));
}

TEST_F(InletTest, a_new_receiver_keeps_the_stored_method)
{
    owner x("x");
    owner y("y");
    void *any = inlet_new(x.ob(), nullptr);
    void *typed = intin(x.ob(), 2);
    // An inlet for any message has no fixed method, so after this it reaches y's int method by the
    // selector that arrives.
    inlet_to(any, y.ob());
    inlet_to(typed, y.ob());
    send(any, {"int", {along(1)}});
    send(typed, {"int", {along(2)}});
    // The typed inlet still calls x's class method, now on y.
    EXPECT_EQ(g_log, (std::vector<std::string>{"y int i1", "y in2 i2"}));
}

TEST_F(InletTest, inlets_can_be_appended_or_inserted_after_another)
{
    owner x;
    void *a = inlet_new(x.ob(), nullptr);
    void *b = inlet_append(x.ob(), x.ob(), nullptr, nullptr);
    void *c = inlet_insert_after(x.ob(), x.ob(), nullptr, nullptr, a);
    void *d = inlet_insert_after(x.ob(), x.ob(), nullptr, nullptr, nullptr);
    void *e = inlet_insert_after(x.ob(), x.ob(), nullptr, nullptr, b);
    // The list grows as a; a b; a c b; d a c b; d a c b e. A null predecessor means the front of
    // the list.
    const std::vector<void *> want = {d, a, c, b, e};
    std::vector<void *> got;
    // Starts at 1 because number 0 is the owner, and stops at the null returned past the last
    // inlet.
    for (long n = 1; inlet_nth(x.ob(), n); ++n)
        got.push_back(inlet_nth(x.ob(), n));
    EXPECT_EQ(got, want);

    owner y("y");
    // An inlet from another object's list cannot serve as the predecessor. The call returns null,
    // and x keeps its owner entry and five inlets, 6 in all.
    void *foreign = inlet_new(y.ob(), nullptr);
    EXPECT_EQ(inlet_insert_after(x.ob(), x.ob(), nullptr, nullptr, foreign), nullptr);
    EXPECT_EQ(inlet_count(x.ob()), 6);
}

TEST_F(InletTest, ownerless_inlets_stand_in_no_list)
{
    owner x;
    // Owner and receiver are separate: with no owner the inlet is in no list, but what it gets
    // still goes to x.
    void *loose = inlet4(nullptr, x.ob(), "int", "in3");
    void *appended = inlet_append(nullptr, x.ob(), nullptr, nullptr);
    ASSERT_NE(loose, nullptr);
    ASSERT_NE(appended, nullptr);
    EXPECT_EQ(as_inlet(loose)->i_owner, nullptr);
    send(loose, {"int", {along(8)}});
    EXPECT_EQ(g_log, std::vector<std::string>{"x in3 i8"});
    console_capture cap;
    // No owner will free these two, so the test has to. Deleting them must not cause the "didn't
    // find it" report that an owned inlet missing from its list gives.
    inlet_delete(loose);
    inlet_delete(appended);
    EXPECT_TRUE(posts(cap).empty());
    EXPECT_EQ(inlet_count(x.ob()), 1);
}

// The extension table lives in the first inlet: it moves with the head,
// and a placeholder holds it while there is no inlet.
TEST_F(InletTest, the_extension_table_follows_the_head_of_the_list)
{
    owner x;
    t_symbol *key = gensym("inlet_test_key");
    // Storing a value creates the table. As x has no inlet yet, a placeholder goes into o_inlet to
    // carry it; the count and the lookup by number both pass over it.
    ASSERT_EQ(object_obex_storelong(x.ob(), key, 42), ERR_NONE);
    hashtab *table = object_obex_get(x.ob());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(object_class(x.ob()->o_inlet), obex_container_class());
    EXPECT_EQ(inlet_count(x.ob()), 1);
    EXPECT_EQ(inlet_nth(x.ob(), 1), nullptr);

    // Checks the content through a lookup, so the table has to be usable and not merely at the
    // same address.
    auto value = [&] {
        t_atom_long v = 0;
        EXPECT_EQ(object_obex_lookuplong(x.ob(), key, &v), ERR_NONE);
        return v;
    };
    void *first = inlet_new(x.ob(), nullptr);
    EXPECT_EQ(x.ob()->o_inlet, first) << "the placeholder is gone";
    EXPECT_EQ(object_obex_get(x.ob()), table);
    // second becomes the head, so the table moves to it and first has to give it up; only one
    // inlet may hold it.
    void *second = inlet_new(x.ob(), nullptr);
    EXPECT_EQ(as_inlet(second)->i_obex, table);
    EXPECT_EQ(as_inlet(first)->i_obex, nullptr);

    // Deleting the head hands the table to the next inlet. Deleting the last inlet, just below,
    // brings a placeholder back.
    inlet_delete(second);
    EXPECT_EQ(as_inlet(first)->i_obex, table);
    inlet_delete(first);
    EXPECT_EQ(object_class(x.ob()->o_inlet), obex_container_class());
    EXPECT_EQ(object_obex_get(x.ob()), table);
    EXPECT_EQ(value(), 42);
    EXPECT_EQ(inlet_count(x.ob()), 1);

    // With only a placeholder in the list, appending replaces it instead of going behind it, so
    // the new inlet is the head and owns the table.
    void *appended = inlet_append(x.ob(), x.ob(), nullptr, nullptr);
    EXPECT_EQ(x.ob()->o_inlet, appended);
    EXPECT_EQ(object_obex_get(x.ob()), table);
    EXPECT_EQ(value(), 42);
    EXPECT_EQ(inlet_count(x.ob()), 2);
}

TEST_F(InletTest, appending_behind_a_placeholder_that_is_not_alone_keeps_the_table)
{
    owner x;
    ASSERT_EQ(object_obex_storelong(x.ob(), gensym("inlet_test_key"), 7), ERR_NONE);
    hashtab *table = object_obex_get(x.ob());
    void *in = inlet_new(x.ob(), nullptr);
    // A placeholder in front of a real inlet: a list no constructor makes.
    auto *ph = as_inlet(obex_container_new(x.ob()));
    // Moves the table to the placeholder and clears it in the real inlet, so that there is still a
    // single holder.
    ph->i_obex = as_inlet(in)->i_obex;
    as_inlet(in)->i_obex = nullptr;

    console_capture cap;
    // The odd list is reported, yet the append goes ahead: the placeholder stays in front with the
    // table, in keeps number 1 and the new inlet gets number 2.
    void *appended = inlet_append(x.ob(), x.ob(), nullptr, nullptr);
    EXPECT_EQ(posts(cap),
              (std::vector<posted>{{1, x.ob(), "inlet_test_owner: inlet obex_container should be only inlet, but is not"}}));
    EXPECT_EQ(inlet_nth(x.ob(), 1), in);
    EXPECT_EQ(inlet_nth(x.ob(), 2), appended);
    EXPECT_EQ(object_obex_get(x.ob()), table);
}

// calls points to a vector that belongs to the test, so nothing in the object needs constructing
// or destroying, but the vector has to outlive its use.
struct patcher_ob {
    t_object ob;
    std::vector<std::string> *calls;
};

// Logs the three pointers as numbers, so a null reads as 0 and the test can compare text.
void *patcher_freelines(patcher_ob *x, void *box, void *flag, void *port)
{
    x->calls->push_back("freelinesconnectedto " + std::to_string(reinterpret_cast<uintptr_t>(box)) + " " +
                        std::to_string(reinterpret_cast<uintptr_t>(flag)) + " " +
                        std::to_string(reinterpret_cast<uintptr_t>(port)));
    return nullptr;
}

TEST_F(InletTest, deleting_an_inlet_of_a_box_frees_its_patch_cords_first)
{
    static t_class *pc = [] {
        t_class *c = class_new("inlet_test_patcher", nullptr, nullptr, sizeof(patcher_ob), nullptr, 0);
        class_addmethod(c, as_method(patcher_freelines), "freelinesconnectedto", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), c);
        return c;
    }();
    std::vector<std::string> calls;
    auto *patcher = static_cast<patcher_ob *>(object_alloc(pc));
    patcher->calls = &calls;
    // Declared outside the inner block, as is patcher, so that x is freed while the box and
    // patcher stored in its table still exist.
    owner box("box");
    {
        owner x;
        void *in = inlet_new(x.ob(), nullptr);

        // x has neither patcher nor box stored at this point, so there is nobody to tell about the
        // deletion.
        inlet_delete(inlet_new(x.ob(), nullptr));
        EXPECT_TRUE(calls.empty()) << "no patcher, no message";

        object_obex_store(x.ob(), gensym("#P"), &patcher->ob);
        object_obex_store(x.ob(), gensym("#B"), box.ob());
        inlet_delete(in);
        // The message carries the box, a null flag and the deleted inlet. in is already freed
        // here, so only its address is used, as a number.
        EXPECT_EQ(calls, std::vector<std::string>{"freelinesconnectedto " +
                                                  std::to_string(reinterpret_cast<uintptr_t>(box.ob())) + " 0 " +
                                                  std::to_string(reinterpret_cast<uintptr_t>(in))});
        EXPECT_EQ(inlet_count(x.ob()), 1);
    }
    object_free(patcher);
}

TEST_F(InletTest, freeing_an_inlet_missing_from_its_owners_list_is_a_bug)
{
    owner x;
    void *in = inlet_new(x.ob(), nullptr);
    // Emptying the list makes the inlet impossible to find when it is freed. It also means that
    // freeing x later finds no inlet to free a second time.
    x.ob()->o_inlet = nullptr; // lost from the list
    console_capture cap;
    object_free(in);
    EXPECT_EQ(posts(cap), (std::vector<posted>{{3, nullptr, "inlet: inlet_test_owner: didn't find it"}}));
}

TEST_F(InletTest, broken_owners_and_inlets_are_refused_quietly)
{
    zov_test::broken_object bad;
    owner x;
    // A valid inlet, so that in the insert call below the owner is the only broken argument.
    void *in = inlet_new(x.ob(), nullptr);
    console_capture cap;
    EXPECT_EQ(inlet_new(bad.ptr(), nullptr), nullptr);
    EXPECT_EQ(inlet_append(bad.ptr(), x.ob(), nullptr, nullptr), nullptr);
    EXPECT_EQ(inlet_insert_after(bad.ptr(), x.ob(), nullptr, nullptr, in), nullptr);
    EXPECT_EQ(inlet_count(bad.ptr()), 0);
    EXPECT_EQ(inlet_nth(bad.ptr(), 1), nullptr);
    inlet_to(bad.ptr(), x.ob());
    inlet_delete(bad.ptr());
    inlet_delete(x.ob()); // an object, not an inlet
    // The owner and in are still there: none of the refused calls changed the list.
    EXPECT_EQ(inlet_count(x.ob()), 2);
    EXPECT_EQ(proxy_new(bad.ptr(), 1, nullptr), nullptr);
    EXPECT_TRUE(posts(cap).empty());
}

TEST_F(InletTest, stdinletinfo_marks_every_inlet_but_the_first_cold)
{
    const struct {
        // Index 0 leaves the caller's 5 as it was; other indexes write 1, and that includes -1.
        long index;
        char want;
    } rows[] = {{0, 5}, {1, 1}, {2, 1}, {-1, 1}};
    for (const auto &r : rows) {
        char t = 5;
        stdinletinfo(nullptr, nullptr, r.index, &t);
        EXPECT_EQ(t, r.want) << r.index;
    }
    // A null result pointer has to be accepted.
    stdinletinfo(nullptr, nullptr, 1, nullptr);
}

// Connecting: typed inlets decide by the outlet's type; inlets for any
// message ask their receiver, else the owner's methods decide exact outlets.
TEST_F(InletTest, checkin_decides_which_outlets_may_connect)
{
    struct checkin_ob {
        t_object ob;
    };
    static t_class *asking = [] {
        t_class *c = class_new("inlet_test_checkin", nullptr, nullptr, sizeof(checkin_ob), nullptr, 0);
        // The leading + turns the lambda into a plain function pointer, which as_method can take.
        // Its 3 occurs nowhere else in the table, so seeing it proves that the receiver was asked
        // and its answer passed through.
        class_addmethod(c, as_method(+[](void *, void *, t_symbol *type) -> long {
                            return type == _sym_symbol ? 3 : 0;
                        }),
                        "checkin", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), c);
        return c;
    }();
    struct row {
        const char *inlet;  // "int" etc.; "*" any message to the owner, "?" any to an asking receiver
        const char *outlet; // the outlet's type
        bool exact;
        long want;
    };
    // 0 means the two may connect. A numeric inlet takes int, float and list outlets until exact
    // is set, and then only its own type. For "*" with an exact outlet the owner's methods decide:
    // it has int, so 0, but no symbol, so 1.
    const row rows[] = {
        {"int", "int", false, 0},       {"int", "float", false, 0},     {"float", "int", false, 0},
        {"int", "list", false, 0},      {"float", "list", false, 0},    {"int", "symbol", false, 1},
        {"list", "int", false, 1},      {"bang", "bang", false, 0},     {"bang", "int", false, 1},
        {"int", "int", true, 0},        {"float", "int", true, 1},      {"int", "list", true, 1},
        {"*", "symbol", false, 0},      {"*", "int", true, 0},          {"*", "symbol", true, 1},
        {"?", "int", true, 0},          {"?", "symbol", false, 3},
    };
    // This kind has neither a symbol method nor anything, which the row with the exact symbol
    // outlet relies on.
    owner x("x", kNoAnything);
    auto *receiver = static_cast<checkin_ob *>(object_alloc(asking));
    for (const row &r : rows) {
        SCOPED_TRACE(std::string(r.inlet) + " <- " + r.outlet + (r.exact ? " exact" : ""));
        std::string kind = r.inlet;
        void *in = kind == "*"   ? inlet_new(x.ob(), nullptr)
                   : kind == "?" ? inlet4(x.ob(), receiver, nullptr, nullptr)
                                 : inlet4(x.ob(), x.ob(), r.inlet, r.inlet);
        void *out = outlet_new(nullptr, r.outlet);
        outlet_setexact(out, r.exact);
        EXPECT_EQ(inlet_checkin(as_inlet(in), out, gensym(r.outlet)), r.want);
        // The outlet has no owner and x lives on through all the rows, so both are removed here to
        // leave x without inlets for the next row.
        object_free(out);
        inlet_delete(in);
    }
    // Without an owner an exact outlet finds no methods to match.
    void *loose = inlet4(nullptr, x.ob(), nullptr, nullptr);
    void *out = outlet_new(nullptr, "int");
    outlet_setexact(out, 1);
    EXPECT_EQ(inlet_checkin(as_inlet(loose), out, _sym_int), 1);
    outlet_setexact(out, 0);
    EXPECT_EQ(inlet_checkin(as_inlet(loose), out, _sym_int), 0);
    object_free(out);
    inlet_delete(loose);
    object_free(receiver);
}

TEST_F(InletTest, connections_through_outlets_are_listed_on_the_inlet)
{
    owner x;
    void *in = inlet_new(x.ob(), nullptr);
    void *o1 = outlet_new(nullptr, nullptr);
    void *o2 = outlet_new(nullptr, "int");
    // Adding the inlet to an outlet also puts a node in the inlet's own list, with the outlet in
    // d_x2 and the outlet's node for the same connection in d_x1.
    ASSERT_EQ(outlet_add(o1, in), 0);
    ASSERT_EQ(outlet_add(o2, in), 0);
    t_dll *head = as_inlet(in)->i_connections;
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->d_x2, o2) << "the newest first";
    EXPECT_EQ(head->d_x1, outlet_cast(o2)->o_connections) << "the outlet's own node";
    EXPECT_EQ(head->d_flags, 0);
    ASSERT_NE(head->d_next, nullptr);
    EXPECT_EQ(head->d_next->d_x2, o1);
    EXPECT_EQ(head->d_next->d_prev, head);

    send(o2, {"int", {along(4)}});
    EXPECT_EQ(g_log, std::vector<std::string>{"x int i4"});

    // Removes the head node, so o1's node has to become the new head with its d_prev cleared.
    outlet_rm(o2, in);
    ASSERT_NE(as_inlet(in)->i_connections, nullptr);
    EXPECT_EQ(as_inlet(in)->i_connections->d_x2, o1);
    EXPECT_EQ(as_inlet(in)->i_connections->d_prev, nullptr);
    // Freeing the outlet also has to take its node off the inlet, or i_connections would point to
    // a freed outlet.
    object_free(o1);
    EXPECT_EQ(as_inlet(in)->i_connections, nullptr);
    object_free(o2);
}

TEST_F(InletTest, the_feeding_list_reports_what_does_not_fit)
{
    owner x;
    owner other("other");
    void *in = inlet_new(x.ob(), nullptr);
    void *o1 = outlet_new(nullptr, nullptr);
    void *o2 = outlet_new(nullptr, nullptr);
    // Passed as the outlet's side of the connection: inlet_notify treats a node as a connect and
    // null as a disconnect.
    t_dll *node = dll_new(nullptr);
    {
        console_capture cap;
        inlet_notify(as_inlet(in), other.ob(), node);
        EXPECT_EQ(as_inlet(in)->i_connections, nullptr);
        EXPECT_EQ(posts(cap), (std::vector<posted>{{1, x.ob(), "inlet: can only be connected to outlets"}}));
    }
    {
        console_capture cap;
        inlet_notify(as_inlet(in), o1, node);
        // The second connect is reported but still adds an entry, so o1 is now listed twice and
        // needs the two disconnects near the end.
        inlet_notify(as_inlet(in), o1, node);
        EXPECT_EQ(posts(cap), (std::vector<posted>{{3, nullptr, "inlet_notify: already in table"}}));
        ASSERT_NE(as_inlet(in)->i_connections, nullptr);
        EXPECT_NE(as_inlet(in)->i_connections->d_next, nullptr) << "added all the same";
    }
    {
        console_capture cap;
        // o2 was never connected, so the disconnect posts a report and a second line about the
        // outlet, and o1's entries stay.
        inlet_notify(as_inlet(in), o2, nullptr);
        EXPECT_EQ(posts(cap), (std::vector<posted>{{3, nullptr, "disconnect: not in inlet"},
                                                   {0, nullptr, "inlet: outlet outlet"}}));
    }
    inlet_notify(as_inlet(in), o1, nullptr);
    inlet_notify(as_inlet(in), o1, nullptr);
    EXPECT_EQ(as_inlet(in)->i_connections, nullptr);
    // The node is the test's own, and it is freed only after the inlet has dropped the entries
    // made with it.
    object_free(node);
    object_free(o1);
    object_free(o2);
}

// Freeing an inlet that outlets still feed takes it out of their
// connections, so no send reaches freed memory.
TEST_F(InletTest, freeing_an_inlet_disconnects_the_outlets_that_feed_it)
{
    // Declared outside the block, so the sender and its outlet outlive both inlets.
    owner sender("sender");
    void *out = outlet_new(sender.ob(), nullptr);
    {
        owner x;
        void *in = inlet_new(x.ob(), nullptr);
        ASSERT_EQ(outlet_add(out, in), 0);
        console_capture cap;
        inlet_delete(in);
        EXPECT_TRUE(posts(cap).empty());
        EXPECT_EQ(outlet_get(out), nullptr);

        // The second inlet is not deleted by hand: it goes when x is freed at the end of the
        // block, and that path has to disconnect it too.
        void *in2 = inlet_new(x.ob(), nullptr);
        ASSERT_EQ(outlet_add(out, in2), 0);
    } // the owner goes with its inlet
    EXPECT_EQ(outlet_get(out), nullptr);
    // Sending through the emptied outlet must reach nobody; a leftover connection would use the
    // freed inlet here.
    outlet_int(out, 1);
    EXPECT_TRUE(g_log.empty());
}

TEST_F(InletTest, a_chained_inlet_is_recorded_on_its_outlet)
{
    owner x;
    void *out = outlet_new(x.ob(), nullptr);
    // The inlet's receiver is an outlet of the same object. That is what inlet_chain looks for
    // before it records the inlet in o_chainedinlet.
    void *in = inlet4(x.ob(), out, nullptr, nullptr);
    inlet_chain(as_inlet(in));
    EXPECT_EQ(outlet_cast(out)->o_chainedinlet, in);

    owner y("y");
    void *plain = inlet_new(y.ob(), nullptr);
    inlet_chain(as_inlet(plain)); // the receiver is no outlet
    EXPECT_EQ(outlet_cast(out)->o_chainedinlet, in);
    // Cleared before x is freed, so the outlet no longer refers to the inlet while both are taken
    // down.
    outlet_cast(out)->o_chainedinlet = nullptr;
}

}
