/*
 * Registers a small class with two value inlets and one value outlet, and uses it to check how
 * values are stored, joined, named and sent; the last test sends dictionary values through a dict
 * box's outlet. A message at inlet 0 stores its value and runs joiner_bang, while inlet 1 stores
 * silently. The bang rebuilds the output under lock from clones of both inputs and then sends the
 * output's name. That name stays the same, so a result has to be read before the next message
 * overwrites it.
 */
#include "tests/objects/data/data_support.h"

#include <atomic>
#include <thread>

namespace {

using namespace zov_test;

// A processing object of two value inlets and one value outlet: its bang
// copies input 0 followed by input 1 into the output and sends it.
struct joiner {
    // Has to stay the first member, since the library handles instances through t_object pointers.
    t_object ob;
};

// Filled by SetUpTestSuite and read by joiner_new, so it must be set before the first instance is
// made.
t_class *s_joiner;

void joiner_bang(joiner *x)
{
    t_atomarray *table[16];
    // Fills the table with the inputs from slot 0 and the output at slot 8. The _nolock calls
    // below rely on this lock being held.
    arrayobj_lock_direct(&x->ob, table, 2, 1);
    // The output owns its objects: it gets clones.
    atomarray_dispose_nolock(table[8]);
    for (t_atomarray *in : {table[0], table[1]}) {
        long n = 0;
        t_atom *copy = nullptr;
        // An empty input is skipped, so the output then holds the other input alone.
        if (in->ac > 0 && cloneatoms(static_cast<long>(in->ac), in->av, &n, &copy) == ERR_NONE) {
            atomarray_appendatoms_nolock(table[8], n, copy);
            // Frees the temporary buffer alone; the cloned objects in it now belong to the output.
            sysmem_freeptr(copy);
        }
    }
    arrayobj_unlock(&x->ob, table);
    // Sent after the unlock, so that receivers do not run while the arrays are locked.
    arrayobj_outlet_send(&x->ob, 0);
}

void *joiner_new(t_symbol *, long, t_atom *)
{
    auto *x = static_cast<joiner *>(object_alloc(s_joiner));
    arrayobj_setupobject_direct(&x->ob, 2, 1);
    return x;
}

void joiner_free(joiner *) {}

class ValuePassingTest : public data_test {
protected:
    static void SetUpTestSuite()
    {
        data_test::SetUpTestSuite();
        // The class outlives the suite, so a repeated run in the same process must not create and
        // register it again.
        if (s_joiner)
            return;
        s_joiner = class_new("value_passing_joiner", as_method(joiner_new), as_method(joiner_free), sizeof(joiner),
                             nullptr, ATOM_VARARGS, 0);
        // The counts 2 and 1 have to agree with those in joiner_new and joiner_bang.
        arrayobj_setupclass(s_joiner, 2, 1, 0);
        class_addmethod(s_joiner, as_method(joiner_bang), "bang", 0);
        class_register(gensym("box"), s_joiner);
    }
};

// With 8 9 stored on the right, 1 on the left gives "i1 i8 i9" and foo 2 gives "s:foo i2 i8 i9". A
// lone emptyarray empties the left input, which leaves "i8 i9".
TEST_F(ValuePassingTest, the_left_inlet_computes_others_store_and_the_output_name_stays)
{
    box_object j("value_passing_joiner", "");
    ASSERT_EQ(j.inlets(), 2);
    j.send(1, "list", {L(8), L(9)});
    EXPECT_TRUE(box_object::take().empty());
    j.send(0, "list", {L(1)});
    strings first = box_object::take();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(array_text(sent_name(first[0])), "i1 i8 i9");
    j.send(0, "foo", {L(2)});
    strings second = box_object::take();
    EXPECT_EQ(second, first) << "the same name each send";
    EXPECT_EQ(array_text(sent_name(second[0])), "s:foo i2 i8 i9");
    j.send(0, "list", {S("emptyarray")});
    EXPECT_EQ(array_text(sent_name(box_object::take().at(0))), "i8 i9");
}

TEST_F(ValuePassingTest, array_and_string_messages_by_name)
{
    box_object j("value_passing_joiner", "");
    box_object source("array", "4 5 @name value_passing_src");
    j.send(0, "array", {S("value_passing_src")});
    strings sent = box_object::take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(array_text(sent_name(sent[0])), "i4 i5");
    // A name that is not registered is taken as a plain symbol and becomes the value itself.
    j.send(0, "array", {S("value_passing_nosuch")});
    EXPECT_EQ(array_text(sent_name(box_object::take().at(0))), "s:value_passing_nosuch");
    t_string *text = string_new("hi");
    t_symbol *tname = gensym("value_passing_text");
    stringobj_register(&text->s_obj, &tname);
    j.send(0, "string", {S("value_passing_text")});
    t_atomarray *out = arrayobj_findregistered_retain(sent_name(box_object::take().at(0)));
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(out->ac, 1);
    // The output holds a string object of its own, so its pointer must differ from the registered
    // one.
    EXPECT_NE(out->av[0].a_w.w_obj, static_cast<void *>(text)) << "a clone is kept";
    arrayobj_release(out);
    object_free(text);
}

// While the first borrower holds the object's buffer, a second request gets another one. A null
// name and "" both mean the default cache, and an unknown name gives null.
TEST_F(ValuePassingTest, a_second_borrower_gets_a_private_buffer)
{
    t_object *x = static_cast<t_object *>(object_new_typed(gensym("box"), gensym("value_passing_joiner"), 0, nullptr));
    arrayobj_atomcache_add(x, nullptr);
    t_atom *first = arrayobj_acquireatomcache_ext(x, 4, nullptr);
    t_atom *second = arrayobj_acquireatomcache_ext(x, 4, "");
    EXPECT_NE(first, second);
    arrayobj_returnatomcache_ext(x, second, nullptr);
    arrayobj_returnatomcache_ext(x, first, nullptr);
    // Asks for fewer atoms than the buffer was first lent with, so the same memory can serve
    // again.
    t_atom *again = arrayobj_acquireatomcache_ext(x, 2, nullptr);
    EXPECT_EQ(again, first) << "the cache lends its buffer again";
    arrayobj_returnatomcache_ext(x, again, nullptr);
    EXPECT_EQ(arrayobj_acquireatomcache_ext(x, 2, "nosuch"), nullptr);

    // Atomic because both threads count in it: 200 stores each, none of which may fail, make 400.
    std::atomic<int> stored{0};
    auto work = [&] {
        for (int i = 0; i < 200; ++i) {
            t_atom a[3] = {L(i), L(i), L(i)};
            if (arrayobj_setatoms(x, nullptr, 3, a, ARRAYOBJ_KIND_LIST) == ERR_NONE)
                ++stored;
        }
    };
    std::thread t1(work);
    std::thread t2(work);
    t1.join();
    t2.join();
    EXPECT_EQ(stored.load(), 400);
    // Discards the messages the stores caused, so they do not reach the next test.
    box_object::take();
    object_free(x);
}

TEST_F(ValuePassingTest, sending_dictionary_values)
{
    box_object print("dict", "value_passing_out");
    // The dict box serves here as the owner of an outlet to send through.
    void *out = outlet_nth(print.get(), 1);
    t_dictionary *d = dictionary_new();
    t_atom one = O(d);
    dictobj_outlet_atoms_prefix(out, gensym("a"), 1, &one);
    dictobj_outlet_atoms_prefix(out, gensym("a"), 1, &one);
    strings twice = box_object::take();
    ASSERT_EQ(twice.size(), 2u);
    EXPECT_EQ(twice[0], twice[1]);
    // The test registers no name for the dictionary, so the name found here came from sending it,
    // and a second send keeps it.
    EXPECT_EQ(twice[0], std::string("out1 a s:dictionary s:") + dictobj_namefromptr(d)->s_name);
    t_atom nums[] = {L(1), L(2), L(3)};
    dictobj_outlet_atoms_prefix(out, gensym("p"), 3, nums);
    EXPECT_EQ(box_object::take(), strings{"out1 p i1 i2 i3"});
    // An object among several atoms can leave in two ways: with a last argument of 0 the atoms are
    // packed into one array symbol, with 1 they leave one by one and the dictionary becomes a
    // symbol with its name.
    t_atom mixed[] = {O(d), L(5)};
    dictobj_outlet_atoms_prefix_ext(out, gensym("m"), 2, mixed, 0);
    strings packed = box_object::take();
    ASSERT_EQ(packed.size(), 1u);
    EXPECT_EQ(packed[0].rfind("out1 m s:obj:array:", 0), 0u) << packed[0];
    dictobj_outlet_atoms_prefix_ext(out, gensym("m"), 2, mixed, 1);
    EXPECT_EQ(box_object::take(),
              strings{std::string("out1 m s:obj:dictionary:") + dictobj_namefromptr(d)->s_name + " i5"});
    t_atom other = O(print.get());
    dictobj_outlet_atoms_prefix(out, gensym("o"), 1, &other);
    EXPECT_EQ(box_object::take(), strings{"out1 o s:<other-object>"});
    object_free(d);
}

}
