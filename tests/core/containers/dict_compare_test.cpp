/*
 * Drives a dict.compare box through its inlets and checks what leaves its outlet. A dictionary
 * sent to the right inlet is stored silently; one sent to the left is stored and compared with it,
 * giving 1 for equivalent and 0 for different, and a bang repeats the comparison. Messages carry
 * the name of a registered dictionary, so the helpers register one before sending. Output is
 * collected by a receiver object in the global g_received, which is emptied before each test.
 */
#include "core/containers/dict_compare.h"

#include "core/object/instances/registration.h"
#include "zov/dataobj.h"
#include "support/dictionary_helpers.h"
#include "support/message_receiver.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/inlet.h"
#include "zov/outlet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace zov_test;

class DictCompareTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        kernel_init();
        reg_object_init();
        dictionary_initclass();
    }

    void SetUp() override
    {
        box = static_cast<t_object *>(object_new_typed(gensym("box"), gensym("dict.compare"), 0, nullptr));
        ASSERT_NE(box, nullptr);
        receiver = static_cast<receiver_ob *>(object_alloc(receiver_class(true)));
        receiver->name = "out";
        ASSERT_EQ(outlet_add(outlet_nth(box, 0), receiver), 0);
        g_received.clear();
    }

    // The box goes before the receiver, so that its outlet never refers to a freed object. The
    // registered dictionaries can go last because the box works on copies.
    void TearDown() override
    {
        object_free(box);
        object_free(receiver);
        for (t_dictionary *d : named)
            object_free(d);
    }

    // A registered dictionary holding v under "v"; its name.
    t_symbol *named_dict(std::vector<t_atom> v)
    {
        t_dictionary *d = dictionary_new();
        dictionary_appendatoms(d, key("v"), static_cast<long>(v.size()), v.data());
        t_symbol *name = nullptr;
        // The name starts as null and is filled in by the registration, which must hand back d
        // itself for the name to stand for this dictionary.
        EXPECT_EQ(dictobj_register(d, &name), d);
        // Kept in order of creation, so a test can reach its first dictionary as named[0].
        named.push_back(d);
        return name;
    }

    void send(long inlet, t_symbol *name)
    {
        t_atom a;
        atom_setsym(&a, name);
        // The left inlet is the box itself; the others are addressed through their own inlet
        // objects.
        void *to = inlet == 0 ? static_cast<void *>(box) : inlet_nth(box, inlet);
        typedmess(to, gensym("dictionary"), 1, &a);
    }

    t_object *box = nullptr;
    receiver_ob *receiver = nullptr;
    std::vector<t_dictionary *> named;
};

TEST_F(DictCompareTest, a_dictionary_at_the_left_is_compared_with_the_one_held_at_the_right)
{
    send(1, named_dict({long_atom(1), long_atom(2)}));
    EXPECT_EQ(g_received, std::vector<std::string>{}) << "the right inlet only stores";
    send(0, named_dict({long_atom(1), long_atom(2)}));
    send(0, named_dict({long_atom(2), long_atom(1)}));
    typedmess(box, gensym("bang"), 0, nullptr);
    // Equal lists give 1, the reversed list gives 0, and the bang repeats that 0 from the two held
    // dictionaries.
    EXPECT_EQ(g_received, (std::vector<std::string>{"out int i1", "out int i0", "out int i0"}));

    g_received.clear();
    t_atom on = long_atom(1);
    typedmess(box, gensym("unordered"), 1, &on);
    typedmess(box, gensym("bang"), 0, nullptr);
    // One entry shows two things: setting unordered sends nothing by itself, and the next bang
    // finds [2, 1] and [1, 2] equivalent.
    EXPECT_EQ(g_received, std::vector<std::string>{"out int i1"});
}

TEST_F(DictCompareTest, the_held_dictionaries_are_copies)
{
    t_symbol *right = named_dict({long_atom(1)});
    send(1, right);
    send(0, named_dict({long_atom(1)}));
    // Changing the named dictionary later leaves the held copy alone.
    dictionary_appendlong(named[0], key("extra"), 1);
    typedmess(box, gensym("bang"), 0, nullptr);
    EXPECT_EQ(g_received, (std::vector<std::string>{"out int i1", "out int i1"}));
}

TEST_F(DictCompareTest, unordered_is_an_attribute_also_given_as_a_box_argument)
{
    t_atom args[] = {sym_atom("@unordered"), long_atom(1)};
    auto *x = static_cast<t_object *>(object_new_typed(gensym("box"), gensym("dict.compare"), 2, args));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(object_attr_getchar(x, gensym("unordered")), 1);
    // The fixture's box was made without arguments and still has 0, so the argument sets the value
    // of one box and not of the class.
    EXPECT_EQ(object_attr_getchar(box, gensym("unordered")), 0);
    object_free(x);

    t_class *c = object_class(box);
    struct Row {
        const char *name;
        std::string value;
    };
    // In the expected texts "s:" precedes a symbol and "i" an integer, so the default is the
    // number 0.
    const Row rows[] = {{"label", "s:Ignore Order Of Arrays"}, {"style", "s:onoff"}, {"default", "i0"}};
    for (const Row &r : rows) {
        long ac = 0;
        t_atom *av = nullptr;
        // With a zero count and a null pointer the call allocates the atoms itself, and each round
        // must free them.
        ASSERT_EQ(class_attr_attr_getvalueof(c, gensym("unordered"), gensym(r.name), &ac, &av), ERR_NONE) << r.name;
        EXPECT_EQ(atoms_text_of(ac, av), r.value) << r.name;
        sysmem_freeptr(av);
    }
}

TEST_F(DictCompareTest, an_unknown_name_does_nothing)
{
    send(0, gensym("dict_compare_test_no_such_dictionary"));
    // A name that can't be resolved gives no output at all, not a 0 for "different".
    EXPECT_EQ(g_received, std::vector<std::string>{});
}

TEST_F(DictCompareTest, assistance_texts)
{
    struct Row {
        long kind;
        long index;
        const char *text;
    };
    // Kind 2 selects the outlet and kind 1 an inlet, as the texts show; the index counts from the
    // left.
    const Row rows[] = {
        {2, 0, "1 if equivalent, 0 if different"},
        {1, 0, "dictionary to compare with dictionary at right inlet"},
        {1, 1, "dictionary to compare with dictionary at left inlet"},
    };
    for (const Row &r : rows) {
        char text[512] = "";
        // The untyped method call takes pointer-sized arguments, so the two numbers are cast to
        // pointers.
        object_method(box, gensym("assist"), nullptr, reinterpret_cast<void *>(r.kind),
                      reinterpret_cast<void *>(r.index), text);
        EXPECT_STREQ(text, r.text) << r.kind << " " << r.index;
    }
}

}
