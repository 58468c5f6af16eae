#include "core/containers/free_prefetch.h"

#include "core/containers/dictionary.h"
#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

class FreePrefetchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
};

t_object *as_object(void *p)
{
    return static_cast<t_object *>(p);
}

t_object *bogus(uintptr_t at)
{
    return as_object(reinterpret_cast<void *>(at));
}

// A box record as a document holds it, with values of every kind the walk
// must not enter: pointers that are not objects, never dereferenced.
t_dictionary *box_record(long i)
{
    t_dictionary *inner = dictionary_new();
    dictionary_appendsym(inner, gensym("id"), gensym("obj-1"));
    dictionary_appendstring(inner, gensym("text"), "loadbenchobj");
    t_atom rect[4];
    for (int k = 0; k < 4; ++k)
        atom_setfloat(rect + k, i + k);
    dictionary_appendatoms(inner, gensym("patching_rect"), 4, rect);
    dictionary_appendobject_flags(inner, gensym("data"), bogus(0x10), CONTAINER_FLAG_DATA);
    dictionary_appendobject_flags(inner, gensym("ref"), bogus(0x20), CONTAINER_FLAG_REF);
    dictionary_appendobject_flags(inner, gensym("block"), as_object(sysmem_newptr(24)), CONTAINER_FLAG_MEMORY);
    // An array that does not own its objects holds no object the walk may read.
    t_atom stray;
    atom_setobj(&stray, bogus(0x30));
    dictionary_appendatomarray(inner, gensym("loose"), as_object(atomarray_new(1, &stray)));
    // Owned nested arrays of dictionaries, as a subpatcher's boxes.
    t_atomarray *nested = atomarray_new(0, nullptr);
    atomarray_flags(nested, ATOMARRAY_FLAG_OWNED);
    t_atom sub;
    t_dictionary *leaf = dictionary_new();
    dictionary_appendlong(leaf, gensym("n"), i);
    atom_setobj(&sub, leaf);
    atomarray_appendatom(nested, &sub);
    dictionary_appendatomarray(inner, gensym("boxes"), as_object(nested));
    t_dictionary *outer = dictionary_new();
    dictionary_appenddictionary(outer, gensym("box"), as_object(inner));
    return outer;
}

// Mixed atoms: the walk looks only at the objects among them, and ends.
TEST_F(FreePrefetchTest, walks_owned_objects_only_and_leaves_them_as_they_are)
{
    std::vector<t_atom> atoms(5);
    atom_setlong(&atoms[0], 7);
    atom_setobj(&atoms[1], box_record(1));
    atom_setobj(&atoms[2], nullptr);
    atom_setsym(&atoms[3], gensym("x"));
    atom_setobj(&atoms[4], box_record(2));
    free_prefetch_atoms(atoms.data(), static_cast<long>(atoms.size()));
    free_prefetch_atoms(atoms.data(), 0);

    t_object *box = nullptr;
    auto *first = static_cast<t_dictionary *>(atom_getobj(&atoms[1]));
    ASSERT_EQ(dictionary_getdictionary(first, gensym("box"), &box), ERR_NONE);
    EXPECT_EQ(dictionary_getentrycount(reinterpret_cast<t_dictionary *>(box)), 8);
    object_free(atom_getobj(&atoms[1]));
    object_free(atom_getobj(&atoms[4]));
}

// An owned array freed as cold frees every record it holds, whatever the
// batch boundaries (sizes around the batch of 16).
TEST_F(FreePrefetchTest, owned_array_frees_every_record_across_batches)
{
    for (long count : {1L, 2L, 15L, 16L, 17L, 33L}) {
        t_atom_long before = dictionary_instance_count();
        t_atomarray *boxes = atomarray_new(0, nullptr);
        atomarray_flags(boxes, ATOMARRAY_FLAG_OWNED);
        for (long i = 0; i < count; ++i) {
            t_atom a;
            atom_setobj(&a, box_record(i));
            atomarray_appendatom(boxes, &a);
        }
        EXPECT_EQ(dictionary_instance_count(), before + 3 * count) << count;
        free_prefetch_scope cold;
        object_free(boxes);
        EXPECT_EQ(dictionary_instance_count(), before) << count;
    }
}

}
