#include "core/containers/dictionary_prefetch.h"

#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace {

class DictionaryPrefetchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
    void SetUp() override
    {
        d_ = dictionary_new();
        ASSERT_NE(d_, nullptr);
    }
    void TearDown() override { object_free(d_); }

    // Steps until the queue is empty; the number of steps taken.
    static int drain(prefetch_queue *q, long first = 0)
    {
        int steps = 0;
        while (q->count > 0 && steps < 100) {
            prefetch_queue_step(q, first);
            ++steps;
        }
        return steps;
    }

    t_dictionary *d_ = nullptr;
};

t_object *as_object(void *p)
{
    return static_cast<t_object *>(p);
}

// Values that are not owned objects are never entered: a data value need not
// be a pointer, a memory block has no header, a referred object need not live.
TEST_F(DictionaryPrefetchTest, walk_enters_only_owned_objects_and_ends)
{
    t_dictionary *inner = dictionary_new();
    dictionary_appendsym(inner, gensym("id"), gensym("obj-1"));
    t_atom rect[4];
    for (int i = 0; i < 4; ++i)
        atom_setfloat(rect + i, i);
    dictionary_appendatoms(inner, gensym("patching_rect"), 4, rect);
    dictionary_appenddictionary(d_, gensym("box"), as_object(inner));
    dictionary_appendobject_flags(d_, gensym("data"), as_object(reinterpret_cast<void *>(uintptr_t{0x10})),
                                  CONTAINER_FLAG_DATA);
    dictionary_appendobject_flags(d_, gensym("block"), as_object(sysmem_newptr(8)), CONTAINER_FLAG_MEMORY);
    dictionary_appendobject_flags(d_, gensym("ref"), as_object(reinterpret_cast<void *>(uintptr_t{0x20})),
                                  CONTAINER_FLAG_REF);
    dictionary_appendlong(d_, gensym("n"), 3);

    prefetch_queue q{};
    prefetch_queue_object(&q, 0, d_);
    // Wrapper, box dictionary, their entries and the array: a bounded walk.
    int steps = drain(&q);
    EXPECT_GT(steps, 8);
    EXPECT_LT(steps, 30);
}

TEST_F(DictionaryPrefetchTest, step_drops_the_parts_of_items_whose_turn_came)
{
    dictionary_appendlong(d_, gensym("a"), 1);
    prefetch_queue q{};
    prefetch_queue_object(&q, 0, d_);
    prefetch_queue_object(&q, 1, d_);
    prefetch_queue_object(&q, 2, d_);
    prefetch_queue_step(&q, 2);
    ASSERT_GT(q.count, 0);
    for (int i = 0; i < q.count; ++i)
        EXPECT_EQ(q.parts[q.current][i].item, 2);
    prefetch_queue_step(&q, 3);
    EXPECT_EQ(q.count, 0);
}

// A lookup's walk reaches the value stored under the key and then ends, also
// for a table that grew meanwhile (a new slot array and slot lists), and
// takes a value for an object only in a table of objects.
TEST_F(DictionaryPrefetchTest, lookup_walk_ends_after_the_table_grows)
{
    struct {
        t_atom_long flags;
        void *value;
    } cases[] = {{CONTAINER_FLAG_REF, d_}, {CONTAINER_FLAG_DATA, reinterpret_cast<void *>(uintptr_t{0x10})}};
    t_symbol *keys[] = {gensym("obj-1"), gensym("obj-2"), gensym("obj-3"), gensym("obj-4")};
    for (const auto &c : cases) {
        t_hashtab *table = hashtab_new(3);
        hashtab_flags(table, c.flags);
        for (t_symbol *k : keys)
            hashtab_store(table, k, c.value);
        prefetch_queue q{};
        for (t_symbol *k : keys)
            prefetch_queue_lookup(&q, 0, table, k);
        prefetch_queue_lookup(&q, 0, table, gensym("absent"));
        prefetch_queue_step(&q, 0);
        hashtab_setslotcount(table, 101);
        EXPECT_LT(drain(&q), 12) << c.flags;
        object_free(table);
    }
}

// A parsed document keeps its strings as objects: a lookup by a string's
// text goes through the string, its text and the symbol table first, and
// then on as a lookup by the symbol; a string that is gone ends it.
TEST_F(DictionaryPrefetchTest, lookup_by_string_reaches_the_symbols_lookup)
{
    t_hashtab *table = hashtab_new(3);
    hashtab_flags(table, CONTAINER_FLAG_REF);
    hashtab_store(table, gensym("obj-1"), d_);
    auto steps = [table](auto &&start) {
        prefetch_queue q{};
        start(&q);
        return drain(&q);
    };
    t_string *name = string_new("obj-1");
    int by_symbol = steps([&](prefetch_queue *q) { prefetch_queue_lookup(q, 0, table, gensym("obj-1")); });
    int by_string = steps([&](prefetch_queue *q) { prefetch_queue_lookup_string(q, 0, table, name); });
    EXPECT_EQ(by_string, by_symbol + kPrefetchNameLevels);
    t_dictionary *other = dictionary_new();
    int by_other = steps([&](prefetch_queue *q) { prefetch_queue_lookup_string(q, 0, table, other); });
    EXPECT_EQ(by_other, 1);
    object_free(other);
    object_free(name);
    object_free(table);
}

// A lookup's value is handed to the queue's deeper walk, a level at a time,
// until the walk gives null.
std::vector<std::pair<const void *, int>> s_deeper_calls;
const void *s_deeper_next = nullptr;

TEST_F(DictionaryPrefetchTest, lookup_value_goes_on_to_the_deeper_walk)
{
    t_dictionary *next = dictionary_new();
    t_hashtab *table = hashtab_new(3);
    hashtab_flags(table, CONTAINER_FLAG_REF);
    hashtab_store(table, gensym("obj-1"), d_);
    s_deeper_calls.clear();
    s_deeper_next = next;
    prefetch_queue q{};
    // The value leads to `next`, which leads nowhere.
    q.deeper = [](const void *at, int level) -> const void * {
        s_deeper_calls.emplace_back(at, level);
        return level == 0 ? s_deeper_next : nullptr;
    };
    prefetch_queue_lookup(&q, 0, table, gensym("obj-1"));
    drain(&q);
    using call = std::pair<const void *, int>;
    EXPECT_EQ(s_deeper_calls, (std::vector<call>{{d_, 0}, {next, 1}}));
    object_free(table);
    object_free(next);
}

// Strings among a dictionary's values bring in their text and their names'
// chains, and then end.
TEST_F(DictionaryPrefetchTest, walk_follows_string_values_to_their_names)
{
    prefetch_queue q{};
    dictionary_appendlong(d_, gensym("n"), 1);
    prefetch_queue_object(&q, 0, d_);
    int plain = drain(&q);
    t_dictionary *named = dictionary_new();
    dictionary_appendlong(named, gensym("n"), 1);
    dictionary_appendobject(named, gensym("text"), as_object(string_new("obj-1")));
    prefetch_queue_object(&q, 0, named);
    EXPECT_GT(drain(&q), plain);
    object_free(named);
}

TEST_F(DictionaryPrefetchTest, peek_reads_values_as_stored)
{
    t_dictionary *inner = dictionary_new();
    dictionary_appenddictionary(d_, gensym("box"), as_object(inner));
    dictionary_appendobject_flags(d_, gensym("shared"), as_object(inner), CONTAINER_FLAG_REF);
    t_atom ends[2];
    atom_setsym(ends, gensym("obj-1"));
    atom_setlong(ends + 1, 2);
    dictionary_appendatoms(d_, gensym("source"), 2, ends);
    dictionary_appendsym(d_, gensym("one"), gensym("obj-2"));

    EXPECT_EQ(dictionary_peek_dictionary(d_, gensym("box")), inner);
    struct {
        const char *key;
        bool dictionary;
    } dictionaries[] = {{"shared", false}, {"source", false}, {"missing", false}};
    for (const auto &c : dictionaries)
        EXPECT_EQ(dictionary_peek_dictionary(d_, gensym(c.key)) != nullptr, c.dictionary) << c.key;
    t_atomarray *notdict = atomarray_new(0, nullptr);
    EXPECT_EQ(dictionary_peek_dictionary(notdict, gensym("box")), nullptr);
    object_free(notdict);

    const t_atom *av = nullptr;
    ASSERT_EQ(dictionary_peek_atoms(d_, gensym("source"), &av), 2);
    EXPECT_EQ(av[0].a_w.w_sym, gensym("obj-1"));
    EXPECT_EQ(av[1].a_w.w_long, 2);
    ASSERT_EQ(dictionary_peek_atoms(d_, gensym("one"), &av), 1);
    EXPECT_EQ(av->a_w.w_sym, gensym("obj-2"));
    EXPECT_EQ(dictionary_peek_atoms(d_, gensym("missing"), &av), 0);
}

// Objects among the atoms may be entered only when their holder owns them.
TEST_F(DictionaryPrefetchTest, peek_says_whether_the_objects_are_owned)
{
    t_atom one;
    atom_setobj(&one, as_object(string_new("obj-1")));
    t_atomarray *owning = atomarray_new(1, &one);
    atomarray_flags(owning, ATOMARRAY_FLAG_OWNED);
    atom_setobj(&one, as_object(reinterpret_cast<void *>(uintptr_t{0x30})));
    t_atomarray *plain = atomarray_new(1, &one);
    dictionary_appendobject(d_, gensym("owning"), as_object(owning));
    dictionary_appendobject(d_, gensym("plain"), as_object(plain));
    dictionary_appendobject(d_, gensym("string"), as_object(string_new("obj-2")));
    dictionary_appendobject_flags(d_, gensym("ref"), as_object(reinterpret_cast<void *>(uintptr_t{0x20})),
                                  CONTAINER_FLAG_REF);
    const struct {
        const char *key;
        bool owned;
    } rows[] = {{"owning", true}, {"plain", false}, {"string", true}, {"ref", false}};
    for (const auto &r : rows) {
        const t_atom *av = nullptr;
        bool owned = !r.owned;
        ASSERT_EQ(dictionary_peek_atoms(d_, gensym(r.key), &av, &owned), 1) << r.key;
        EXPECT_EQ(owned, r.owned) << r.key;
    }
}

}
