/*
 * Exercises value boxes, which keep their contents in the binding held by a symbol's s_thing, so
 * that boxes of one name see the same value. Most tests store through one box, send a bang and
 * compare the text that box_object::take returns. Since take also drains the record, each
 * expectation covers only what was sent since the take before it. The remaining tests cover a
 * store made during a send, two threads, and a binding shared with send and receive.
 */
#include "tests/objects/control/value_support.h"

#include <memory>

#include <atomic>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using zov_test::box_object;
using zov_test::F;
using zov_test::L;
using zov_test::S;
using strings = std::vector<std::string>;

// Starts the kernel through kernel_init, where ValueEditorTest starts the core as the editor; the
// double-click test depends on this difference.
class ValueTest : public zov_test::value_test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        value_test::SetUpTestSuite();
    }
};

TEST_F(ValueTest, objects_of_one_name_share_the_value)
{
    box_object a("value", "value_test_x");
    box_object b("v", "value_test_x");
    ASSERT_NE(b.get(), nullptr);
    a.send(0, "int", {L(5)});
    b.send(0, "bang");
    EXPECT_EQ(box_object::take(), (strings{"out0 int i5"}));
    // The arguments of a later box overwrite the shared value, so a sends the list 1 2 3 and no
    // longer its own 5.
    box_object c("value", "value_test_x 1 2 3");
    a.send(0, "bang");
    EXPECT_EQ(box_object::take(), (strings{"out0 list i1 i2 i3"}));
    box_object other("value", "value_test_y");
    other.send(0, "bang");
    EXPECT_TRUE(box_object::take().empty());
}

TEST_F(ValueTest, stored_forms_are_sent_back)
{
    box_object x("value", "value_test_forms");
    const struct {
        const char *selector;
        std::vector<t_atom> atoms;
        strings sent;
    } cases[] = {
        {"float", {F(2.5)}, {"out0 float d2.5"}},
        {"symbol", {S("foo")}, {"out0 symbol s:foo"}},
        {"set", {L(3)}, {"out0 set i3"}},
        {"list", {L(1), F(2.5)}, {"out0 list i1 d2.5"}},
        {"list", {}, {}},
        {"list", {S("go")}, {"out0 go"}},
    };
    // One box serves all rows, so their order matters: the empty list follows a stored list, and
    // the silent bang shows that it cleared the value. A list holding one symbol comes back as a
    // message of that name, without the word list.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.selector);
        x.send(0, c.selector, c.atoms);
        EXPECT_TRUE(box_object::take().empty());
        x.send(0, "bang");
        EXPECT_EQ(box_object::take(), c.sent);
    }
}

TEST_F(ValueTest, creation_needs_a_name_free_for_a_binding)
{
    // Holds the name's s_thing with an object that is no value binding, so the third row finds the
    // name occupied.
    zov_test::named_receiver taken("value_test_taken");
    const struct {
        const char *args;
        const char *error;
    } cases[] = {
        {"", "value: new: missing or bad arguments"},
        {"3 x", "value: new: missing or bad arguments"},
        {"value_test_taken 1", "value_test_taken: already exists"},
    };
    for (const auto &c : cases) {
        zov_test::console_capture console;
        box_object x("value", c.args);
        EXPECT_EQ(x.get(), nullptr) << c.args;
        EXPECT_EQ(console.texts(), (strings{c.error})) << c.args;
    }
}

// A receiver that stores a value of another count into the name while the
// old one is being sent.
struct storer_ob {
    t_object ob;
    void *value;
};

void *storer_list(storer_ob *x, t_symbol *, long, t_atom *)
{
    t_atom a = L(9);
    typedmess(x->value, gensym("int"), 1, &a);
    return nullptr;
}

TEST_F(ValueTest, a_receiver_storing_during_the_send_leaves_it_whole)
{
    static t_class *c = [] {
        t_class *k = class_new("value_test_storer", nullptr, nullptr, sizeof(storer_ob), nullptr, 0);
        class_addmethod(k, zov_test::as_method(storer_list), "list", ATOM_VARARGS, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    box_object x("value", "value_test_fault 1 2 3 4 5 6 7 8");
    auto *storer = static_cast<storer_ob *>(object_alloc(c));
    storer->value = x.get();
    // The storer hangs on the same outlet as the recorder, so its int 9 is stored while the eight
    // atoms are still being sent. The recorded list must be complete, and the 9 may show only at
    // the next bang.
    outlet_add(outlet_nth(x.get(), 0), storer);
    x.send(0, "bang");
    EXPECT_EQ(box_object::take(), (strings{"out0 list i1 i2 i3 i4 i5 i6 i7 i8"}));
    // The storer leaves the outlet before it is freed, as the outlet would otherwise send the next
    // bang's value to a freed object.
    outlet_rm(outlet_nth(x.get(), 0), storer);
    object_free(storer);
    x.send(0, "bang");
    EXPECT_EQ(box_object::take(), (strings{"out0 int i9"}));
}

TEST_F(ValueTest, stores_and_sends_from_two_threads)
{
    box_object reader("value", "value_test_threads");
    box_object writer("value", "value_test_threads");
    std::atomic<bool> done{false};
    std::thread t([&] {
        for (int i = 0; i < 2000; ++i) {
            // The number of atoms follows from their value, so the reader can tell a mixed send
            // from a whole one: 8 is stored as two atoms, because 8 % 7 + 1 is 2.
            std::vector<t_atom> atoms(static_cast<size_t>(i % 7 + 1), L(i));
            typedmess(writer.get(), gensym("list"), static_cast<short>(atoms.size()), atoms.data());
        }
        done = true;
    });
    // Every send is one whole stored value: i repeated i % 7 + 1 times.
    while (!done) {
        reader.send(0, "bang");
        for (const std::string &m : box_object::take()) {
            // Skips the outlet and the selector, so "out0 list i8 i8" leaves "i8 i8". The
            // substr(1) below then drops the type letter in front of the number.
            std::istringstream words(m.substr(m.find(' ', m.find(' ') + 1) + 1));
            std::vector<std::string> atoms{std::istream_iterator<std::string>(words), {}};
            ASSERT_FALSE(atoms.empty()) << m;
            const long v = std::stol(atoms[0].substr(1));
            EXPECT_EQ(static_cast<long>(atoms.size()), v % 7 + 1) << m;
            for (const std::string &a : atoms)
                EXPECT_EQ(a, atoms[0]) << m;
        }
    }
    t.join();
    reader.send(0, "bang");
    // The last store is i = 1999, and 1999 % 7 + 1 gives five atoms.
    EXPECT_EQ(box_object::take(), (strings{"out0 list i1999 i1999 i1999 i1999 i1999"}));
}

TEST_F(ValueTest, assistance_names_the_value)
{
    box_object x("value", "value_test_assist");
    char text[512];
    object_method(x.get(), gensym("assist"), nullptr, reinterpret_cast<void *>(2), reinterpret_cast<void *>(0), text);
    EXPECT_STREQ(text, "Value Shared by All value value_test_assist Objects");
}

TEST_F(ValueTest, value_send_and_receive_of_one_name_share_its_binding)
{
    t_symbol *name = gensym("value_test_shared");
    {
        // Held by pointer, as is the receive, so that both can be freed while the send still holds
        // the binding.
        auto value = std::make_unique<box_object>("value", "value_test_shared 4");
        box_object send("send", "value_test_shared");
        auto receive = std::make_unique<box_object>("receive", "value_test_shared");
        auto *binding = static_cast<t_through *>(name->s_thing);
        ASSERT_NE(binding, nullptr);
        EXPECT_EQ(object_classname(binding), gensym("through"));
        ASSERT_EQ(binding->valuecount, 1);
        EXPECT_EQ(atom_getlong(binding->value), 4);

        send.send(0, "int", {L(7)});
        EXPECT_EQ(box_object::take(), (strings{"out0 int i7"})) << "a send reaches the receive, not the value";
        // The 7 went through the binding to its receivers without being stored, so the value is
        // still 4.
        value->send(0, "bang");
        EXPECT_EQ(box_object::take(), (strings{"out0 int i4"}));

        // The send alone keeps the binding, and with it the value.
        value.reset();
        receive.reset();
        EXPECT_EQ(name->s_thing, binding);
        box_object later("value", "value_test_shared");
        later.send(0, "bang");
        EXPECT_EQ(box_object::take(), (strings{"out0 int i4"}));
    }
    // The send and the later value were the last users of the name. With them gone the symbol is
    // cleared, and a fresh box starts without a value.
    EXPECT_EQ(name->s_thing, nullptr);
    box_object fresh("value", "value_test_shared");
    fresh.send(0, "bang");
    EXPECT_TRUE(box_object::take().empty()) << "the value went with the binding";
}

TEST_F(ValueTest, dblclick_outside_an_editor_does_not_reach_the_binding)
{
    box_object x("value", "value_test_dblclick");
    zov_test::binding_dblclick_probe probe(static_cast<t_through *>(gensym("value_test_dblclick")->s_thing));
    object_method(x.get(), gensym("dblclick"));
    EXPECT_EQ(probe.count(), 0);
}

}
