/*
 * Exercises the dictionary container: who owns stored values, how the hash table grows, how the
 * lock works and what bad input does. Tests build a dictionary with new_dict, store numbers,
 * numbered items or atom lists under symbol keys, then read back values, key order or slot counts.
 * Frees are followed through g_item_frees, a shared list of item numbers in order of release,
 * which the fixture empties before each test. Resetting d in mid-test frees the dictionary at a
 * known point, so that its releases can be checked before the test ends.
 */
#include "core/containers/dictionary.h"

#include "core/object/interfaces/logging_support.h"
#include "core/object/instances/registration.h"
#include "support/binbuf_helpers.h"
#include "support/console_capture.h"
#include "support/dictionary_helpers.h"
#include "support/log_files.h"
#include "zov/attr_args.h"
#include "zov/common_symbols.h"
#include "zov/json.h"
#include "zov/registration.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace zov_test;

// The kernel starts once for the whole suite. A test that loops over rows has to clear
// g_item_frees itself on each pass, or the frees of one row would show up in the next.
class DictionaryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        kernel_init();
        reg_object_init();
        logging_shutdown(); // the kernel's own log gives way to the ones the tests read
    }
    void SetUp() override { g_item_frees.clear(); }
};

// v starts at -999, a value no test here stores, so a call that fails without writing v can't pass
// for a real number.
t_atom_long long_of(t_dictionary *d, const char *k)
{
    t_atom_long v = -999;
    EXPECT_EQ(dictionary_getlong(d, key(k), &v), ERR_NONE) << k;
    return v;
}

t_atomarray *array_of(t_dictionary *d, const char *k)
{
    t_object *o = nullptr;
    dictionary_getatomarray(d, key(k), &o);
    return reinterpret_cast<t_atomarray *>(o);
}

// Storing under a key that exists is an update in place: b stays between a and c and the count
// stays 3, but the item it held is freed at that moment, not when the dictionary goes.
TEST_F(DictionaryTest, replacing_a_key_keeps_its_place_and_frees_the_owned_value)
{
    auto d = new_dict();
    dictionary_appendlong(d.get(), key("a"), 1);
    dictionary_appendobject(d.get(), key("b"), &new_item(1)->ob);
    dictionary_appendlong(d.get(), key("c"), 3);

    EXPECT_EQ(dictionary_appendlong(d.get(), key("b"), 20), ERR_NONE);
    EXPECT_EQ(ordered_keys(d.get()), "a b c");
    EXPECT_EQ(g_item_frees, std::vector<int>{1});
    EXPECT_EQ(long_of(d.get(), "b"), 20);
    EXPECT_EQ(dictionary_getentrycount(d.get()), 3);

    // Storing the object already held must not free it.
    item *same = new_item(2);
    dictionary_appendobject(d.get(), key("s"), &same->ob);
    EXPECT_EQ(dictionary_appendobject(d.get(), key("s"), &same->ob), ERR_NONE);
    EXPECT_EQ(g_item_frees, std::vector<int>{1});
    // Item 2 was stored twice but has one owner, so the reset adds a single 2; a second 2 would
    // mean a double free.
    d.reset();
    EXPECT_EQ(g_item_frees, (std::vector<int>{1, 2}));
}

// An object leaves a dictionary in two ways here, by deleteentry and with the dictionary itself,
// and both must obey the flags given at storing time. With flags 0 the list reads 1, 2: item 1
// goes at the delete, item 2 at the reset. Unowned items outlive both steps, so the test frees
// them itself.
TEST_F(DictionaryTest, entry_flags_decide_who_frees_an_object_value)
{
    struct Row {
        long flags;
        bool freed;
    };
    const Row rows[] = {{0, true}, {CONTAINER_FLAG_REF, false}, {CONTAINER_FLAG_DATA, false}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.flags);
        g_item_frees.clear();
        item *deleted = new_item(1);
        item *with_dictionary = new_item(2);
        auto d = new_dict();
        ASSERT_EQ(dictionary_appendobject_flags(d.get(), key("x"), &deleted->ob, r.flags), ERR_NONE);
        ASSERT_EQ(dictionary_appendobject_flags(d.get(), key("y"), &with_dictionary->ob, r.flags), ERR_NONE);
        EXPECT_EQ(dictionary_deleteentry(d.get(), key("x")), ERR_NONE);
        d.reset();
        EXPECT_EQ(g_item_frees, r.freed ? std::vector<int>({1, 2}) : std::vector<int>());
        if (!r.freed) {
            object_free(deleted);
            object_free(with_dictionary);
        }
    }
}

// CONTAINER_FLAG_MEMORY marks a value as a plain sysmem block, though it travels as a t_object
// pointer. It has no class to look up, so it must be released by the sysmem calls and not as an
// object. A chucked block goes back to the caller, who can still read its size of 40 after the
// dictionary is gone.
TEST_F(DictionaryTest, memory_block_values_are_released_as_blocks)
{
    console_capture console;
    auto d = new_dict();
    // Leak checking at exit shows that both blocks went; a wrong release
    // would be reported on the console.
    dictionary_appendobject_flags(d.get(), key("deleted"), static_cast<t_object *>(sysmem_newptr(40)),
                                  CONTAINER_FLAG_MEMORY);
    dictionary_appendobject_flags(d.get(), key("kept"), static_cast<t_object *>(sysmem_newptr(40)),
                                  CONTAINER_FLAG_MEMORY);
    void *chucked = sysmem_newptr(40);
    dictionary_appendobject_flags(d.get(), key("chucked"), static_cast<t_object *>(chucked), CONTAINER_FLAG_MEMORY);
    EXPECT_EQ(dictionary_deleteentry(d.get(), key("deleted")), ERR_NONE);
    EXPECT_EQ(dictionary_chuckentry(d.get(), key("chucked")), ERR_NONE);
    d.reset();
    EXPECT_EQ(sysmem_ptrsize(chucked), 40);
    sysmem_freeptr(chucked);
    EXPECT_EQ(console.texts(), std::vector<std::string>{});
}

// The call decides the shape, not the number of atoms: appendatoms makes an atom array even for
// one atom or none, while appendatom stores the atom bare. The 7 under "one" is thus a list of
// size 1, and the same 7 under "bare" a plain long.
TEST_F(DictionaryTest, several_atoms_are_always_an_atom_array)
{
    auto d = new_dict();
    t_atom one = long_atom(7);
    t_atom three[] = {long_atom(1), float_atom(2.5), sym_atom("x")};
    ASSERT_EQ(dictionary_appendatoms(d.get(), key("one"), 1, &one), ERR_NONE);
    ASSERT_EQ(dictionary_appendatoms(d.get(), key("three"), 3, three), ERR_NONE);
    ASSERT_EQ(dictionary_appendatoms(d.get(), key("none"), 0, nullptr), ERR_NONE);
    ASSERT_EQ(dictionary_appendatom(d.get(), key("bare"), &one), ERR_NONE);

    struct Row {
        const char *key;
        bool array;
        t_atom_long size;
    };
    const Row rows[] = {{"one", true, 1}, {"three", true, 3}, {"none", true, 0}, {"bare", false, 0}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.key);
        t_atomarray *aa = array_of(d.get(), r.key);
        EXPECT_EQ(aa != nullptr, r.array);
        EXPECT_EQ(dictionary_entryisatomarray(d.get(), key(r.key)), r.array ? 1 : 0);
        if (aa) {
            EXPECT_EQ(atomarray_getsize(aa), r.size);
        }
    }
    t_atom a;
    dictionary_getatom(d.get(), key("bare"), &a);
    EXPECT_EQ(a.a_type, ATOM_LONG);
    EXPECT_EQ(a.a_w.w_long, 7);
    // A null pointer was accepted above with a count of 0, but not with a count of 2, and a
    // negative count fails even with good atoms. A refused call must leave no entry behind.
    EXPECT_EQ(dictionary_appendatoms(d.get(), key("bad"), 2, nullptr), ERR_FAILED);
    EXPECT_EQ(dictionary_appendatoms(d.get(), key("bad"), -1, three), ERR_FAILED);
    EXPECT_EQ(dictionary_hasentry(d.get(), key("bad")), 0);
}

// The flags given for a list settle the array's own ownership flag, which decides what happens to
// the objects inside. With CLONE the dictionary holds copies whose numbers are 1000 higher, so
// items 1 and 2 show up as 1001 and 1002 when it is freed.
TEST_F(DictionaryTest, atom_lists_own_their_objects_unless_the_flags_say_not)
{
    struct Row {
        long flags;
        long array_flags;
        std::vector<int> freed_with_dictionary;
    };
    const Row rows[] = {
        {0, ATOMARRAY_FLAG_OWNED, {1, 2}},
        {CONTAINER_FLAG_REF, 0, {}},
        {CONTAINER_FLAG_DATA, 0, {}},
        // The clones are owned, the originals stay the caller's.
        {DICTIONARY_FLAG_CLONE, ATOMARRAY_FLAG_OWNED, {1001, 1002}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.flags);
        g_item_frees.clear();
        item *a = new_item(1);
        item *b = new_item(2);
        t_atom atoms[] = {obj_atom(a), long_atom(5), obj_atom(b)};
        auto d = new_dict();
        ASSERT_EQ(dictionary_appendatoms_flags(d.get(), key("list"), 3, atoms, r.flags), ERR_NONE);
        t_atomarray *aa = array_of(d.get(), "list");
        ASSERT_NE(aa, nullptr);
        EXPECT_EQ(atomarray_getflags(aa), r.array_flags);
        d.reset();
        EXPECT_EQ(g_item_frees, r.freed_with_dictionary);
        // The items are gone just where the row expects the pair 1, 2. Elsewhere, the clone row
        // included, the originals are alive and belong to the test.
        if (r.freed_with_dictionary != std::vector<int>{1, 2}) {
            object_free(a);
            object_free(b);
        }
    }
}

// The array made with CLONE is owned, so keeping the caller's object in it would free that object
// later. A failed clone becomes an object atom with a null pointer instead: the list keeps its
// length of 2 and its positions, and readers must be ready for null.
TEST_F(DictionaryTest, cloned_lists_hold_no_object_they_could_not_clone)
{
    log_session log;
    item *plain = new_item(3, false);
    t_atom atoms[] = {obj_atom(plain), long_atom(1)};
    auto d = new_dict();
    ASSERT_EQ(dictionary_appendatoms_flags(d.get(), key("list"), 2, atoms, DICTIONARY_FLAG_CLONE), ERR_NONE);
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms(d.get(), key("list"), &ac, &av), ERR_NONE);
    ASSERT_EQ(ac, 2);
    EXPECT_EQ(av[0].a_type, ATOM_OBJECT);
    EXPECT_EQ(av[0].a_w.w_obj, nullptr);
    d.reset();
    EXPECT_EQ(g_item_frees, std::vector<int>{});
    object_free(plain);
    EXPECT_EQ(log.finish(),
              (std::vector<log_line>{{"info", "cloneatoms: non-clonable object; class is zovtest_dictplain"}}));
}

// A lone atom is treated differently from a list: when its object can't be cloned, the entry holds
// the caller's own pointer without owning it. The dictionary therefore frees 1001, the clone of
// item 1, and leaves item 2 alone, which the caller must keep alive as long as the entry is used.
TEST_F(DictionaryTest, clone_flag_stores_an_owned_clone_or_the_object_unowned)
{
    log_session log;
    item *clonable = new_item(1);
    item *plain = new_item(2, false);
    auto d = new_dict();
    t_atom a = obj_atom(clonable);
    t_atom b = obj_atom(plain);
    ASSERT_EQ(dictionary_appendatom_flags(d.get(), key("clonable"), &a, DICTIONARY_FLAG_CLONE), ERR_NONE);
    ASSERT_EQ(dictionary_appendatom_flags(d.get(), key("plain"), &b, DICTIONARY_FLAG_CLONE), ERR_NONE);

    t_object *stored = nullptr;
    dictionary_getobject(d.get(), key("clonable"), &stored);
    ASSERT_NE(stored, nullptr);
    EXPECT_NE(stored, &clonable->ob);
    EXPECT_EQ(reinterpret_cast<item *>(stored)->id, 1001);
    dictionary_getobject(d.get(), key("plain"), &stored);
    EXPECT_EQ(stored, &plain->ob);

    d.reset();
    EXPECT_EQ(g_item_frees, std::vector<int>{1001});
    object_free(clonable);
    object_free(plain);
    const log_line expected{"info", "dictionary_appendatom_flags: non-clonable object; class is zovtest_dictplain"};
    EXPECT_EQ(log.finish(), std::vector<log_line>{expected});
}

// The calls run while the table of rows is being built, in the order written, as brace lists are
// evaluated left to right. The loop then checks the saved results, and the count of 0 shows that
// no refused call left an entry. The refused array never changed hands, so the test still frees
// it.
TEST_F(DictionaryTest, bad_arguments_and_wrong_classes_store_nothing)
{
    auto d = new_dict();
    auto other = new_dict();
    t_atomarray *aa = atomarray_new(0, nullptr);
    t_atom a = long_atom(1);
    struct Row {
        const char *what;
        t_zov_err result;
    };
    const Row rows[] = {
        {"dictionary as atom array", dictionary_appendatomarray(d.get(), key("k"), &other->d_obj)},
        {"atom array as dictionary", dictionary_appenddictionary(d.get(), key("k"), &aa->ob)},
        {"null object as dictionary", dictionary_appenddictionary(d.get(), key("k"), nullptr)},
        {"null atom", dictionary_appendatom(d.get(), key("k"), nullptr)},
        {"null key", dictionary_appendatom(d.get(), nullptr, &a)},
        {"null dictionary", dictionary_appendlong(nullptr, key("k"), 1)},
        {"null message buffer", dictionary_appendbinbuf(d.get(), key("k"), nullptr)},
    };
    for (const Row &r : rows)
        EXPECT_EQ(r.result, ERR_FAILED) << r.what;
    EXPECT_EQ(dictionary_getentrycount(d.get()), 0);
    object_free(aa);
}

// An even size is raised by one (10 gives 11), an odd one is taken as it is, down to 1, and zero
// or a negative size means the default.
TEST_F(DictionaryTest, new_hash_sizes_are_odd_and_default_to_59)
{
    struct Row {
        long asked;
        t_atom_long slots;
    };
    const Row rows[] = {{0, 59}, {-3, 59}, {10, 11}, {11, 11}, {1, 1}};
    for (const Row &r : rows) {
        auto d = new_dict(r.asked);
        EXPECT_EQ(slot_count(d.get()), r.slots) << r.asked;
    }
    EXPECT_EQ(slot_count(dict_ptr(dictionary_new()).get()), 59);
}

// The table grows once it holds more than 16 keys per slot. 59 slots hold 59 * 16 = 944 keys, so
// key 945 moves it to 389 slots; 389 * 16 = 6224, so key 6225 moves it to 3079. A start of 3 holds
// 48 keys and then goes to 53. The rows sit at such limits, so a changed load factor or list of
// sizes has to be matched here.
TEST_F(DictionaryTest, growth_keeps_every_key_and_the_order)
{
    struct Row {
        long initial;
        int keys;
        t_atom_long slots;
    };
    const Row rows[] = {
        {0, 944, 59}, {0, 945, 389}, {0, 6225, 3079}, {3, 48, 3}, {3, 49, 53}, {53, 849, 389},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::to_string(r.initial) + " " + std::to_string(r.keys));
        auto d = new_dict(r.initial);
        std::string expected;
        for (int i = 0; i < r.keys; ++i) {
            std::string k = "grow" + std::to_string(i);
            ASSERT_EQ(dictionary_appendlong(d.get(), key(k), i), ERR_NONE);
            expected += (i ? " " : "") + k;
        }
        EXPECT_EQ(slot_count(d.get()), r.slots);
        EXPECT_EQ(dictionary_getentrycount(d.get()), r.keys);
        EXPECT_EQ(ordered_keys(d.get()), expected);
        for (int i = 0; i < r.keys; ++i) {
            t_atom_long v = -1;
            ASSERT_EQ(dictionary_getlong(d.get(), key("grow" + std::to_string(i)), &v), ERR_NONE) << i;
            ASSERT_EQ(v, i);
        }
    }
}

// A slot list that a walk is visiting must outlive the walk: the table
// grows once the walk has ended, and no key is lost meanwhile.
TEST_F(DictionaryTest, growth_waits_for_a_walk_of_the_table_and_keeps_every_key)
{
    auto d = new_dict(3);
    ASSERT_EQ(dictionary_appendlong(d.get(), key("first"), 0), ERR_NONE);
    struct walk_rec {
        t_dictionary *d;
        int visits;
    } rec{d.get(), 0};
    auto grow_cb = [](void *, void *arg) -> void * {
        auto *r = static_cast<walk_rec *>(arg);
        // Just the first visit adds keys. The walk may reach some of the new entries, and without
        // the counter each of those visits would append all 60 again.
        if (r->visits++ == 0)
            for (int i = 0; i < 60; ++i)
                dictionary_appendlong(r->d, gensym(("walk" + std::to_string(i)).c_str()), i);
        return nullptr;
    };
    // The inner table is walked directly, because it is the walk over slots that growth would
    // upset. The unary plus turns the lambda into a function pointer, which works as it captures
    // nothing.
    hashtab_funall(d->d_hashtab, reinterpret_cast<method>(+grow_cb), &rec);
    // 61 keys are over the limit of 3 * 16 = 48, yet the size has not moved. The append of one
    // more key, with no walk going on, makes the growth that is due.
    EXPECT_EQ(slot_count(d.get()), 3);
    EXPECT_EQ(dictionary_getentrycount(d.get()), 61);
    ASSERT_EQ(dictionary_appendlong(d.get(), key("after"), 0), ERR_NONE);
    EXPECT_GT(slot_count(d.get()), 3);
    for (int i = 0; i < 60; ++i) {
        t_atom_long v = -1;
        ASSERT_EQ(dictionary_getlong(d.get(), key("walk" + std::to_string(i)), &v), ERR_NONE) << i;
        EXPECT_EQ(v, i);
    }
    EXPECT_EQ(dictionary_hasentry(d.get(), key("first")), 1);
}

// Clear does more than remove entries: a table grown to 389 slots returns to 59, the owned item is
// freed, and the order list is emptied along with the slots. The mode set by dictionary_readonly
// before the call has to survive it.
TEST_F(DictionaryTest, clear_leaves_an_empty_locked_dictionary_of_59_slots)
{
    auto d = new_dict();
    for (int i = 0; i < 945; ++i)
        dictionary_appendlong(d.get(), key("clear" + std::to_string(i)), i);
    dictionary_appendobject(d.get(), key("owned"), &new_item(4)->ob);
    ASSERT_EQ(slot_count(d.get()), 389);
    dictionary_readonly(d.get(), 1);

    EXPECT_EQ(dictionary_clear(d.get()), ERR_NONE);
    EXPECT_EQ(slot_count(d.get()), 59);
    EXPECT_EQ(dictionary_getentrycount(d.get()), 0);
    EXPECT_EQ(ordered_keys(d.get()), "");
    EXPECT_EQ(g_item_frees, std::vector<int>{4});
    // The tables lock again; the dictionary's own mode stays.
    EXPECT_EQ(d->d_hashtab->h_readonly, 0);
    EXPECT_EQ(d->d_linklist->l_readonly, 0);
    EXPECT_EQ(d->d_locking, 0);

    dictionary_appendlong(d.get(), key("after"), 1);
    EXPECT_EQ(ordered_keys(d.get()), "after");
}

// Both calls take the entry out of the table and the order; they differ in what becomes of the
// value. After the chuck item 1 is the caller's, which is why its id can be read after the reset.
// Removing either key a second time reports ERR_FAILED.
TEST_F(DictionaryTest, chuckentry_hands_the_value_back_and_deleteentry_frees_it)
{
    auto d = new_dict();
    item *chucked = new_item(1);
    dictionary_appendobject(d.get(), key("chucked"), &chucked->ob);
    dictionary_appendobject(d.get(), key("deleted"), &new_item(2)->ob);
    dictionary_appendlong(d.get(), key("rest"), 3);

    EXPECT_EQ(dictionary_chuckentry(d.get(), key("chucked")), ERR_NONE);
    EXPECT_EQ(dictionary_deleteentry(d.get(), key("deleted")), ERR_NONE);
    EXPECT_EQ(g_item_frees, std::vector<int>{2});
    EXPECT_EQ(ordered_keys(d.get()), "rest");
    EXPECT_EQ(dictionary_hasentry(d.get(), key("chucked")), 0);
    EXPECT_EQ(dictionary_chuckentry(d.get(), key("chucked")), ERR_FAILED);
    EXPECT_EQ(dictionary_deleteentry(d.get(), key("deleted")), ERR_FAILED);
    d.reset();
    EXPECT_EQ(g_item_frees, std::vector<int>{2});
    EXPECT_EQ(chucked->id, 1);
    object_free(chucked);
}

// Index 1 of 10, 20, 30 leaves 10, 30. An index of -1 takes the whole entry, and so does removing
// the sole atom of a list, so that no empty list stays behind. An index equal to the length is an
// error and changes nothing.
TEST_F(DictionaryTest, deleteentry_ex_removes_one_element_of_a_longer_array)
{
    struct Row {
        std::vector<t_atom_long> values;
        long index;
        t_zov_err result;
        bool entry_remains;
        std::vector<t_atom_long> remaining;
    };
    const Row rows[] = {
        {{10, 20, 30}, 1, ERR_NONE, true, {10, 30}},
        {{10, 20, 30}, 3, ERR_FAILED, true, {10, 20, 30}},
        {{10, 20, 30}, -1, ERR_NONE, false, {}},
        {{10}, 0, ERR_NONE, false, {}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.index);
        auto d = new_dict();
        std::vector<t_atom> atoms;
        for (t_atom_long v : r.values)
            atoms.push_back(long_atom(v));
        dictionary_appendatoms(d.get(), key("k"), static_cast<long>(atoms.size()), atoms.data());
        EXPECT_EQ(dictionary_deleteentry_ex(d.get(), key("k"), r.index), r.result);
        EXPECT_EQ(dictionary_hasentry(d.get(), key("k")), r.entry_remains ? 1 : 0);
        long ac = 0;
        t_atom *av = nullptr;
        std::vector<t_atom_long> got;
        if (dictionary_getatoms(d.get(), key("k"), &ac, &av) == ERR_NONE)
            for (long i = 0; i < ac; ++i)
                got.push_back(av[i].a_w.w_long);
        EXPECT_EQ(got, r.remaining);
    }
    EXPECT_EQ(dictionary_deleteentry_ex(new_dict().get(), key("missing"), 0), ERR_FAILED);
}

// Removing one element follows the array's ownership flag, as freeing the array does. Both lists
// hold two atoms on purpose: with a single one, index 0 would take the whole entry away instead of
// shortening the list.
TEST_F(DictionaryTest, deleting_an_element_frees_it_when_the_array_owns_it)
{
    auto d = new_dict();
    t_atom atoms[] = {obj_atom(new_item(1)), obj_atom(new_item(2))};
    dictionary_appendatoms(d.get(), key("owned"), 2, atoms);
    item *kept = new_item(3);
    t_atom unowned[] = {obj_atom(kept), long_atom(0)};
    dictionary_appendatoms_flags(d.get(), key("unowned"), 2, unowned, CONTAINER_FLAG_REF);

    EXPECT_EQ(dictionary_deleteentry_ex(d.get(), key("owned"), 0), ERR_NONE);
    EXPECT_EQ(dictionary_deleteentry_ex(d.get(), key("unowned"), 0), ERR_NONE);
    EXPECT_EQ(g_item_frees, std::vector<int>{1});
    d.reset();
    EXPECT_EQ(g_item_frees, (std::vector<int>{1, 2}));
    object_free(kept);
}

// The dictionary the JSON reader makes of the text.
dict_ptr parsed_dict(const char *text)
{
    t_jsonreader *r = jsonreader_new();
    t_atom a{};
    jsonreader_parse(r, text, &a);
    object_free(r);
    // The cast relies on the atom being an object and doesn't check its class, so the text must
    // have a JSON object at its root. The dictionary outlives the reader, which is freed before it
    // is returned.
    return dict_ptr(a.a_type == ATOM_OBJECT ? static_cast<t_dictionary *>(a.a_w.w_obj) : nullptr);
}

// dictionary_readonly switches locking off with 1 and on again with 0, and d_locking shows the
// state. The main thread holds the transaction lock while a second thread appends: in locked mode
// that append has to stall, in unlocked mode it has to go through.
TEST_F(DictionaryTest, locked_mode_takes_the_lock_and_unlocked_mode_never_does)
{
    struct Row {
        const char *mode;
        bool parsed; // made by the JSON reader, in unlocked use from the start
        std::vector<long> switches;
        bool waits;
    };
    const Row rows[] = {
        {"locked", false, {}, true},
        {"unlocked", false, {1}, false},
        {"unlocked and locked again", false, {1, 0}, true},
        {"read", true, {}, false},
        {"read and locked", true, {0}, true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.mode);
        dict_ptr d = r.parsed ? parsed_dict("{\"a\": 1}") : new_dict();
        ASSERT_NE(d, nullptr);
        for (long flag : r.switches)
            EXPECT_EQ(dictionary_readonly(d.get(), flag), ERR_NONE);
        std::atomic<bool> done{false};
        ASSERT_EQ(dictionary_transaction_lock(d.get()), ERR_NONE);
        std::thread other([&] {
            dictionary_appendlong(d.get(), key("other"), 1);
            done = true;
        });
        // The order of join and unlock matters. A waiting thread can't finish before the unlock,
        // so joining first would hang. In unlocked mode joining first is the test itself: a writer
        // that did wait for the lock would hang there.
        if (r.waits) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            EXPECT_FALSE(done.load());
            dictionary_transaction_unlock(d.get());
            other.join();
        } else {
            other.join();
            dictionary_transaction_unlock(d.get());
        }
        EXPECT_TRUE(done.load());
        EXPECT_EQ(d->d_locking, r.waits ? 1 : 0);
    }
}

// The tables inside take no locks of their own: the dictionary's lock must
// cover every use of them, growth included, in each locked mode.
TEST_F(DictionaryTest, threads_sharing_a_locked_dictionary_lose_no_key)
{
    const std::vector<std::vector<long>> modes = {{}, {1, 0}};
    constexpr int kThreads = 4;
    constexpr int kKeys = 600; // enough to grow the table twice
    // Symbols are made before the threads start, so that the workers share just the dictionary
    // under test. Each thread has keys of its own, which makes the final contents predictable
    // whatever the interleaving.
    std::vector<std::vector<t_symbol *>> keys(kThreads);
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kKeys; ++i)
            keys[t].push_back(key("t" + std::to_string(t) + "k" + std::to_string(i)));
    for (const std::vector<long> &switches : modes) {
        SCOPED_TRACE(switches.size());
        auto d = new_dict();
        for (long flag : switches)
            dictionary_readonly(d.get(), flag);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                for (int i = 0; i < kKeys; ++i) {
                    dictionary_appendlong(d.get(), keys[t][i], i);
                    t_atom_long v = -1;
                    // The key looked up may be deleted already, as key 3 is by the time i is 6, so
                    // the result is ignored; the call mixes reads with the writes.
                    dictionary_getlong(d.get(), keys[t][i / 2], &v);
                    if (i % 3 == 0)
                        dictionary_deleteentry(d.get(), keys[t][i]);
                }
            });
        }
        for (std::thread &th : threads)
            th.join();
        // Each thread deletes its keys 0, 3, 6 up to 597: (600 + 2) / 3 = 200, a division rounded
        // up, which leaves 400. Four threads make 1600.
        int expected = kThreads * (kKeys - (kKeys + 2) / 3);
        EXPECT_EQ(dictionary_getentrycount(d.get()), expected);
        long n = 0;
        t_symbol **ordered = nullptr;
        ASSERT_EQ(dictionary_getkeys_ordered(d.get(), &n, &ordered), ERR_NONE);
        EXPECT_EQ(n, expected);
        dictionary_freekeys(d.get(), n, ordered);
        for (int t = 0; t < kThreads; ++t)
            for (int i = 0; i < kKeys; ++i)
                EXPECT_EQ(dictionary_hasentry(d.get(), keys[t][i]), i % 3 ? 1 : 0) << t << " " << i;
    }
}

// A thread that holds the lock may take it again, and the dictionary calls it makes meanwhile
// don't block. Locks are counted: after two, one unlock still keeps other threads out, so each
// lock call needs its own unlock.
TEST_F(DictionaryTest, the_lock_is_recursive_within_a_thread)
{
    auto d = new_dict();
    ASSERT_EQ(dictionary_transaction_lock(d.get()), ERR_NONE);
    ASSERT_EQ(dictionary_transaction_lock(d.get()), ERR_NONE);
    dictionary_appendlong(d.get(), key("a"), 1);
    EXPECT_EQ(long_of(d.get(), "a"), 1);
    dictionary_transaction_unlock(d.get());
    // Still held once: another thread waits for the last unlock.
    std::atomic<bool> done{false};
    std::thread other([&] {
        dictionary_appendlong(d.get(), key("b"), 2);
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(done.load());
    dictionary_transaction_unlock(d.get());
    other.join();
    EXPECT_EQ(long_of(d.get(), "b"), 2);
    EXPECT_EQ(dictionary_transaction_lock(nullptr), ERR_FAILED);
}

// Replacing a value is announced as a new entry with no free before it, so a is heard twice as new
// but once as freed. Chucking sends the same notice as deleting. The observer is freed last, as
// the end of the table still notifies it.
TEST_F(DictionaryTest, observers_of_the_hash_table_hear_new_replaced_and_removed_keys)
{
    std::vector<std::string> heard;
    observer *obs = new_observer(&heard);
    auto d = new_dict();
    ASSERT_EQ(object_attach_byptr_register(obs, d->d_hashtab, gensym("nobox")), ERR_NONE);

    dictionary_appendlong(d.get(), key("a"), 1);
    dictionary_appendlong(d.get(), key("a"), 2);
    dictionary_appendlong(d.get(), key("b"), 3);
    dictionary_deleteentry(d.get(), key("a"));
    dictionary_chuckentry(d.get(), key("b"));
    d.reset();
    EXPECT_EQ(heard, (std::vector<std::string>{"hashtab_entry_new a", "hashtab_entry_new a", "hashtab_entry_new b",
                                               "hashtab_entry_free a", "hashtab_entry_free b", "hashtab_free"}));
    object_free(obs);
}

struct walk_rec {
    t_dictionary *d;
    std::string visited;
};

void *walk_cb(t_dictionary_entry *e, walk_rec *rec)
{
    rec->visited += (rec->visited.empty() ? "" : " ") + std::string(e->de_key->s_name);
    // At key a the callback appends z and deletes b, which is still ahead. The order then is c, a,
    // z, so the walk passes over b and goes on to z, although z was added after it began.
    if (e->de_key == key("a")) {
        // The lock is held: reading and changing the dictionary must not block.
        t_atom_long v = 0;
        dictionary_getlong(rec->d, key("c"), &v);
        dictionary_appendlong(rec->d, key("z"), v);
        dictionary_deleteentry(rec->d, key("b"));
    }
    return nullptr;
}

TEST_F(DictionaryTest, funall_walks_in_insertion_order_and_may_change_the_dictionary)
{
    auto d = new_dict();
    for (const char *k : {"c", "a", "b"})
        dictionary_appendlong(d.get(), key(k), 3);
    walk_rec rec{d.get(), ""};
    dictionary_funall(d.get(), fn_cast<method>(walk_cb), &rec);
    EXPECT_EQ(rec.visited, "c a z");
    EXPECT_EQ(ordered_keys(d.get()), "c a z");
    EXPECT_EQ(dictionary_getentrycount(d.get()), 3);
}

TEST_F(DictionaryTest, key_lists_hold_every_key_once)
{
    auto d = new_dict();
    long n = 5;
    // n and keys start with junk, so that the call on an empty dictionary has to write both: 0 and
    // null. The address is just a handy non-null pointer and must not be read through.
    t_symbol **keys = reinterpret_cast<t_symbol **>(&n);
    EXPECT_EQ(dictionary_getkeys(d.get(), &n, &keys), ERR_NONE);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(keys, nullptr);

    for (const char *k : {"k3", "k1", "k2", "k1"})
        dictionary_appendlong(d.get(), key(k), 0);
    ASSERT_EQ(dictionary_getkeys(d.get(), &n, &keys), ERR_NONE);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(std::set<t_symbol *>(keys, keys + n), (std::set<t_symbol *>{key("k1"), key("k2"), key("k3")}));
    dictionary_freekeys(d.get(), n, keys);
    EXPECT_EQ(ordered_keys(d.get()), "k3 k1 k2");
    EXPECT_EQ(dictionary_getkeys(d.get(), nullptr, &keys), ERR_FAILED);
    EXPECT_EQ(dictionary_getkeys_ordered(d.get(), &n, nullptr), ERR_FAILED);
    dictionary_freekeys(d.get(), 0, nullptr);
}

// The first call makes the dictionary and files it in the class under the symbol prototype; later
// calls find it there. The class keeps it, so the test holds a bare pointer and doesn't free it.
// It starts in unlocked mode.
TEST_F(DictionaryTest, a_class_prototype_is_made_once_and_kept_by_the_class)
{
    t_class *c = class_new("zovtest_dictproto", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    t_dictionary *p = dictionary_prototypefromclass(c);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(dictionary_prototypefromclass(c), p);
    EXPECT_EQ(class_extra_lookup(c, gensym("prototype")), p);
    EXPECT_EQ(p->d_locking, 0);
    EXPECT_EQ(dictionary_prototypefromclass(nullptr), nullptr);
    class_free(c);
}

TEST_F(DictionaryTest, entries_copy_their_atom)
{
    t_atom a = sym_atom("v");
    t_dictionary_entry *e = dictionary_entry_new(key("k"), &a);
    t_dictionary_entry *empty = dictionary_entry_new(key("e"), nullptr);
    ASSERT_NE(e, nullptr);
    atom_setlong(&a, 5);
    t_atom got;
    dictionary_entry_getvalue(e, &got);
    EXPECT_EQ(got.a_type, ATOM_SYMBOL);
    EXPECT_EQ(got.a_w.w_sym, gensym("v"));
    EXPECT_EQ(dictionary_entry_getkey(e), key("k"));
    dictionary_entry_getvalue(empty, &got);
    EXPECT_EQ(got.a_type, ATOM_NONE);
    long ac = 0;
    t_atom *av = nullptr;
    EXPECT_EQ(dictionary_entry_getvalues(e, &ac, &av), ERR_NONE);
    EXPECT_EQ(ac, 1);
    // The pointer leads into the entry itself, not to a copy: the caller must not free it, and it
    // dies with the entry.
    EXPECT_EQ(av, &e->de_value);
    object_free(e);
    object_free(empty);
}

// Changing the source after the call shows that callers may pass a buffer they will reuse. A null
// text is stored as an empty string, whereas a null atom is refused.
TEST_F(DictionaryTest, appendstring_stores_a_string_object_with_a_copy_of_the_text)
{
    auto d = new_dict();
    char text[] = "hello world";
    ASSERT_EQ(dictionary_appendstring(d.get(), key("s"), text), ERR_NONE);
    ASSERT_EQ(dictionary_appendstring(d.get(), key("null"), nullptr), ERR_NONE);
    text[0] = 'j';
    const char *got = nullptr;
    EXPECT_EQ(dictionary_getstring(d.get(), key("s"), &got), ERR_NONE);
    EXPECT_STREQ(got, "hello world");
    EXPECT_EQ(dictionary_entryisstring(d.get(), key("s")), 1);
    EXPECT_EQ(dictionary_getstring(d.get(), key("null"), &got), ERR_NONE);
    EXPECT_STREQ(got, "");
}

// The atoms become one list under the key, the semicolon included, and the buffer stays with the
// caller. An empty buffer is refused, although appendatoms with a count of 0 stores an empty list.
TEST_F(DictionaryTest, appendbinbuf_stores_the_buffer_atoms)
{
    auto d = new_dict();
    binbuf_ptr b = binbuf_from_text("1 2.5 foo ;");
    ASSERT_EQ(dictionary_appendbinbuf(d.get(), key("b"), b.get()), ERR_NONE);
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms(d.get(), key("b"), &ac, &av), ERR_NONE);
    EXPECT_EQ(atoms_text_of(ac, av), "i1 d2.5 s:foo ;");
    binbuf_ptr empty = new_binbuf();
    EXPECT_EQ(dictionary_appendbinbuf(d.get(), key("e"), empty.get()), ERR_FAILED);
    EXPECT_EQ(dictionary_hasentry(d.get(), key("e")), 0);
}

TEST_F(DictionaryTest, appendattribute_stores_the_attribute_value)
{
    auto d = new_dict();
    attr_owner *x = new_attr_owner();
    struct Row {
        const char *attr;
        bool array;
        std::string atoms;
    };
    // An array attribute stays an array even with one element.
    const Row rows[] = {{"size", false, "i3"}, {"pair", true, "i4 i5"}, {"one", true, "i6"}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.attr);
        EXPECT_EQ(dictionary_appendattribute(d.get(), key(r.attr), gensym(r.attr), &x->ob), ERR_NONE);
        EXPECT_EQ(dictionary_entryisatomarray(d.get(), key(r.attr)), r.array ? 1 : 0);
        long ac = 0;
        t_atom *av = nullptr;
        ASSERT_EQ(dictionary_getatoms(d.get(), key(r.attr), &ac, &av), ERR_NONE);
        EXPECT_EQ(atoms_text_of(ac, av), r.atoms);
    }
    // With 1 as the fourth argument the call prefers the frozen value and falls back to the
    // current one while nothing is frozen. After the freeze at 3 and the change to 10, 1 yields 3
    // and 0 yields 10.
    EXPECT_EQ(dictionary_appendattribute_frozen(d.get(), key("f"), gensym("size"), 1, &x->ob), ERR_NONE);
    EXPECT_EQ(long_of(d.get(), "f"), 3) << "not frozen: the current value";
    ASSERT_EQ(object_attr_freeze(x, gensym("size"), 1), ERR_NONE);
    x->size = 10;
    EXPECT_EQ(dictionary_appendattribute_frozen(d.get(), key("f"), gensym("size"), 1, &x->ob), ERR_NONE);
    EXPECT_EQ(long_of(d.get(), "f"), 3) << "the value kept by the freeze";
    EXPECT_EQ(dictionary_appendattribute_frozen(d.get(), key("f"), gensym("size"), 0, &x->ob), ERR_NONE);
    EXPECT_EQ(long_of(d.get(), "f"), 10);
    EXPECT_EQ(dictionary_appendattribute(d.get(), key("k"), gensym("nonesuch"), &x->ob), ERR_FAILED);
    EXPECT_EQ(dictionary_hasentry(d.get(), key("k")), 0);
    object_free(x);
}

// The counters cover the whole process, and other tests may have made dictionaries before, so the
// checks use differences from the first readings.
TEST_F(DictionaryTest, instance_counters_count_the_living_and_all_ever_made)
{
    t_atom_long alive = dictionary_instance_count();
    t_atom_long made = dictionary_cumulative_instance_count();
    auto a = new_dict();
    auto b = new_dict();
    EXPECT_EQ(dictionary_instance_count(), alive + 2);
    a.reset();
    EXPECT_EQ(dictionary_instance_count(), alive + 1);
    EXPECT_EQ(dictionary_cumulative_instance_count(), made + 2);
}

TEST_F(DictionaryTest, the_classes_are_registered_with_their_methods)
{
    auto d = dict_ptr(static_cast<t_dictionary *>(object_new_imp(gensym("nobox"), gensym("dictionary"), nullptr,
                                                                 nullptr, nullptr, nullptr, nullptr, nullptr,
                                                                 nullptr, nullptr)));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(object_classname(d.get()), gensym("dictionary"));
    // Sending messages by name tests what the class has registered rather than the C functions.
    // The 9 is cast because the argument travels as a pointer-sized value.
    object_method(d.get(), gensym("appendlong"), key("m"), reinterpret_cast<void *>(9));
    EXPECT_EQ(long_of(d.get(), "m"), 9);
    auto *clone = static_cast<t_dictionary *>(object_method(d.get(), gensym("newcopy")));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(long_of(clone, "m"), 9);
    object_free(clone);
    EXPECT_NE(class_findbyname(gensym("nobox"), gensym("dictionary_entry")), nullptr);
    EXPECT_NE(class_findbyname(gensym("box"), gensym("dict.compare")), nullptr);
}

}
