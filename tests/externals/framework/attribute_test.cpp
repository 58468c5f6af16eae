// Attributes of a framework class: the engine's gets and sets land in the
// members, with clamping, setters, value names, deferral and the meta-
// attributes registration gives them.
#include "externals/framework/min_fixture.h"

#include "core/sched/timing/sched_poll.h"
#include "zov/attr.h"
#include "zov/binbuf.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/sysmem.h"

#include <thread>

namespace {

using zov_test::console_capture;
using zov_test::float_atom;
using zov_test::long_atom;
using zov_test::sym_atom;

// Gives each test a fresh object, so values do not carry over between tests. Within a test the
// table rows share that object and run in order, so a row that expects no change depends on the
// rows before it.
class min_attributes : public zov_test::min_test {
protected:
    void SetUp() override
    {
        // The base is set up before the object is made and torn down after it is freed, so the
        // object lives entirely within the base fixture's span.
        min_test::SetUp();
        x = make("zovtest.min.attributes");
        // A fatal failure in SetUp keeps googletest from running the test body, so no test works
        // on a null object.
        ASSERT_NE(x, nullptr);
    }
    void TearDown() override
    {
        object_free(x);
        min_test::TearDown();
    }
    // The atoms are taken by value, which lets callers pass a braced list and gives the engine a
    // mutable array that lives until the call returns. An empty list is sent with a count of 0.
    void set(const char *name, std::vector<t_atom> av)
    {
        object_attr_setvalueof(x, gensym(name), static_cast<long>(av.size()), av.data());
    }
    // Values come back as a vector of doubles whatever the attribute's kind, so single numbers,
    // lists and empty lists compare alike.
    std::vector<double> get(const char *name) { return zov_test::attr_numbers(x, name); }
    std::string meta(const char *attr, const char *name) { return zov_test::class_meta(x, attr, name); }
    t_object *x = nullptr;
};

TEST_F(min_attributes, sets_are_clamped_read_and_converted_by_kind)
{
    struct row {
        const char *name;
        std::vector<t_atom> value;
        std::vector<double> expected;
    };
    // The order of rows matters: "magenta" is no colour name and expects 2 because the row before
    // it set yellow. Elsewhere 31.9 is cut to 31, colour 42 is held at the last index 6, an empty
    // set turns onoff off, and the text "7" becomes a number in the list.
    const row rows[] = {
        {"velocity", {long_atom(200)}, {127}},
        {"velocity", {long_atom(-5)}, {0}},
        {"velocity", {float_atom(31.9)}, {31}},
        {"unbounded", {long_atom(1000)}, {1000}}, // clamped without a range: not clamped
        {"onoff", {long_atom(3)}, {1}},
        {"onoff", {}, {0}},
        {"gain", {long_atom(2)}, {2.0}},
        {"colour", {sym_atom("yellow")}, {2}},
        {"colour", {sym_atom("magenta")}, {2}},
        {"colour", {long_atom(42)}, {6}},
        {"colour", {long_atom(-1)}, {0}},
        {"points", {long_atom(3), float_atom(4.5), sym_atom("7")}, {3, 4.5, 7}},
        {"points", {}, {}},
        {"fixed", {long_atom(9)}, {5}}, // read-only
        {"once", {float_atom(5)}, {1}},
    };
    for (const row &r : rows) {
        set(r.name, r.value);
        EXPECT_EQ(get(r.name), r.expected) << r.name;
    }
}

TEST_F(min_attributes, an_enumeration_takes_a_name_or_a_number_as_text_and_refuses_other_texts)
{
    struct row {
        const char *name;
        t_atom value;
        double expected;
        std::vector<std::string> console; // what the setter posts, or the error
    };
    // A refused text leaves the value alone, so the rows after violet still expect 6. Names are
    // case-sensitive, and a text counts as a number only if all of it is one, so "3.9" gives 3 but
    // "3 blind mice" is an error. For voices the text "8" gives index 1 while the number 8 gives
    // 2, which shows that names are looked up first.
    const row rows[] = {
        {"shade", sym_atom("yellow"), 2, {"shade 2"}},
        {"shade", sym_atom("violet"), 6, {"shade 6"}},
        {"shade", sym_atom("magenta"), 6, {"shade: no value named \"magenta\""}},
        {"shade", sym_atom("Red"), 6, {"shade: no value named \"Red\""}},
        {"shade", long_atom(1), 1, {"shade 1"}},
        {"shade", sym_atom("4"), 4, {"shade 4"}},
        {"shade", sym_atom("3.9"), 3, {"shade 3"}},
        {"shade", sym_atom("12"), 6, {"shade 12"}}, // the setter decides, the attribute clamps
        {"shade", sym_atom("3 blind mice"), 6, {"shade: no value named \"3 blind mice\""}},
        {"shade", sym_atom(""), 6, {"shade: no value named \"\""}},
        {"colour", sym_atom("green"), 3, {}},
        {"colour", sym_atom("teal"), 3, {"colour: no value named \"teal\""}},
        {"colour", sym_atom("5"), 5, {}},
        {"voices", sym_atom("8"), 1, {}}, // a name before a number
        {"voices", sym_atom("16"), 2, {}},
        {"voices", sym_atom("0"), 0, {}},
        {"voices", long_atom(8), 2, {}},
    };
    for (const row &r : rows) {
        // A new capture for each row keeps its posts apart from those of earlier rows.
        console_capture console;
        set(r.name, {r.value});
        EXPECT_EQ(get(r.name), std::vector<double>{r.expected}) << r.name << " " << atom_getsym(&r.value)->s_name;
        EXPECT_EQ(console.texts(), r.console) << r.name << " " << atom_getsym(&r.value)->s_name;
    }
    // The same through a message and an attribute argument.
    console_capture console;
    // Indigo is the sixth name, index 5, and orange below is index 1; both routes look names up
    // just as a direct set does.
    t_atom indigo = sym_atom("indigo");
    typedmess(x, gensym("shade"), 1, &indigo);
    EXPECT_EQ(get("shade"), std::vector<double>{5});
    t_object *made = make("zovtest.min.attributes", {sym_atom("@shade"), sym_atom("orange")});
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(zov_test::attr_numbers(made, "shade"), std::vector<double>{1});
    // The fixture frees only its own object, so this second one is released here.
    object_free(made);
    // (The default a new object's setter is given posts before the object is
    // initialised, to the standard output alone.)
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"shade 5", "shade 1"}));
}

TEST_F(min_attributes, the_setter_sees_the_clamped_value_once_per_set)
{
    console_capture console;
    set("velocity", {long_atom(200)});
    set("velocity", {long_atom(200)});
    // The setter receives 127 and not 200, so clamping comes before it. The second, identical set
    // posts again, so an unchanged value is not filtered out.
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"velocity 127 -1", "velocity 127 -1"}));
}

TEST_F(min_attributes, a_value_attribute_says_modified_after_every_set)
{
    console_capture console;
    set("value", {float_atom(0.25)});
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"modified"}));
    console.clear();
    // From the object's own code the value goes through the engine, which
    // sets it again: two notifications.
    t_atom v = float_atom(0.75);
    object_method_typed(x, gensym("direct"), 1, &v, nullptr);
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"modified", "modified"}));
    EXPECT_EQ(get("value"), (std::vector<double>{0.75}));
    // The value methods come with it.
    long ac = 0;
    // Count and pointer start empty; the method supplies the array of atoms, and the caller then
    // owns it and has to free it.
    t_atom *av = nullptr;
    ASSERT_EQ(reinterpret_cast<t_ptr_int>(object_method(x, gensym("getvalueof"), &ac, &av)), 0);
    ASSERT_EQ(ac, 1);
    EXPECT_EQ(atom_getfloat(av), 0.75);
    sysmem_freeptr(av);
}

TEST_F(min_attributes, a_preset_stores_the_value_with_at_most_thirteen_atoms)
{
    // count is how many values are set, stored the total number of atoms expected in the buffer.
    // Two values give 3 + 2 + 1 = 6; twenty are cut to thirteen and give 17, the same as thirteen,
    // but with an error.
    struct row {
        size_t count;
        t_atom_long stored;
        std::vector<std::string> console;
    };
    // The object, its class name, "value", the values, and the message's end.
    const row rows[] = {{2, 3 + 2 + 1, {}},
                        {13, 3 + 13 + 1, {}},
                        {20, 3 + 13 + 1, {"Too many values to be stored as a preset. Truncating list."}}};
    t_binbuf *buffer = binbuf_new();
    for (const row &r : rows) {
        std::vector<t_atom> value;
        for (size_t i = 0; i < r.count; ++i)
            value.push_back(float_atom(static_cast<double>(i)));
        set("value", value);
        // Cleared for each row, because the atom count below has to cover this row's message
        // alone.
        binbuf_clear(buffer);
        console_capture console;
        // The object finds the buffer through this symbol, so it is attached just for the call.
        // Detaching it straight after also means that no pointer to the buffer is left when it is
        // freed.
        gensym("_preset")->s_thing = buffer;
        object_method(x, gensym("preset"));
        gensym("_preset")->s_thing = nullptr;
        std::vector<std::string> errors;
        // Only rows of kind 1 are kept as errors, so ordinary posts cannot upset the comparison.
        for (const auto &c : console.rows())
            if (c.kind == 1)
                errors.push_back(c.text);
        EXPECT_EQ(errors, r.console) << r.count;
        EXPECT_EQ(binbuf_countatoms(buffer), r.stored) << r.count;
    }
    // Nothing is stored while no preset is being taken.
    binbuf_clear(buffer);
    object_method(x, gensym("preset"));
    EXPECT_EQ(binbuf_countatoms(buffer), 0);
    binbuf_free(buffer);
}

// The list holds more values than the reader has room for, and the reader gets the first. A getter
// that freed the array it was handed, in order to allocate a larger one, would be freeing stack
// memory.
TEST_F(min_attributes, a_list_read_into_a_one_atom_array_is_not_freed_by_the_getter)
{
    // The kernel's own one-value readers pass a stack array of one atom.
    EXPECT_EQ(object_attr_getfloat(x, gensym("points")), 1.0);
    // Nothing has set velocity in this test, so 64 is its default.
    EXPECT_EQ(object_attr_getlong(x, gensym("velocity")), 64);
}

TEST_F(min_attributes, deferred_sets_from_another_thread_apply_only_the_last)
{
    console_capture console;
    // The values 1, 0, 1 end on one that differs from the starting 0, so the applied set is
    // visible in the result.
    std::thread setter([this] {
        set("deferring", {long_atom(1)});
        set("deferring", {long_atom(0)});
        set("deferring", {long_atom(1)});
    });
    // Joining first means that all three sets have been made before anything is checked. The value
    // is still 0 then, since the deferred work waits until this thread serves the queue.
    setter.join();
    EXPECT_EQ(get("deferring"), (std::vector<double>{0}));
    EXPECT_TRUE(console.texts().empty());
    // Several passes leave room for the deferred call to run. The single post expected afterwards
    // shows that the three sets were merged into one call of the setter.
    for (int i = 0; i < 5; ++i)
        sched_dequeue();
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"deferring 1"}));
    EXPECT_EQ(get("deferring"), (std::vector<double>{1}));
}

TEST_F(min_attributes, registration_gives_each_attribute_its_meta_attributes)
{
    struct row {
        const char *attr, *name, *expected;
    };
    // The limits of an enumeration follow from its names: seven colours give min 0 and zez 6.
    // "(none)" is expected where an attribute has no such entry, as with min for gain and points.
    const row rows[] = {
        {"onoff", "label", "On and Off"},
        {"onoff", "style", "onoff"},
        {"onoff", "default", "0"},
        {"onoff", "order", "0"},
        {"onoff", "category", "(none)"},
        {"velocity", "label", "velocity"},
        {"velocity", "style", "(none)"},
        {"velocity", "default", "64"},
        {"velocity", "category", "Notes"},
        {"velocity", "min", "0"},
        {"velocity", "zez", "127"},
        {"gain", "default", "0.5"},
        {"gain", "min", "(none)"},
        {"colour", "style", "enumindex"},
        {"colour", "enumvals", "red orange yellow green blue indigo violet"},
        {"colour", "min", "0"},
        {"colour", "zez", "6"},
        {"points", "default", "1. 2."},
        {"points", "min", "(none)"},
    };
    for (const row &r : rows)
        EXPECT_EQ(meta(r.attr, r.name), r.expected) << r.attr << " " << r.name;
}

TEST_F(min_attributes, flags_and_types_follow_the_kind)
{
    // Attributes are registered on the class, so the object serves only to reach it.
    t_class *c = object_class(x);
    struct row {
        const char *name;
        const char *type;
        long flags;
    };
    const row rows[] = {{"onoff", "long", 0},     {"velocity", "long", 0}, {"gain", "float64", 0},
                        {"points", "float64", 0}, {"fixed", "long", 0x202}};
    for (const row &r : rows) {
        t_object *a = class_attr_get(c, gensym(r.name));
        ASSERT_NE(a, nullptr) << r.name;
        // Comparing pointers is enough, since gensym returns the same symbol for the same text.
        EXPECT_EQ(static_cast<t_symbol *>(object_method(a, gensym("gettype"))), gensym(r.type)) << r.name;
        // The engine keeps bits of its own above the public ones.
        EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(a, gensym("getflags"))) & 0xffff, r.flags) << r.name;
    }
}

TEST_F(min_attributes, attribute_arguments_are_applied_at_creation)
{
    // Each name starts with @ and is followed by its value. Creation applies the same rules as a
    // later set: 300 is clamped to 127 and blue becomes index 4.
    std::vector<t_atom> args = {sym_atom("@velocity"), long_atom(300), sym_atom("@colour"), sym_atom("blue")};
    auto *y = make("zovtest.min.attributes", args);
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(object_attr_getlong(y, gensym("velocity")), 127);
    EXPECT_EQ(object_attr_getlong(y, gensym("colour")), 4);
    object_free(y);
}

}
