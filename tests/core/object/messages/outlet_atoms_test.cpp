/*
 * Sends messages through outlets and compares what the receivers wrote into g_port_log with tables
 * of expected lines. Receivers built from the helper classes note the selector, the arguments and
 * whether a data object's name still resolves during the call, while multi_ob gives the
 * substitution tests an object with many outlets. The logs are globals that the fixture empties
 * before a test, and objects handed to keep() or make() are freed newest first afterwards. An
 * outlet serves its newest connection first, so the order of outlet_add calls decides the order of
 * the log lines.
 */
#include "core/object/messages/outlet_atoms.h"

#include "core/object/messages/inlet.h"
#include "core/object/messages/outlet.h"
#include "zov/dataobj.h"
#include "support/atom_builders.h"
#include "support/console_capture.h"
#include "support/log_files.h"
#include "support/port_recorder.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/inlet.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

using namespace zov_test;

namespace {

using zov_test::L;
using zov_test::F;
using zov_test::S;
using zov_test::O;

using log_t = std::vector<std::string>;

void start_kernel()
{
    // The flag keeps the kernel start to a single run even when the suite set-up runs again, as
    // with repeated test runs in one process.
    static std::once_flag once;
    std::call_once(once, [] { zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME); });
}

// Takes data objects by name; notes whether the name still resolves in its
// name space while the message is handled. The names seen are kept.
inline std::vector<t_symbol *> g_names;

// The selector is a template argument because the handler receives just the object and the name;
// it must know by itself which name space to search.
template <const char *Selector>
void *take_named(port_ob *x, t_symbol *name)
{
    g_names.push_back(name);
    // The lookup has to happen inside the handler. After the send returns, a name made for that
    // send no longer resolves, so a later check would say nothing about the time of delivery.
    const bool live = object_findregistered(gensym(Selector), name) != nullptr;
    port_note(x, std::string(Selector) + (live ? " registered" : " unregistered"));
    return nullptr;
}

// These are arrays at namespace scope because a string literal cannot be a template argument,
// while the address of a static array can.
constexpr char kDictionary[] = "dictionary";
constexpr char kArray[] = "array";
constexpr char kString[] = "string";

// Takes a data object by name and frees it: the reference the sender
// handed over is dropped while the send is still running.
template <const char *Selector>
void *take_and_free(port_ob *x, t_symbol *name)
{
    // The name is kept so that the test can look it up after the send, when the object itself is
    // gone.
    g_names.push_back(name);
    t_object *o = static_cast<t_object *>(object_findregistered(gensym(Selector), name));
    // A lookup that finds nothing is logged as "missing" and nothing is freed, so the test fails
    // on the log line and not on a null pointer.
    port_note(x, std::string(Selector) + (o ? " freed" : " missing"));
    if (o)
        object_free(o);
    return nullptr;
}

// A registered class that answers "dictionary", "array" and "string".
t_class *data_class(const char *name, method dictionary, method array, method string)
{
    // Instances have the size of port_ob and no free method, so port_new can build them and
    // port_note can be used on them.
    t_class *made = class_new(name, nullptr, nullptr, sizeof(port_ob), nullptr, 0);
    // ATOM_SYMBOL makes the handler receive the name directly as a t_symbol pointer, which is the
    // signature of take_named and take_and_free.
    class_addmethod(made, dictionary, "dictionary", ATOM_SYMBOL, 0);
    class_addmethod(made, array, "array", ATOM_SYMBOL, 0);
    class_addmethod(made, string, "string", ATOM_SYMBOL, 0);
    class_register(gensym("nobox"), made);
    return made;
}

t_class *data_freer_class()
{
    // The static holds the class for the whole run: data_class registers on its first use, and
    // later tests reuse the result instead of registering the same name twice.
    static t_class *c = data_class("outlet_atoms_test_datafreer", port_fn(take_and_free<kDictionary>),
                                   port_fn(take_and_free<kArray>), port_fn(take_and_free<kString>));
    return c;
}

t_class *data_taker_class()
{
    // Created once like the freer class; the handlers here leave the object alone and just report
    // on its name.
    static t_class *c = data_class("outlet_atoms_test_datataker", port_fn(take_named<kDictionary>),
                                   port_fn(take_named<kArray>), port_fn(take_named<kString>));
    return c;
}

// An object with many outlets; "query" sends its index out of each, and
// "free" frees other test objects on request.
struct multi_ob {
    // The object header must stay the first member, since a multi_ob pointer is passed wherever a
    // t_object pointer is expected.
    t_object ob;
    // A pointer and not a vector by value, because object_alloc hands out memory in which no C++
    // constructor has run. make_multi creates the vector and multi_free deletes it.
    std::vector<void *> *outs;
};

void *multi_query(multi_ob *x)
{
    // The number sent is the position of the outlet from the left, so a log line such as "G int 1"
    // tells both which outlet spoke and where it led at that moment.
    for (size_t i = 0; i < x->outs->size(); ++i)
        outlet_int((*x->outs)[i], static_cast<t_atom_long>(i));
    return nullptr;
}

void multi_free(multi_ob *x)
{
    // Deletes the list of pointers and not the outlets it names. If an object were freed before
    // make_multi had set the field, this would need a null there.
    delete x->outs;
}

t_class *multi_class()
{
    // The lambda runs on the first call alone, so the class and its "query" method are registered
    // a single time.
    static t_class *c = [] {
        t_class *made = class_new("outlet_atoms_test_multi", nullptr, port_fn(multi_free), sizeof(multi_ob),
                                  nullptr, 0);
        class_addmethod(made, port_fn(multi_query), "query", 0);
        class_register(gensym("nobox"), made);
        return made;
    }();
    return c;
}

// Records the two pointer arguments of "poke".
inline std::vector<std::pair<void *, std::pair<void *, void *>>> g_pokes;

void *poke(t_object *x, void *a, void *b)
{
    // Keeps the receiver next to its arguments, so a test can tell which of several objects of one
    // class was reached.
    g_pokes.push_back({x, {a, b}});
    return nullptr;
}

t_class *poke_class(const char *name)
{
    // A new class is registered on every call. Callers therefore hold the result in a function
    // static and use a different name for each class.
    t_class *c = class_new(name, nullptr, nullptr, sizeof(port_ob), nullptr, 0);
    // The arguments are raw pointers, which no atom type describes; ATOM_PRIVATE registers the
    // method without an argument list made of atom types.
    class_addmethod(c, port_fn(poke), "poke", ATOM_PRIVATE, 0);
    class_register(gensym("nobox"), c);
    return c;
}

class OutletAtomsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { start_kernel(); }
    void SetUp() override
    {
        // The three logs are shared by the tests of this file, so leftovers from one test would
        // show up as extra lines in the next.
        g_port_log.clear();
        g_names.clear();
        g_pokes.clear();
    }
    void TearDown() override
    {
        // Reverse order frees senders before the targets that were made ahead of them, so
        // connections go away from the sending side first.
        for (auto it = objects_.rbegin(); it != objects_.rend(); ++it)
            object_free(*it);
    }

    template <typename T = port_ob>
    T *keep(T *x)
    {
        // From here on the fixture owns the object. A test that frees it by hand, or lets a
        // receiver free it, must not pass it through here, or it would be freed twice.
        objects_.push_back(x);
        return x;
    }

    port_ob *make(const char *name, unsigned methods, t_class *c = nullptr)
    {
        return keep(port_new(name, methods, c));
    }

    // An untyped outlet of a fresh sender, connected to the targets.
    void *outlet_to(std::initializer_list<void *> targets)
    {
        // The sender is made after its targets, which exist before the call, and that is what
        // makes the reverse order in TearDown come out right.
        void *o = outlet_new(make("x", 0), nullptr);
        // The last target given receives first: outlet_to({plain, taker}) logs the line of taker
        // before that of plain.
        for (void *t : targets)
            EXPECT_EQ(outlet_add(o, t), 0);
        return o;
    }

    // n outlets, left to right in the result; each connected to target.
    multi_ob *make_multi(long n, void *target)
    {
        auto *x = keep(static_cast<multi_ob *>(object_alloc(multi_class())));
        // The vector gets its full size at once because the loop below fills it from the back.
        x->outs = new std::vector<void *>(static_cast<size_t>(n));
        // Outlets are created from right to left, so for n = 3 the order is 2, 1, 0 and the outlet
        // created last is the leftmost one, at index 0.
        for (long i = n - 1; i >= 0; --i)
            (*x->outs)[static_cast<size_t>(i)] = outlet_new(x, nullptr);
        // With a null target the outlets stay unconnected, for tests that wire them one by one.
        if (target) {
            for (void *o : *x->outs)
                EXPECT_EQ(outlet_add(o, target), 0);
        }
        return x;
    }

    std::vector<void *> objects_;
};

TEST_F(OutletAtomsTest, atoms_leave_as_the_message_they_make)
{
    // An ordinary object, neither dictionary, array nor string, for the rows in which an object
    // comes first.
    port_ob *sample = make("s", 0);
    struct row {
        const char *what;
        std::vector<t_atom> atoms;
        long result;
        log_t received;
    };
    // The first atom decides. A symbol becomes the selector and the rest its arguments, a lone
    // number goes as int or float, and a number with company becomes a list. Without wrapping, a
    // leading object or an empty row sends nothing and gives 0.
    const row rows[] = {
        {"no atoms", {}, 0, {}},
        {"one long", {L(5)}, 1, {"R int 5"}},
        {"one float", {F(2.5)}, 1, {"R float 2.5"}},
        {"one symbol alone", {S("foo")}, 1, {"R foo"}},
        {"symbol first takes the rest", {S("foo"), L(1), L(2)}, 1, {"R foo 1 2"}},
        {"number first is a list", {L(1), S("foo")}, 1, {"R list 1 foo"}},
        {"float first is a list", {F(0.5), L(3)}, 1, {"R list 0.5 3"}},
        {"object alone without wrap", {O(sample)}, 0, {}},
        {"object first", {O(sample), L(1)}, 0, {}},
    };
    // R has all the port methods, so the message logged is the one outlet_atoms chose and not a
    // fallback for a missing method.
    port_ob *r = make("R", PORT_ALL);
    void *o = outlet_to({r});
    for (const row &c : rows) {
        SCOPED_TRACE(c.what);
        g_port_log.clear();
        // The call takes atoms that are not const although the table is; for the empty row the
        // pointer may be null, with a count of 0.
        auto *av = const_cast<t_atom *>(c.atoms.data());
        EXPECT_EQ(outlet_atoms(o, static_cast<short>(c.atoms.size()), av), c.result);
        EXPECT_EQ(g_port_log, c.received);
    }
    t_atom one = L(1);
    // A null outlet, or null atoms with a count of 1, gives 0 and reaches no receiver.
    EXPECT_EQ(outlet_atoms(nullptr, 1, &one), 0);
    EXPECT_EQ(outlet_atoms(o, 1, nullptr), 0);
}

// A data object of each kind, fresh for each row, freed by the fixture.
struct data_row {
    const char *what;
    // A function and not an object, so the table can be built without creating anything and a test
    // can make objects for just the rows it uses.
    std::function<t_object *()> make;
    std::function<t_object *(t_object *, t_symbol **)> reg; // null: left unnamed
    const char *ns;
    log_t to_taker;
    log_t to_plain; // a receiver with only "list", "int" and "anything"
};

std::vector<data_row> data_rows()
{
    // The three makers return the t_object header inside the new object, which lets the table
    // treat the different kinds alike.
    auto dict = [] { return &dictionary_new()->d_obj; };
    auto array = [] {
        t_atom av[3] = {L(1), L(2), L(3)};
        return &atomarray_new(3, av)->ob;
    };
    auto text = [] { return &string_new("hello")->s_obj; };
    // dictobj_register works on t_dictionary pointers, unlike the registering functions for arrays
    // and strings, so this adapter gives it their signature. The cast back relies on the header
    // being at the start of the dictionary.
    auto dict_reg = [](t_object *o, t_symbol **n) {
        return &dictobj_register(reinterpret_cast<t_dictionary *>(o), n)->d_obj;
    };
    // The taker sees a registered name in each row. The plain receiver gets an array as its atoms
    // and a string as its text, while a dictionary still arrives by name, so its expected line is
    // just the beginning of the real one.
    return {
        {"unnamed dictionary", dict, nullptr, "dictionary", {"T dictionary registered"}, {"P dictionary"}},
        {"named dictionary", dict, dict_reg, "dictionary", {"T dictionary registered"}, {"P dictionary"}},
        {"unnamed atom array", array, nullptr, "array", {"T array registered"}, {"P list 1 2 3"}},
        {"named atom array", array, arrayobj_register, "array", {"T array registered"}, {"P list 1 2 3"}},
        {"unnamed string", text, nullptr, "string", {"T string registered"}, {"P hello"}},
        {"named string", text, stringobj_register, "string", {"T string registered"}, {"P hello"}},
    };
}

TEST_F(OutletAtomsTest, wrapped_data_objects_go_by_name_registered_for_the_send)
{
    port_ob *taker = make("T", 0, data_taker_class());
    port_ob *plain = make("P", PORT_LIST | PORT_INT | PORT_ANYTHING);
    void *to_taker = outlet_to({taker});
    void *to_plain = outlet_to({plain});
    for (const data_row &c : data_rows()) {
        SCOPED_TRACE(c.what);
        t_object *x = keep(c.make());
        // Starting from null lets the registering function choose the name and write it back here.
        t_symbol *given = nullptr;
        if (c.reg) {
            ASSERT_EQ(c.reg(x, &given), x);
        }
        t_atom a = O(x);
        // One object goes through both outlets in turn, so the second send also shows that the
        // first one neither freed it nor left it in a state that cannot be sent.
        for (auto [out, expected] : {std::pair{to_taker, c.to_taker}, std::pair{to_plain, c.to_plain}}) {
            g_port_log.clear();
            g_names.clear();
            // The last argument turns wrapping on; with it a lone data object counts as sent and
            // the result is 1.
            EXPECT_EQ(outlet_atoms_ext(out, 1, &a, 1), 1);
            // The plain receiver's dictionary arrives with its name.
            if (out == to_plain && std::string(c.ns) == "dictionary") {
                // The name is made up at run time, so the line is checked by its start; the size
                // check comes first because an empty log has no element 0.
                ASSERT_EQ(g_port_log.size(), 1u);
                EXPECT_EQ(g_port_log[0].rfind("P dictionary ", 0), 0u) << g_port_log[0];
            } else {
                EXPECT_EQ(g_port_log, expected);
            }
            t_symbol *ns = nullptr;
            t_symbol *name = nullptr;
            if (c.reg) {
                // An object that had a name before keeps exactly that name after the send.
                EXPECT_EQ(object_findregisteredbyptr(&ns, &name, x), ERR_NONE);
                EXPECT_EQ(name, given);
                // Only the taker fills g_names, so after a send to the plain receiver there is
                // nothing to compare.
                if (!g_names.empty()) {
                    EXPECT_EQ(g_names[0], given);
                }
            } else {
                // An object without a name must be without one again: it is looked up by pointer
                // here and by the name seen during the send just below.
                EXPECT_EQ(object_findregisteredbyptr(&ns, &name, x), ERR_FAILED);
                for (t_symbol *seen : g_names)
                    EXPECT_EQ(object_findregistered(gensym(c.ns), seen), nullptr);
            }
        }
        // The name is given up while the object still exists; the fixture frees it later.
        if (c.reg)
            object_unregister(x);
    }
}

// The name registered for the send goes before the sender's reference:
// the object must outlive its unregistering even when the receiver has
// freed it meanwhile.
TEST_F(OutletAtomsTest, receiver_may_free_a_wrapped_object_during_the_send)
{
    port_ob *freer = make("F", 0, data_freer_class());
    void *o = outlet_to({freer});
    for (const data_row &c : data_rows()) {
        // Objects with a name of their own are left out, because this test is about the name that
        // exists for one send.
        if (c.reg)
            continue;
        SCOPED_TRACE(c.what);
        g_port_log.clear();
        g_names.clear();
        // The object is not passed to keep(), since the receiver frees it during the send.
        t_atom a = O(c.make());
        EXPECT_EQ(outlet_atoms_ext(o, 1, &a, 1), 1);
        EXPECT_EQ(g_port_log, log_t{std::string("F ") + c.ns + " freed"});
        ASSERT_EQ(g_names.size(), 1u);
        // The name must stop resolving as well, or it would lead to an object that no longer
        // exists.
        EXPECT_EQ(object_findregistered(gensym(c.ns), g_names[0]), nullptr);
    }
}

TEST_F(OutletAtomsTest, wrap_ignores_other_objects)
{
    port_ob *r = make("R", PORT_ALL);
    void *o = outlet_to({r});
    // An ordinary object and a null object are both refused with wrapping on: the result is 0 and
    // R sees nothing.
    t_atom a = O(make("other", 0));
    t_atom none = O(nullptr);
    EXPECT_EQ(outlet_atoms_ext(o, 1, &a, 1), 0);
    EXPECT_EQ(outlet_atoms_ext(o, 1, &none, 1), 0);
    EXPECT_TRUE(g_port_log.empty());
}

TEST_F(OutletAtomsTest, atom_arrays_send_their_atoms)
{
    struct row {
        const char *what;
        std::vector<t_atom> atoms;
        log_t received;
    };
    const row rows[] = {
        {"symbol first", {S("foo"), L(1), F(2.5)}, {"R foo 1 2.5"}},
        {"symbol alone", {S("foo")}, {"R foo"}},
        {"number first", {L(4), S("x")}, {"R list 4 x"}},
        {"empty: an empty list calls nothing", {}, {}},
    };
    port_ob *r = make("R", PORT_ALL);
    void *o = outlet_to({r});
    for (const row &c : rows) {
        SCOPED_TRACE(c.what);
        g_port_log.clear();
        t_atomarray *a = keep(atomarray_new(static_cast<long>(c.atoms.size()), const_cast<t_atom *>(c.atoms.data())));
        // The result is 1 even for the empty array, which calls no method. That differs from
        // outlet_atoms, where no atoms gives 0.
        EXPECT_EQ(outlet_atomarray(o, a), 1);
        EXPECT_EQ(g_port_log, c.received);
    }
    EXPECT_EQ(outlet_atomarray(o, nullptr), 0);
    // The receiver is an object but no atom array, so this checks that the kind of object is
    // tested and not merely the pointer.
    EXPECT_EQ(outlet_atomarray(o, reinterpret_cast<t_atomarray *>(r)), 0);
}

TEST_F(OutletAtomsTest, prefixed_atoms_and_registered_objects)
{
    t_dictionary *named_dict = keep(dictionary_new());
    // A symbol set before registering asks for that very name, so the expected lines below can
    // spell it out.
    t_symbol *dict_name = gensym("outlet_atoms_test_d");
    ASSERT_EQ(dictobj_register(named_dict, &dict_name), named_dict);
    t_atom three[3] = {L(1), L(2), L(3)};
    t_object *named_array = keep(&atomarray_new(3, three)->ob);
    t_symbol *array_name = gensym("outlet_atoms_test_a");
    ASSERT_EQ(arrayobj_register(named_array, &array_name), named_array);
    t_object *named_string = keep(&string_new("hi")->s_obj);
    t_symbol *string_name = gensym("outlet_atoms_test_s");
    ASSERT_EQ(stringobj_register(named_string, &string_name), named_string);
    // Never registered, so there is no name to send in its place.
    t_dictionary *unnamed_dict = keep(dictionary_new());
    port_ob *other = make("other", 0);

    struct row {
        const char *what;
        t_symbol *selector;
        std::vector<t_atom> atoms;
        long result;
        log_t received;
        const char *logged; // the log-only line, or null
    };
    // A selector goes in front of the atoms, while ps_ or null sends the atoms alone. A registered
    // object is sent according to its kind; one without a name, of another kind or null gives 0
    // and a log line.
    const row rows[] = {
        {"selector with atoms", gensym("set"), {L(1), L(2)}, 1, {"R set 1 2"}, nullptr},
        {"selector alone", gensym("clear"), {}, 1, {"R clear"}, nullptr},
        {"empty selector: atoms alone", ps_, {S("foo"), L(3)}, 1, {"R foo 3"}, nullptr},
        {"no selector: one number", nullptr, {L(7)}, 1, {"R int 7"}, nullptr},
        {"named dictionary", nullptr, {O(named_dict)}, 1, {"R dictionary outlet_atoms_test_d"}, nullptr},
        {"named array", nullptr, {O(named_array)}, 1, {"R list 1 2 3"}, nullptr},
        {"named string", nullptr, {O(named_string)}, 1, {"R hi"}, nullptr},
        {"unnamed dictionary", nullptr, {O(unnamed_dict)}, 0, {}, "outlet_atoms_prefix: bad object: dictionary"},
        {"other object", nullptr, {O(other)}, 0, {}, "outlet_atoms_prefix: bad object: port_test_0"},
        {"no object", nullptr, {O(nullptr)}, 0, {}, "outlet_atoms_prefix: bad object: NULL"},
    };
    port_ob *r = make("R", PORT_ALL);
    void *o = outlet_to({r});
    for (const row &c : rows) {
        SCOPED_TRACE(c.what);
        g_port_log.clear();
        console_capture cap;
        // A new session and a new capture for each row keep the line of one failing row out of the
        // comparison for the next.
        log_session log;
        EXPECT_EQ(outlet_atoms_prefix(o, c.selector, static_cast<short>(c.atoms.size()),
                                      const_cast<t_atom *>(c.atoms.data())),
                  c.result);
        EXPECT_EQ(g_port_log, c.received);
        std::vector<log_line> expected;
        if (c.logged)
            expected.push_back({"info", c.logged});
        EXPECT_EQ(log.finish(), expected);
        // The complaint about a bad object goes to the log and leaves the console empty.
        EXPECT_EQ(cap.size(), 0u);
    }
    object_unregister(named_dict);
    object_unregister(named_array);
    object_unregister(named_string);
}

TEST_F(OutletAtomsTest, arrays_and_strings_by_name)
{
    t_atom two[2] = {S("go"), L(2)};
    t_object *a = keep(&atomarray_new(2, two)->ob);
    t_symbol *a_name = gensym("outlet_atoms_test_byname_a");
    ASSERT_EQ(arrayobj_register(a, &a_name), a);
    t_object *empty = keep(&atomarray_new(0, nullptr)->ob);
    // Registering with a null symbol produces a generated name, which is checked below before it
    // is used.
    t_symbol *empty_name = nullptr;
    ASSERT_EQ(arrayobj_register(empty, &empty_name), empty);
    ASSERT_NE(empty_name, nullptr);
    EXPECT_EQ(arrayobj_namefromptr(empty), empty_name);
    t_object *s = keep(&string_new("")->s_obj);
    t_symbol *s_name = gensym("outlet_atoms_test_byname_s");
    ASSERT_EQ(stringobj_register(s, &s_name), s);
    EXPECT_EQ(stringobj_namefromptr(s), s_name);

    port_ob *taker = make("T", 0, data_taker_class());
    port_ob *plain = make("P", PORT_LIST | PORT_ANYTHING);
    // taker is added last and so answers first, which gives the alternating T and P lines expected
    // below.
    void *o = outlet_to({plain, taker});

    EXPECT_EQ(outlet_array(o, a_name), 1);
    EXPECT_EQ(outlet_array(o, empty_name), 1);
    EXPECT_EQ(outlet_string(o, s_name), 1);
    // A receiver without a method for the data object gets its contents. With no contents it gets
    // the words "emptyarray" and "emptystring", so it still notices the send.
    EXPECT_EQ(g_port_log, (log_t{"T array registered", "P go 2", "T array registered", "P emptyarray",
                                 "T string registered", "P emptystring"}));

    EXPECT_EQ(arrayobj_unregister(a), ERR_NONE);
    EXPECT_EQ(arrayobj_namefromptr(a), nullptr);
    // Preset to 1 so that the check for 0 proves the failing call wrote the value.
    long found = 1;
    long ac = 0;
    t_atom *av = nullptr;
    EXPECT_EQ(arrayobj_toatomlist(a_name, &ac, &av, &found), ERR_FAILED);
    EXPECT_EQ(found, 0);
    // A string registered as an array is no array.
    EXPECT_EQ(arrayobj_toatomlist(s_name, &ac, &av, &found), ERR_FAILED);
    EXPECT_EQ(stringobj_unregister(s), ERR_NONE);
    arrayobj_unregister(empty);
}

TEST_F(OutletAtomsTest, array_conversion_names_clones_of_nested_arrays)
{
    t_atom inner_atoms[1] = {L(9)};
    t_atomarray *inner = keep(atomarray_new(1, inner_atoms));
    // The outer array holds a number and an object, which a plain list of atoms cannot carry as it
    // stands.
    t_atom outer_atoms[2] = {L(1), O(inner)};
    t_object *outer = keep(&atomarray_new(2, outer_atoms)->ob);
    t_symbol *name = nullptr;
    ASSERT_EQ(arrayobj_register(outer, &name), outer);
    long ac = 0;
    t_atom *av = nullptr;
    long found = 0;
    // On success av points to memory that the caller has to free.
    ASSERT_EQ(arrayobj_toatomlist(name, &ac, &av, &found), ERR_NONE);
    EXPECT_EQ(found, 1);
    ASSERT_EQ(ac, 2);
    // The nested array goes as the registered name of a clone.
    ASSERT_EQ(av[1].a_type, ATOM_SYMBOL);
    auto *clone = static_cast<t_atomarray *>(object_findregistered(gensym("array"), av[1].a_w.w_sym));
    ASSERT_NE(clone, nullptr);
    // The name leads to a copy with the same number of atoms, so the receiver of the list does not
    // work on the nested array itself.
    EXPECT_NE(clone, inner);
    EXPECT_EQ(atomarray_getsize(clone), 1);
    // Neither the clone nor the atoms are known to the fixture, so the test lets go of both here.
    object_release(&clone->ob);
    sysmem_freeptr(av);
    arrayobj_unregister(outer);
}

TEST_F(OutletAtomsTest, outlet_msg_reaches_inlet_owners_of_the_class)
{
    static t_class *wanted = poke_class("outlet_atoms_test_wanted");
    static t_class *unwanted = poke_class("outlet_atoms_test_unwanted");
    port_ob *via_inlet = make("w", 0, wanted);
    void *in = inlet_new(via_inlet, nullptr);
    port_ob *direct = make("d", 0, wanted);
    port_ob *other = make("u", 0, unwanted);
    void *other_in = inlet_new(other, nullptr);
    // direct has the right class but is connected without an inlet, and other_in is an inlet whose
    // owner has the wrong class. Both must be passed over.
    void *o = outlet_to({direct, other_in, in});
    // The addresses of a and b serve as two distinct pointers; their contents play no part.
    int a = 0;
    int b = 0;

    outlet_msg(o, gensym("outlet_atoms_test_wanted"), gensym("poke"), &a, &b);
    ASSERT_EQ(g_pokes.size(), 1u);
    EXPECT_EQ(g_pokes[0].first, static_cast<void *>(via_inlet));
    EXPECT_EQ(g_pokes[0].second, (std::pair<void *, void *>{&a, &b}));

    g_pokes.clear();
    // A missing class, outlet or message makes the call do nothing.
    outlet_msg(o, nullptr, gensym("poke"), &a, &b);
    outlet_msg(nullptr, gensym("outlet_atoms_test_wanted"), gensym("poke"), &a, &b);
    outlet_msg(o, gensym("outlet_atoms_test_wanted"), nullptr, &a, &b);
    EXPECT_TRUE(g_pokes.empty());
}

TEST_F(OutletAtomsTest, substitution_lends_the_first_outlets_for_one_send)
{
    port_ob *grabbed = make("G", PORT_INT);
    port_ob *own = make("O", PORT_INT);
    // Left alone, the five outlets of target all lead to O, so a line starting with G can come
    // only from a lent connection.
    multi_ob *target = make_multi(5, own);
    void *target_inlet = inlet_new(target, nullptr);
    // A grab with three outlets: two lead to G, the rightmost to the target.
    multi_ob *grab = make_multi(3, nullptr);
    // These two mark the range that is lent: the outlets from first up to the one before
    // rightmost. With three outlets that makes two, for target outlets 0 and 1.
    void *first = (*grab->outs)[0];
    void *rightmost = (*grab->outs)[2];
    ASSERT_EQ(outlet_add(first, grabbed), 0);
    ASSERT_EQ(outlet_add((*grab->outs)[1], grabbed), 0);

    struct row {
        const char *what;
        void *connect_to;
    };
    const row rows[] = {{"connected to the object", target}, {"connected to an inlet of it", target_inlet}};
    for (const row &c : rows) {
        SCOPED_TRACE(c.what);
        g_port_log.clear();
        ASSERT_EQ(outlet_add(rightmost, c.connect_to), 0);
        // "query" reaches target while its outlets 0 and 1 lead where the grab's lead. The numbers
        // 0 and 1 therefore arrive at G and 2 to 4 at O.
        EXPECT_EQ(outlet_substmess(rightmost, first, gensym("query"), 0, nullptr), 1);
        EXPECT_EQ(g_port_log, (log_t{"G int 0", "G int 1", "O int 2", "O int 3", "O int 4"}));
        g_port_log.clear();
        // Asking target directly afterwards shows that its own connections are back.
        multi_query(target);
        EXPECT_EQ(g_port_log, (log_t{"O int 0", "O int 1", "O int 2", "O int 3", "O int 4"}));
        EXPECT_EQ(outlet_get(first), static_cast<void *>(grabbed));
        // Without this the second row would find two connections on rightmost and target would be
        // asked twice.
        outlet_rm(rightmost, c.connect_to);
    }
}

TEST_F(OutletAtomsTest, substitution_failures_restore_the_outlets)
{
    port_ob *grabbed = make("G", PORT_INT);
    port_ob *own = make("O", PORT_INT);
    multi_ob *target = make_multi(2, own);
    multi_ob *grab = make_multi(2, nullptr);
    void *first = (*grab->outs)[0];
    void *rightmost = (*grab->outs)[1];
    ASSERT_EQ(outlet_add(first, grabbed), 0);
    ASSERT_EQ(outlet_add(rightmost, target), 0);
    // An inlet without an owner, so there is no object behind it whose outlets could be replaced.
    t_inlet *orphan = c_inlet_new(nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(orphan, nullptr);
    // Added after target and therefore served first, which is why its error comes first on the
    // console.
    ASSERT_EQ(outlet_add(rightmost, orphan), 0);

    console_capture cap;
    // The result is 1 although neither connection could handle the message; the failures show up
    // on the console alone.
    EXPECT_EQ(outlet_substmess(rightmost, first, gensym("nosuch"), 0, nullptr), 1);
    auto rows = cap.rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].kind, POST_KIND_ERROR);
    EXPECT_EQ(rows[0].object, static_cast<void *>(grab));
    EXPECT_EQ(rows[0].text, "grab: can only connect to leftmost inlet");
    EXPECT_EQ(rows[1].kind, POST_KIND_ERROR);
    EXPECT_EQ(rows[1].object, static_cast<void *>(target));
    EXPECT_EQ(rows[1].text, "doesn't understand \"nosuch\"");
    // The error must not leave target with borrowed connections: both numbers arrive at O.
    multi_query(target);
    EXPECT_EQ(g_port_log, (log_t{"O int 0", "O int 1"}));

    outlet_enable(rightmost, 0);
    EXPECT_EQ(outlet_substmess(rightmost, first, gensym("query"), 0, nullptr), 0);
    EXPECT_EQ(outlet_substmess(nullptr, first, gensym("query"), 0, nullptr), 0);
    // The inlet is disconnected before it is freed, so the outlet never points to freed memory.
    // The fixture does not know it.
    outlet_rm(rightmost, orphan);
    object_free(orphan);
}

TEST_F(OutletAtomsTest, at_most_sixty_outlets_are_substituted)
{
    port_ob *grabbed = make("G", PORT_INT);
    port_ob *own = make("O", PORT_INT);
    multi_ob *target = make_multi(65, own);
    // With 66 outlets there are 65 before the rightmost, enough for each outlet of target. The
    // split in the result thus comes from the limit and not from a lack of outlets.
    multi_ob *grab = make_multi(66, grabbed);
    void *rightmost = grab->outs->back();
    // make_multi connected this outlet to G as well; it must lead to target alone.
    outlet_rm(rightmost, grabbed);
    ASSERT_EQ(outlet_add(rightmost, target), 0);

    EXPECT_EQ(outlet_substmess(rightmost, (*grab->outs)[0], gensym("query"), 0, nullptr), 1);
    log_t expected;
    // Outlets 0 to 59 answer through the grab and 60 to 64 keep their own connections.
    for (int i = 0; i < 65; ++i)
        expected.push_back((i < 60 ? "G int " : "O int ") + std::to_string(i));
    EXPECT_EQ(g_port_log, expected);
}

TEST_F(OutletAtomsTest, fanmess_substitutes_behind_each_receiving_object)
{
    port_ob *grabbed = make("G", PORT_INT);
    port_ob *own = make("O", PORT_INT);
    multi_ob *target = make_multi(4, own);
    // The receiving object passes on to the target through its one outlet.
    multi_ob *receiver = make_multi(1, nullptr);
    ASSERT_EQ(outlet_add((*receiver->outs)[0], target), 0);
    multi_ob *grab = make_multi(2, grabbed);
    // The hub leads to an inlet of receiver, so target is one object further on and is reached
    // through the outlet of receiver.
    void *hub = outlet_to({inlet_new(receiver, nullptr)});

    // The hub is not one of the grab's outlets, so both of those are lent and 0 and 1 go to G. In
    // the tests above the last one was the sending outlet and stayed out.
    EXPECT_EQ(outlet_fanmess(hub, (*grab->outs)[0], gensym("query"), 0, nullptr), 1);
    EXPECT_EQ(g_port_log, (log_t{"G int 0", "G int 1", "O int 2", "O int 3"}));
    EXPECT_EQ(outlet_fanmess(nullptr, (*grab->outs)[0], gensym("query"), 0, nullptr), 0);
}

}
