/*
 * Exercises the symbol-keyed hash table through its public calls and, where layout matters,
 * through its fields. Values are either numbers and symbols held as plain pointers, or item
 * objects whose free and poke methods append an id to g_freed and g_poked, so a test compares what
 * was released or messaged with a list of ids. Both lists are global, so the fixture empties them
 * before a test, and tests that loop over rows and check frees empty them again. Several tests
 * work out a key's slot for themselves as the symbol's address modulo the slot count, and so
 * depend on that placement rule.
 */
#include "core/containers/hashtab.h"

#include "core/object/messages/dispatch.h"
#include "core/object/interfaces/logging_support.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// Values: objects of a test class that record their frees and messages.
struct item {
    // The object header comes first, so the address object_alloc returns is also the address of
    // the item, and the casts between the two hold.
    t_object ob;
    // Not set by allocation: make_item fills it in, and item_free and item_poke record it.
    int id;
};

// Ids in the order the frees happened. Where items sit in different slots that order follows
// symbol addresses, so tests sort the list before comparing it.
std::vector<int> g_freed;
std::vector<int> g_poked;

void item_free(item *x)
{
    g_freed.push_back(x->id);
}

void *item_poke(item *x)
{
    g_poked.push_back(x->id);
    return nullptr;
}

t_class *item_class()
{
    // The static is filled on the first call only, so the class is registered once, and after
    // SetUp has called kernel_init, since nothing asks for it earlier.
    static t_class *c = [] {
        t_class *k = class_new("zovtest_htitem", nullptr, fn_cast<method>(item_free), sizeof(item), nullptr, 0);
        class_addmethod(k, fn_cast<method>(item_poke), "poke", ATOM_PRIVATE, 0);
        return k;
    }();
    return c;
}

// The caller owns the item until a table or an entry takes it over. An item stored under a
// referring or data flag stays the caller's to free.
item *make_item(int id)
{
    auto *x = static_cast<item *>(object_alloc(item_class()));
    x->id = id;
    return x;
}

// gensym returns the same symbol for the same name, so key(1) can be called again anywhere to name
// the entry stored under it, and symbols can be compared by address.
symbol *key(int i)
{
    return gensym(("key" + std::to_string(i)).c_str());
}

// Two distinct symbols that share a slot of a table of n slots.
std::pair<symbol *, symbol *> colliding_keys(long n)
{
    // n + 1 distinct symbols cannot all fall in different slots of n, so the endless loop returns
    // by i == n at the latest: for n = 3, by the fourth name.
    std::vector<symbol *> seen(n, nullptr);
    for (int i = 0;; ++i) {
        symbol *s = gensym(("collide" + std::to_string(i)).c_str());
        // The same rule the table places keys by. The address is taken as unsigned so that the
        // remainder cannot come out negative.
        uintptr_t slot = reinterpret_cast<uintptr_t>(s) % static_cast<uintptr_t>(n);
        if (seen[slot] && seen[slot] != s)
            return {seen[slot], s};
        seen[slot] = s;
    }
}

// The keys in the order hashtab_getkeys gives them.
std::vector<symbol *> table_keys(hashtab *t)
{
    long n = 0;
    // Null asks hashtab_getkeys to make the array, which this function then has to free. An empty
    // table gives n == 0 and a null pointer, so the copied range is empty.
    symbol **keys = nullptr;
    EXPECT_EQ(hashtab_getkeys(t, &n, &keys), ERR_NONE);
    std::vector<symbol *> out(keys, keys + n);
    sysmem_freeptr(keys);
    return out;
}

// Drops the order, which depends on symbol addresses and would vary from run to run. A key held by
// two entries counts once here, though hashtab_getsize counts both.
std::set<symbol *> key_set(hashtab *t)
{
    std::vector<symbol *> keys = table_keys(t);
    return std::set<symbol *>(keys.begin(), keys.end());
}

class HashtabTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zov_test::kernel_init();
        g_freed.clear();
        g_poked.clear();
    }
};

TEST_F(HashtabTest, classes_are_registered_uncleared_and_answer_their_methods)
{
    t_symbol *nobox = gensym("nobox");
    for (const char *name : {"hashtab", "hashtab_entry"}) {
        t_class *c = class_findbyname(nobox, gensym(name));
        ASSERT_NE(c, nullptr) << name;
        EXPECT_TRUE(c->c_flags & CLASS_FLAG_NOCLEAR) << name;
    }
    EXPECT_EQ(class_findbyname(nobox, gensym("hashtab")), hashtab_getclass());
    EXPECT_EQ(class_findbyname(nobox, gensym("hashtab_entry")), hashtab_entry_getclass());

    hashtab *t = hashtab_new(0);
    item *v = make_item(1);
    // Results of messages travel as pointers: a count of 1 comes back as the address 1, and the
    // success code of store and lookup as null.
    EXPECT_EQ(object_method_imp(t, gensym("class_hashtab"), 0, 0, 0, 0, 0, 0, 0, 0), reinterpret_cast<void *>(1));
    EXPECT_EQ(object_method_imp(t, gensym("store"), key(1), v, 0, 0, 0, 0, 0, 0), nullptr);
    void *out = nullptr;
    EXPECT_EQ(object_method_imp(t, gensym("lookup"), key(1), &out, 0, 0, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(out, v);
    EXPECT_EQ(object_method_imp(t, gensym("getsize"), 0, 0, 0, 0, 0, 0, 0, 0), reinterpret_cast<void *>(1));
    object_free(t);
    EXPECT_EQ(g_freed, std::vector<int>{1});
}

TEST_F(HashtabTest, slot_count_is_odd_and_59_by_default)
{
    // A request of zero or less gives 59, and an even one goes up to the next odd number: 100
    // becomes 101 and 2 becomes 3, while 59 and 3499 stay as asked.
    struct row {
        long asked;
        t_atom_long slots;
    } rows[] = {{0, 59}, {-3, 59}, {59, 59}, {100, 101}, {1, 1}, {2, 3}, {3499, 3499}};
    for (const row &r : rows) {
        hashtab *t = hashtab_new(r.asked);
        ASSERT_NE(t, nullptr) << r.asked;
        EXPECT_EQ(t->h_slotcount, r.slots) << r.asked;
        EXPECT_EQ(t->h_flags, 0);
        EXPECT_EQ(t->h_readonly, 0);
        EXPECT_EQ(t->h_obex, nullptr);
        for (t_atom_long i = 0; i < t->h_slotcount; ++i)
            ASSERT_EQ(t->h_slots[i], nullptr);
        object_free(t);
    }
}

TEST_F(HashtabTest, null_table_gives_each_function_its_failure_value)
{
    // Points at itself merely to start out non-null, so that a call clearing it can be told from
    // one leaving it alone.
    void *out = &out;
    t_atom_long n = 5;
    long count = 3;
    symbol **keys = nullptr;
    // Calls that report an error answer -1 here, while those that return a size, flags or a yes or
    // no answer 0, as for a table holding nothing. The list that tolinklist returns is folded into
    // whether it is non-null, so its 0 stands for a null list.
    struct row {
        const char *name;
        std::function<t_atom_long()> call;
        t_atom_long expected;
    } rows[] = {
        {"store", [&] { return hashtab_store(nullptr, key(1), &out); }, -1},
        {"storeflags", [&] { return hashtab_storeflags(nullptr, key(1), &out, 2); }, -1},
        {"store_safe", [&] { return hashtab_store_safe(nullptr, key(1), &out); }, -1},
        {"lookup", [&] { return hashtab_lookup(nullptr, key(1), &out); }, -1},
        {"lookuplong", [&] { return hashtab_lookuplong(nullptr, key(1), &n); }, -1},
        {"delete", [&] { return hashtab_delete(nullptr, key(1)); }, -1},
        {"chuckkey", [&] { return hashtab_chuckkey(nullptr, key(1)); }, -1},
        {"clear", [&] { return hashtab_clear(nullptr); }, -1},
        {"chuck", [&] { return hashtab_chuck(nullptr); }, -1},
        {"keyflags", [&] { return hashtab_keyflags(nullptr, key(1), 1); }, -1},
        {"getkeys", [&] { return hashtab_getkeys(nullptr, &count, &keys); }, -1},
        {"funall", [&] { return hashtab_funall(nullptr, nullptr, nullptr); }, -1},
        {"findfirst", [&] { return hashtab_findfirst(nullptr, &out, nullptr, nullptr); }, -1},
        {"setslotcount", [&] { return hashtab_setslotcount(nullptr, 7); }, -1},
        {"getsize", [&] { return hashtab_getsize(nullptr); }, 0},
        {"getflags", [&] { return hashtab_getflags(nullptr); }, 0},
        {"getkeyflags", [&] { return hashtab_getkeyflags(nullptr, key(1)); }, 0},
        {"hasentry", [&] { return t_atom_long(hashtab_hasentry(nullptr, key(1))); }, 0},
        {"tolinklist", [&] { return t_atom_long(hashtab_tolinklist(nullptr, nullptr) != nullptr); }, 0},
    };
    for (const row &r : rows)
        EXPECT_EQ(r.call(), r.expected) << r.name;
    EXPECT_EQ(out, nullptr) << "a lookup clears its out";
    EXPECT_EQ(n, 0) << "lookuplong always writes";
    // No results are compared from here on: the test passes if these calls return at all when
    // given null.
    hashtab_print(nullptr);
    hashtab_readonly(nullptr, 1);
    hashtab_flags(nullptr, 1);
    hashtab_entry_free(nullptr);
}

TEST_F(HashtabTest, lookups_answer_by_key_and_clear_their_outs)
{
    hashtab *t = hashtab_new(0);
    item *v = make_item(1);
    ASSERT_EQ(hashtab_store(t, key(1), v), ERR_NONE);
    ASSERT_EQ(hashtab_storelong(t, key(2), -42), ERR_NONE);
    ASSERT_EQ(hashtab_storesym(t, key(3), gensym("three")), ERR_NONE);
    // The same item now sits under two keys. This entry only refers to it, which leaves the
    // freeing to the entry of key(1); without the flag the item would be freed twice, and the last
    // check expects its id once.
    ASSERT_EQ(hashtab_storeflags(t, nullptr, v, CONTAINER_FLAG_REF), ERR_NONE);

    void *out = nullptr;
    EXPECT_EQ(hashtab_lookup(t, key(1), &out), ERR_NONE);
    EXPECT_EQ(out, v);
    t_atom_long n = 0;
    EXPECT_EQ(hashtab_lookuplong(t, key(2), &n), ERR_NONE);
    EXPECT_EQ(n, -42);
    symbol *s = nullptr;
    EXPECT_EQ(hashtab_lookupsym(t, key(3), &s), ERR_NONE);
    EXPECT_EQ(s, gensym("three"));
    EXPECT_EQ(hashtab_lookup(t, nullptr, &out), ERR_NONE) << "the null key";
    EXPECT_EQ(out, v);
    // The null key is address 0, and 0 modulo 59 is 0.
    ASSERT_NE(t->h_slots[0], nullptr) << "the null key lives in slot 0";

    void *value = nullptr;
    t_atom_long flags = -1;
    EXPECT_EQ(hashtab_lookupflags(t, key(2), &value, &flags), ERR_NONE);
    // storelong and storesym took no flags from the caller, yet their entries carry the data flag.
    // It keeps a number or a symbol held as a value from being freed as if it were an object.
    EXPECT_EQ(flags, CONTAINER_FLAG_DATA);
    EXPECT_EQ(hashtab_getkeyflags(t, key(3)), CONTAINER_FLAG_DATA);
    EXPECT_EQ(hashtab_getkeyflags(t, key(9)), 0);
    hashtab_entry *e = nullptr;
    EXPECT_EQ(hashtab_lookupentry(t, key(1), &e), ERR_NONE);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->he_key, key(1));
    EXPECT_EQ(e->he_value, v);
    EXPECT_EQ(e->he_table, t);
    EXPECT_EQ(hashtab_hasentry(t, key(1)), 1);
    EXPECT_EQ(hashtab_hasentry(t, key(9)), 0);
    EXPECT_EQ(hashtab_getsize(t), 4);

    // Missing keys and missing outs.
    out = &out;
    // The outs hold a leftover value before the failing calls, so the nulls and zeros checked
    // afterwards were written by the calls themselves.
    EXPECT_EQ(hashtab_lookup(t, key(9), &out), ERR_FAILED);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(hashtab_lookup(t, key(1), nullptr), ERR_FAILED);
    n = 7;
    EXPECT_EQ(hashtab_lookuplong(t, key(9), &n), ERR_FAILED);
    EXPECT_EQ(n, 0);
    value = &out;
    flags = 7;
    EXPECT_EQ(hashtab_lookupflags(t, key(9), &value, &flags), ERR_FAILED);
    EXPECT_EQ(value, nullptr);
    EXPECT_EQ(flags, 0);
    // key(2) is present, but a null flags out fails the call just as a missing key does. The same
    // goes for the null outs given to hashtab_lookup and hashtab_lookupentry.
    EXPECT_EQ(hashtab_lookupflags(t, key(2), &value, nullptr), ERR_FAILED);
    e = reinterpret_cast<hashtab_entry *>(&out);
    EXPECT_EQ(hashtab_lookupentry(t, key(9), &e), ERR_FAILED);
    EXPECT_EQ(e, nullptr);
    EXPECT_EQ(hashtab_lookupentry(t, key(1), nullptr), ERR_FAILED);
    EXPECT_EQ(hashtab_keyflags(t, key(9), 1), ERR_FAILED);
    object_free(t);
    EXPECT_EQ(g_freed, std::vector<int>{1});
}

// A second store under a key replaces the value; the old one goes by the
// table's and the old entry's flags.
TEST_F(HashtabTest, replacing_a_value_frees_the_old_one_by_the_flags)
{
    // Only object leaves a trace in g_freed. Memory and kept both leave it empty and differ in who
    // frees the value: the table for memory, the test itself for kept.
    enum class outcome { object, memory, kept };
    // The table's flags and the first entry's act together. A 1 (refers) or 2 (data) on either
    // side keeps the value, a 4 on either side frees it as memory, and in the last row the entry's
    // 1 wins over the table's 4.
    struct row {
        const char *name;
        t_atom_long table_flags;
        t_atom_long first_flags;
        bool memory_value;
        outcome expected;
    } rows[] = {
        {"owned object", 0, 0, false, outcome::object},
        {"table refers", 1, 0, false, outcome::kept},
        {"table holds data", 2, 0, false, outcome::kept},
        {"entry refers", 0, 1, false, outcome::kept},
        {"entry holds data", 0, 2, false, outcome::kept},
        {"table owns memory", 4, 0, true, outcome::memory},
        {"entry owns memory", 0, 4, true, outcome::memory},
        {"memory table, referring entry", 4, 1, true, outcome::kept},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        g_freed.clear();
        hashtab *t = hashtab_new(0);
        hashtab_flags(t, r.table_flags);
        void *old = r.memory_value ? sysmem_newptr(32) : static_cast<void *>(make_item(1));
        item *next = make_item(2);
        ASSERT_EQ(hashtab_storeflags(t, key(1), old, r.first_flags), ERR_NONE);
        // The new value goes in as a reference, so the table never frees it and the test can free
        // it at the end of the row. Stored as owned, it would be freed twice.
        ASSERT_EQ(hashtab_storeflags(t, key(1), next, CONTAINER_FLAG_REF), ERR_NONE);
        EXPECT_EQ(hashtab_getsize(t), 1);
        EXPECT_EQ(hashtab_getkeyflags(t, key(1)), CONTAINER_FLAG_REF) << "the new flags replace the old";
        // Checked while the table still exists, so a recorded id can only come from the
        // replacement and not from freeing the table.
        EXPECT_EQ(g_freed, r.expected == outcome::object ? std::vector<int>{1} : std::vector<int>{});
        // A kept value has left the table, and nothing else will free it, so the test does so by
        // its kind.
        if (r.expected == outcome::kept)
            r.memory_value ? sysmem_freeptr(old) : static_cast<void>(object_free(old));
        object_free(t);
        object_free(next);
    }
}

TEST_F(HashtabTest, storing_the_value_already_held_keeps_it_alive)
{
    hashtab *t = hashtab_new(0);
    item *v = make_item(1);
    hashtab_store(t, key(1), v);
    // Storing normally frees the value it replaces. Were that done when old and new are the same
    // pointer, the table would be left holding an item already freed.
    EXPECT_EQ(hashtab_store(t, key(1), v), ERR_NONE);
    EXPECT_TRUE(object_valid(v));
    EXPECT_TRUE(g_freed.empty());
    void *out = nullptr;
    hashtab_lookup(t, key(1), &out);
    EXPECT_EQ(out, v);
    object_free(t);
    EXPECT_EQ(g_freed, std::vector<int>{1}) << "freed once, with the table";
}

TEST_F(HashtabTest, removals_free_values_by_the_flags)
{
    enum class outcome { object, memory, kept };
    struct row {
        const char *name;
        t_atom_long table_flags;
        t_atom_long entry_flags;
        bool memory_value;
        std::function<void(hashtab *)> remove; // null: the table itself is freed
        outcome expected;
        // Negative when remove took the table with it, as hashtab_chuck does, so that the table is
        // not touched again. The rows without a remove never read it.
        t_atom_long size_after;
    };
    auto del = [](hashtab *t) { EXPECT_EQ(hashtab_delete(t, key(1)), ERR_NONE); };
    auto chuckkey = [](hashtab *t) { EXPECT_EQ(hashtab_chuckkey(t, key(1)), ERR_NONE); };
    // hashtab_clear answers ERR_FAILED even though the table ends up empty, so the size and
    // hasentry checks further down show what it did, not its result.
    auto clear = [](hashtab *t) { EXPECT_EQ(hashtab_clear(t), ERR_FAILED); };
    // The item goes in as owned and only then has its flags changed. The clear must go by the
    // flags at the time of removal, so the value is kept.
    auto keyflags_clear = [](hashtab *t) {
        EXPECT_EQ(hashtab_keyflags(t, key(1), CONTAINER_FLAG_REF), ERR_NONE);
        EXPECT_EQ(hashtab_getkeyflags(t, key(1)), CONTAINER_FLAG_REF);
        hashtab_clear(t);
    };
    // delete and clear free a value by its flags, while chuckkey and chuck leave even an owned one
    // alive: with flags 0 and 0 the same item is freed by delete and handed back to the test by
    // chuckkey.
    const row rows[] = {
        {"delete owned", 0, 0, false, del, outcome::object, 0},
        {"delete referred by the entry", 0, 1, false, del, outcome::kept, 0},
        {"delete data of the table", 2, 0, false, del, outcome::kept, 0},
        {"delete memory of the entry", 0, 4, true, del, outcome::memory, 0},
        {"chuckkey owned", 0, 0, false, chuckkey, outcome::kept, 0},
        {"clear owned", 0, 0, false, clear, outcome::object, 0},
        {"clear memory", 4, 0, true, clear, outcome::memory, 0},
        {"clear after keyflags 1", 0, 0, false, keyflags_clear, outcome::kept, 0},
        {"free owned", 0, 0, false, nullptr, outcome::object, 0},
        {"free referred", 1, 0, false, nullptr, outcome::kept, 0},
        {"free memory table, referring entry", 4, 1, true, nullptr, outcome::kept, 0},
        {"free memory", 4, 0, true, nullptr, outcome::memory, 0},
        {"chuck owned", 0, 0, false, [](hashtab *t) { EXPECT_EQ(hashtab_chuck(t), ERR_FAILED); }, outcome::kept, -1},
    };
    // A read-only table's slot lists have no lock: removals take their own
    // way there.
    for (long readonly : {0L, 1L})
    for (const row &r : rows) {
        SCOPED_TRACE(std::string(r.name) + (readonly ? ", read-only" : ""));
        g_freed.clear();
        hashtab *t = hashtab_new(0);
        hashtab_flags(t, r.table_flags);
        // Set before the store, so the slot list that the store makes is read-only from its start.
        hashtab_readonly(t, readonly);
        void *v = r.memory_value ? sysmem_newptr(32) : static_cast<void *>(make_item(1));
        ASSERT_EQ(hashtab_storeflags(t, key(1), v, r.entry_flags), ERR_NONE);
        if (r.remove) {
            r.remove(t);
            if (r.size_after >= 0) {
                EXPECT_EQ(hashtab_getsize(t), r.size_after);
                EXPECT_EQ(hashtab_hasentry(t, key(1)), 0);
                EXPECT_EQ(hashtab_delete(t, key(1)), ERR_FAILED) << "already gone";
                object_free(t);
            }
        } else {
            object_free(t);
        }
        // By now the table is gone in every row, so kept means that the value outlived both the
        // removal and the end of the table.
        EXPECT_EQ(g_freed, r.expected == outcome::object ? std::vector<int>{1} : std::vector<int>{});
        if (r.expected == outcome::kept) {
            if (r.memory_value)
                sysmem_freeptr(v);
            else
                object_free(v);
        }
    }
}

TEST_F(HashtabTest, store_flags_append_or_refuse_an_existing_key)
{
    hashtab *t = hashtab_new(0);
    // The values below are small numbers dressed up as pointers. The data flag on the whole table
    // covers entries stored with flags of 0, which would otherwise be freed as objects.
    hashtab_flags(t, CONTAINER_FLAG_DATA);
    auto value = [](intptr_t n) { return reinterpret_cast<void *>(n); };

    // Appending twice: two entries, lookups find the first.
    EXPECT_EQ(hashtab_storeflags(t, key(1), value(10), HASHTAB_STORE_APPEND), ERR_NONE);
    EXPECT_EQ(hashtab_storeflags(t, key(1), value(11), HASHTAB_STORE_APPEND), ERR_NONE);
    EXPECT_EQ(hashtab_getsize(t), 2);
    void *out = nullptr;
    hashtab_lookup(t, key(1), &out);
    EXPECT_EQ(out, value(10));
    EXPECT_EQ(hashtab_getkeyflags(t, key(1)), 0) << "store bits are never kept";

    logging_shutdown(); // the kernel's own log gives way to one the test reads
    zov_test::log_session log;
    EXPECT_EQ(hashtab_storeflags(t, key(2), value(20), HASHTAB_STORE_NOREPLACE), ERR_NONE) << "a new key stores";
    // The extra 2 shows whether a refused store touches the entry: had the flags been written
    // before the refusal, getkeyflags would read 2 below instead of 0.
    EXPECT_EQ(hashtab_storeflags(t, key(2), value(21), HASHTAB_STORE_NOREPLACE | 2), ERR_FAILED);
    hashtab_lookup(t, key(2), &out);
    EXPECT_EQ(out, value(20)) << "the old value remains";
    EXPECT_EQ(hashtab_getkeyflags(t, key(2)), 0);
    // The whole log is compared, so this also shows that the first store of key(2) logged nothing.
    // The text has to match letter for letter, spelling included.
    EXPECT_EQ(log.finish(), (std::vector<zov_test::log_line>{{"info", "hashtab_storeflags: collison (key2)"}}));

    // store_safe replaces the value only; the entry keeps its flags.
    hashtab_storeflags(t, key(3), value(30), CONTAINER_FLAG_REF);
    EXPECT_EQ(hashtab_store_safe(t, key(3), value(31)), ERR_NONE);
    EXPECT_EQ(hashtab_store_safe(t, key(4), value(40)), ERR_NONE);
    hashtab_lookup(t, key(3), &out);
    EXPECT_EQ(out, value(31));
    EXPECT_EQ(hashtab_getkeyflags(t, key(3)), CONTAINER_FLAG_REF);
    EXPECT_EQ(hashtab_getkeyflags(t, key(4)), 0);
    // Two entries under key(1) and one each under key(2), key(3) and key(4).
    EXPECT_EQ(hashtab_getsize(t), 5);

    // copyentry stores key, value and flags into another table.
    hashtab *other = hashtab_new(3);
    hashtab_entry *e = nullptr;
    hashtab_lookupentry(t, key(3), &e);
    // The other table has no flags of its own, so the copied reference flag alone keeps
    // object_free(other) from treating the address 31 as an object to free.
    EXPECT_EQ(hashtab_copyentry(e, other), ERR_NONE);
    void *copied = nullptr;
    t_atom_long flags = 0;
    EXPECT_EQ(hashtab_lookupflags(other, key(3), &copied, &flags), ERR_NONE);
    EXPECT_EQ(copied, value(31));
    EXPECT_EQ(flags, CONTAINER_FLAG_REF);
    object_free(other);
    object_free(t);
}

// Keys sharing a slot: found, removed and listed one by one.
TEST_F(HashtabTest, keys_sharing_a_slot_stay_apart)
{
    // Symbol addresses differ between runs, so the pairs that share a slot are searched for rather
    // than written down. A pair found for 59 slots need not collide among 3, hence one search for
    // each size.
    auto [a59, b59] = colliding_keys(59);
    auto [a3, b3] = colliding_keys(3);
    struct row {
        const char *name;
        long slots;
        std::vector<symbol *> keys;
    } rows[] = {
        {"one slot holds everything", 1, {key(1), key(2), nullptr, key(3)}},
        {"two keys in one of 59 slots", 59, {a59, b59, key(7)}},
        {"two keys in one of 3 slots", 3, {a3, b3}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        g_freed.clear();
        hashtab *t = hashtab_new(r.slots);
        std::vector<item *> values;
        for (size_t i = 0; i < r.keys.size(); ++i) {
            // The id is the key's index in the row, so deleting keys[0] has to record 0.
            values.push_back(make_item(static_cast<int>(i)));
            ASSERT_EQ(hashtab_store(t, r.keys[i], values.back()), ERR_NONE);
        }
        EXPECT_EQ(hashtab_getsize(t), static_cast<t_atom_long>(r.keys.size()));
        for (size_t i = 0; i < r.keys.size(); ++i) {
            void *out = nullptr;
            EXPECT_EQ(hashtab_lookup(t, r.keys[i], &out), ERR_NONE) << i;
            EXPECT_EQ(out, values[i]) << i;
        }
        EXPECT_EQ(key_set(t), std::set<symbol *>(r.keys.begin(), r.keys.end()));

        // The first of the shared slot goes; the others stay.
        EXPECT_EQ(hashtab_delete(t, r.keys[0]), ERR_NONE);
        EXPECT_EQ(g_freed, std::vector<int>{0});
        EXPECT_EQ(hashtab_hasentry(t, r.keys[0]), 0);
        for (size_t i = 1; i < r.keys.size(); ++i)
            EXPECT_EQ(hashtab_hasentry(t, r.keys[i]), 1) << i;
        EXPECT_EQ(hashtab_getsize(t), static_cast<t_atom_long>(r.keys.size() - 1));
        object_free(t);
        // The deleted item was recorded earlier, so the list now holds one id for each key: 4, 3
        // and 2 in the three rows.
        EXPECT_EQ(g_freed.size(), r.keys.size());
    }

    // Within one slot entries keep the order they were stored in.
    hashtab *t = hashtab_new(1);
    for (int i : {5, 3, 9})
        hashtab_storelong(t, key(i), i);
    long n = 0;
    symbol **keys = nullptr;
    hashtab_getkeys(t, &n, &keys);
    EXPECT_EQ(std::vector<symbol *>(keys, keys + n), (std::vector<symbol *>{key(5), key(3), key(9)}));
    sysmem_freeptr(keys);
    object_free(t);
}

TEST_F(HashtabTest, getkeys_fills_a_given_array_or_makes_one)
{
    hashtab *t = hashtab_new(0);
    for (int i = 0; i < 3; ++i)
        hashtab_storelong(t, key(i), i);
    std::set<symbol *> all{key(0), key(1), key(2)};

    long n = 0;
    symbol **keys = nullptr;
    EXPECT_EQ(hashtab_getkeys(t, &n, &keys), ERR_NONE);
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(std::set<symbol *>(keys, keys + n), all);
    // The array is made to fit: three pointers for three keys.
    EXPECT_EQ(sysmem_ptrsize(keys), static_cast<t_ptr_size>(3 * sizeof(symbol *)));
    sysmem_freeptr(keys);

    symbol *mine[4] = {};
    keys = mine;
    // Goes in as the room in the caller's array and comes out as the number of keys written. Two
    // of the three keys fit and mine[2] stays null; which two they are depends on the symbols'
    // addresses, so only membership is checked.
    n = 2;
    EXPECT_EQ(hashtab_getkeys(t, &n, &keys), ERR_NONE);
    EXPECT_EQ(keys, mine) << "the caller's array is used";
    EXPECT_EQ(n, 2);
    EXPECT_TRUE(all.count(mine[0]) && all.count(mine[1]) && mine[0] != mine[1]);
    EXPECT_EQ(mine[2], nullptr);

    hashtab *empty = hashtab_new(0);
    n = 4;
    // An empty table sets this to null even though it came in aimed at the caller's own array. A
    // caller must go by n afterwards and not expect the pointer to be unchanged.
    keys = mine;
    EXPECT_EQ(hashtab_getkeys(empty, &n, &keys), ERR_NONE);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(keys, nullptr);
    EXPECT_EQ(hashtab_getkeys(t, nullptr, &keys), ERR_FAILED);
    object_free(empty);
    object_free(t);
}

TEST_F(HashtabTest, tolinklist_gathers_values_or_entries)
{
    hashtab *t = hashtab_new(0);
    hashtab_flags(t, CONTAINER_FLAG_DATA);
    for (int i = 1; i <= 3; ++i)
        hashtab_storelong(t, key(i), i);

    linklist *values = hashtab_tolinklist(t, nullptr);
    ASSERT_NE(values, nullptr);
    std::set<intptr_t> got;
    for (t_atom_long i = 0; i < linklist_getsize(values); ++i)
        got.insert(reinterpret_cast<intptr_t>(linklist_getindex(values, i)));
    EXPECT_EQ(got, (std::set<intptr_t>{1, 2, 3}));
    EXPECT_EQ(linklist_getsize(values), 3);

    linklist *entries = linklist_new();
    // A null item stands in the list beforehand, so three appended entries make four and the loop
    // below starts at index 1. A call that replaced the contents would leave three.
    linklist_append(entries, nullptr);
    EXPECT_EQ(hashtab_entriestolinklist(t, entries), entries) << "appends to the given list";
    EXPECT_EQ(linklist_getsize(entries), 4);
    std::set<symbol *> keys;
    for (t_atom_long i = 1; i < 4; ++i) {
        auto *e = static_cast<hashtab_entry *>(linklist_getindex(entries, i));
        EXPECT_EQ(object_classname(e), gensym("hashtab_entry"));
        keys.insert(e->he_key);
    }
    EXPECT_EQ(keys, (std::set<symbol *>{key(1), key(2), key(3)}));

    hashtab *empty = hashtab_new(0);
    // With nothing to gather no list is made, so a null argument comes back as null and callers
    // must check for it. A list passed in is still returned.
    EXPECT_EQ(hashtab_tolinklist(empty, nullptr), nullptr);
    EXPECT_EQ(hashtab_entriestolinklist(empty, values), values);
    // Chucked and not freed, because the lists own nothing: one holds plain numbers and the other
    // holds entries that still belong to t, which is freed below.
    linklist_chuck(values);
    linklist_chuck(entries);
    object_free(empty);
    object_free(t);
}

// The sort asks whether a may stand before b, not for a three-way result as strcmp gives: "key1"
// against "key2" answers 1, and the reverse answers 0.
long cmp_key_names(hashtab_entry *a, hashtab_entry *b)
{
    return std::strcmp(a->he_key->s_name, b->he_key->s_name) <= 0;
}

// Returns non-null at key(3), which ends hashtab_funall_sorted_break but is ignored by
// hashtab_funall and hashtab_funall_sorted. It reads the key's name, so it cannot be used on a
// table that holds the null key.
void *record_key(hashtab_entry *e, std::vector<std::string> *seen)
{
    seen->push_back(e->he_key->s_name);
    return e->he_key == key(3) ? e : nullptr;
}

// Used by hashtab_findfirst, which hands it the stored value and not the entry; nonzero means
// found. It compares addresses only, so values that are not objects are fine.
long value_is(void *v, void *want)
{
    return v == want;
}

TEST_F(HashtabTest, walks_reach_every_entry)
{
    hashtab *t = hashtab_new(7);
    std::vector<item *> values;
    for (int i = 1; i <= 4; ++i) {
        values.push_back(make_item(i));
        hashtab_store(t, key(i), values.back());
    }
    // A value that is not an object: the walks over entries must visit it, while messages and
    // hashtab_objfunall must pass it by.
    hashtab_storesym(t, gensym("a symbol"), gensym("plain"));

    std::vector<std::string> seen;
    EXPECT_EQ(hashtab_funall_sorted(t, fn_cast<method>(record_key), &seen, fn_cast<method>(cmp_key_names)), ERR_NONE);
    EXPECT_EQ(seen, (std::vector<std::string>{"a symbol", "key1", "key2", "key3", "key4"}));
    seen.clear();
    hashtab_funall_sorted_break(t, fn_cast<method>(record_key), &seen, fn_cast<method>(cmp_key_names));
    // The entry whose callback returns non-null has been visited already, so key3 is in the list
    // and only key4 is missing.
    EXPECT_EQ(seen, (std::vector<std::string>{"a symbol", "key1", "key2", "key3"}));
    seen.clear();
    EXPECT_EQ(hashtab_funall(t, fn_cast<method>(record_key), &seen), ERR_NONE);
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"a symbol", "key1", "key2", "key3", "key4"}));

    // Messages and object functions reach object values only.
    EXPECT_EQ(hashtab_methodall(t, gensym("poke"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              ERR_NONE);
    std::sort(g_poked.begin(), g_poked.end());
    EXPECT_EQ(g_poked, (std::vector<int>{1, 2, 3, 4}));
    g_poked.clear();
    // Item 2 is now marked as data and item 3 as memory though both are still objects, which shows
    // that the flags, and not what the value is, decide who gets the message.
    hashtab_keyflags(t, key(2), CONTAINER_FLAG_DATA);
    hashtab_keyflags(t, key(3), CONTAINER_FLAG_MEMORY);
    hashtab_methodall_imp(t, gensym("poke"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    std::sort(g_poked.begin(), g_poked.end());
    EXPECT_EQ(g_poked, (std::vector<int>{1, 4})) << "no messages to data or memory";
    g_poked.clear();
    hashtab_flags(t, CONTAINER_FLAG_DATA);
    hashtab_methodall_imp(t, gensym("poke"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(g_poked.empty());
    // The flags go back to 0 for what follows: hashtab_objfunall is expected to reach all four
    // items, and freeing the table must free them as objects for the final count of 4.
    hashtab_flags(t, 0);
    hashtab_keyflags(t, key(2), 0);
    hashtab_keyflags(t, key(3), 0);

    std::vector<int> objects;
    using obj_fn = void *(*)(void *, void *);
    // A lambda without captures converts to a plain function pointer, which is what the walk can
    // call. Its state therefore travels through arg.
    obj_fn collect = [](void *v, void *arg) -> void * {
        static_cast<std::vector<int> *>(arg)->push_back(static_cast<item *>(v)->id);
        return nullptr;
    };
    EXPECT_EQ(hashtab_objfunall(t, fn_cast<method>(collect), &objects), ERR_NONE);
    std::sort(objects.begin(), objects.end());
    EXPECT_EQ(objects, (std::vector<int>{1, 2, 3, 4}));

    void *found = nullptr;
    EXPECT_EQ(hashtab_findfirst(t, &found, fn_cast<method>(value_is), values[2]), ERR_NONE);
    EXPECT_EQ(found, values[2]);
    found = &found;
    // The address of found is no value in the table, so the search runs to the end and fails.
    // found was non-null just before, so the null after it was written by the call.
    EXPECT_EQ(hashtab_findfirst(t, &found, fn_cast<method>(value_is), &found), ERR_FAILED);
    EXPECT_EQ(found, nullptr);
    object_free(t);
    EXPECT_EQ(g_freed.size(), 4u);
}

// The walk of tables that no longer change visits what funall visits, in
// its order, whether the slot lists are read in place or locked.
TEST_F(HashtabTest, a_frozen_walk_visits_every_entry_as_funall_does)
{
    // Two keys sure to share a slot, so at least one list holds several entries and the order
    // inside a list is compared along with the order of the slots.
    const auto [a, b] = colliding_keys(7);
    for (bool readonly : {true, false}) {
        hashtab *t = hashtab_new(7);
        for (int i = 1; i <= 9; ++i)
            hashtab_store(t, key(i), make_item(i));
        hashtab_storesym(t, a, gensym("plain"));
        hashtab_storesym(t, b, gensym("plain too"));
        hashtab_delete(t, key(4));
        hashtab_readonly(t, readonly ? 1 : 0);
        std::vector<std::string> walked, frozen;
        hashtab_funall(t, fn_cast<method>(record_key), &walked);
        hashtab_funall_frozen(t, fn_cast<method>(record_key), &frozen);
        // Compared unsorted on purpose, since the order is part of what has to match.
        EXPECT_EQ(frozen, walked) << (readonly ? "read-only" : "locked");
        // Nine items and two symbols make eleven, less the deleted key(4).
        EXPECT_EQ(frozen.size(), 10u);
        hashtab_readonly(t, 0);
        object_free(t);
    }
}

// Walk callbacks run unlocked and may change the table they walk.
TEST_F(HashtabTest, walk_callbacks_may_change_the_table)
{
    struct row {
        const char *name;
        std::function<void(hashtab *, hashtab_entry *)> change;
        // Starting from eight entries: deleting keys 0, 2, 4 and 6 leaves 4, deleting at every
        // visit leaves 0, and storing four new keys once gives 12.
        t_atom_long size_after;
    } rows[] = {
        {"delete every other key", [](hashtab *t, hashtab_entry *) {
             for (int i = 0; i < 8; i += 2)
                 hashtab_delete(t, key(i));
         }, 4},
        {"delete the visited key", [](hashtab *t, hashtab_entry *e) { hashtab_delete(t, e->he_key); }, 0},
        {"store more keys", [](hashtab *t, hashtab_entry *) {
             for (int i = 100; i < 104; ++i)
                 hashtab_store(t, key(i), make_item(i));
         }, 12},
        {"clear", [](hashtab *t, hashtab_entry *) { hashtab_clear(t); }, 0},
    };
    for (long readonly : {0L, 1L})
    for (const row &r : rows) {
        SCOPED_TRACE(std::string(r.name) + (readonly ? ", read-only" : ""));
        g_freed.clear();
        hashtab *t = hashtab_new(1); // one slot list: the walk and the change meet
        hashtab_readonly(t, readonly);
        for (int i = 0; i < 8; ++i)
            hashtab_store(t, key(i), make_item(i));
        struct ctx {
            hashtab *t;
            const row *r;
            bool done;
        } c{t, &r, false};
        using entry_fn = void *(*)(void *, void *);
        entry_fn visit = [](void *p, void *arg) -> void * {
            auto *c = static_cast<ctx *>(arg);
            auto *e = static_cast<hashtab_entry *>(p);
            // Deleting the visited key has to run at each visit to empty the table. The other
            // changes run at the first visit only.
            if (std::string(c->r->name) == "delete the visited key" || !c->done) {
                c->done = true;
                // The entry may be freed by this call, since deleting and clearing can remove the
                // very one being visited. Nothing may read e after it.
                c->r->change(c->t, e);
            }
            return nullptr;
        };
        hashtab_funall(t, fn_cast<method>(visit), &c);
        EXPECT_EQ(hashtab_getsize(t), r.size_after);
        // Counts the keys a fresh listing can reach, so a size that no longer agreed with the
        // lists would show here.
        EXPECT_EQ(static_cast<t_atom_long>(key_set(t).size()), r.size_after);
        object_free(t);
    }
}

// Freeing, clearing and rebuilding visit every slot that holds a list,
// whatever the table's size and however its lists came and went.
TEST_F(HashtabTest, every_owned_value_is_freed_once_after_clears_and_rebuilds)
{
    for (long slots : {1L, 59L, 63L, 65L, 101L}) {
        hashtab *t = hashtab_new(slots);
        // Runs on across the fills, so no key comes twice. No store replaces a value, and an id
        // can reach g_freed only through the clear or the end of the table.
        int next = 0;
        std::vector<int> expected;
        auto fill = [&](int n) {
            for (int i = 0; i < n; ++i, ++next) {
                hashtab_store(t, key(next), make_item(next));
                expected.push_back(next);
            }
        };
        fill(30);
        g_freed.clear();
        hashtab_clear(t);
        EXPECT_EQ(g_freed.size(), 30u) << slots;
        // The first 30 items are gone with the clear, so the ids expected from here on start at
        // 30.
        expected.clear();
        g_freed.clear();
        fill(40);
        // Tables of 1, 59 and 63 slots go to 101, and those of 65 and 101 go to 59. The second
        // call returns them to the size they began with, so both growing and shrinking are covered
        // with stores in between.
        EXPECT_EQ(hashtab_setslotcount(t, slots <= 63 ? 101 : 59), ERR_NONE) << slots;
        fill(10);
        EXPECT_EQ(hashtab_setslotcount(t, slots), ERR_NONE) << slots;
        fill(5);
        // 40, 10 and 5 items stored since the clear.
        EXPECT_EQ(hashtab_getsize(t), 55) << slots;
        EXPECT_TRUE(g_freed.empty()) << slots;
        object_free(t);
        std::sort(g_freed.begin(), g_freed.end());
        // expected is ascending already, so after the sort an item freed twice, or never, makes
        // the lists differ.
        EXPECT_EQ(g_freed, expected) << slots;
    }
}

// A table its holder locks moves its list elements; any other moves its
// entries through a walk of each slot list.
TEST_F(HashtabTest, setslotcount_keeps_every_entry_and_owns_them)
{
    for (bool guarded : {false, true}) {
        SCOPED_TRACE(guarded ? "guarded" : "plain");
        g_freed.clear();
        hashtab *t = guarded ? hashtab_new_guarded(0) : hashtab_new(0);
        std::vector<item *> values;
        for (int i = 0; i < 40; ++i) {
            values.push_back(make_item(i));
            hashtab_store(t, key(i), values.back());
        }
        // Two entries under one key. A rebuild that stored its entries afresh without appending
        // would replace the first with the second and free item 50.
        hashtab_storeflags(t, key(50), make_item(50), HASHTAB_STORE_APPEND);
        hashtab_storeflags(t, key(50), make_item(51), HASHTAB_STORE_APPEND);
        hashtab_keyflags(t, key(7), CONTAINER_FLAG_REF);

        EXPECT_EQ(hashtab_setslotcount(t, 10), ERR_NONE);
        // The new count is made odd here just as in hashtab_new: 10 becomes 11.
        EXPECT_EQ(t->h_slotcount, 11);
        EXPECT_TRUE(g_freed.empty()) << "values are neither freed nor copied";
        EXPECT_EQ(hashtab_getsize(t), 42);
        for (int i = 0; i < 40; ++i) {
            hashtab_entry *e = nullptr;
            ASSERT_EQ(hashtab_lookupentry(t, key(i), &e), ERR_NONE) << i;
            EXPECT_EQ(e->he_value, values[i]);
            EXPECT_EQ(e->he_table, t) << "entries belong to the rebuilt table";
        }
        EXPECT_EQ(hashtab_getkeyflags(t, key(7)), CONTAINER_FLAG_REF);
        void *out = nullptr;
        hashtab_lookup(t, key(50), &out);
        // The older of the two entries is still found first, so the rebuild kept their order. The
        // delete below removes only that one.
        EXPECT_EQ(static_cast<item *>(out)->id, 50);
        EXPECT_EQ(hashtab_delete(t, key(50)), ERR_NONE);
        hashtab_lookup(t, key(50), &out);
        EXPECT_EQ(static_cast<item *>(out)->id, 51) << "the second entry of the key survived";

        // Forgets item 50, freed by the delete above. The list then holds only what freeing the
        // table releases: 0 to 39 without 7, and 51.
        g_freed.clear();
        object_free(t);
        std::sort(g_freed.begin(), g_freed.end());
        std::vector<int> expected;
        for (int i = 0; i < 40; ++i)
            if (i != 7)
                expected.push_back(i);
        expected.push_back(51);
        EXPECT_EQ(g_freed, expected) << "each owned value freed once, the referred one kept";
        object_free(values[7]);
    }
}

// The old slot lists are freed by a new slot count: one that a walk is
// visiting must outlive the walk, so the count waits until it ends.
TEST_F(HashtabTest, setslotcount_waits_for_a_walk_of_a_slot_list)
{
    hashtab *t = hashtab_new(0);
    for (int i = 0; i < 10; ++i)
        hashtab_storelong(t, key(i), i);
    struct walk_rec {
        hashtab *t;
        std::vector<t_zov_err> answers;
    } rec{t, {}};
    auto cb = [](void *, void *arg) -> void * {
        auto *r = static_cast<walk_rec *>(arg);
        r->answers.push_back(hashtab_setslotcount(r->t, 101));
        return nullptr;
    };
    // The unary plus turns the lambda into a function pointer, since reinterpret_cast cannot start
    // from the lambda object itself.
    hashtab_funall(t, reinterpret_cast<method>(+cb), &rec);
    // The call does not block inside the walk: it fails at once for each of the ten entries and
    // leaves 59 slots. The caller has to try again, and the same call succeeds once hashtab_funall
    // has returned.
    EXPECT_EQ(rec.answers, std::vector<t_zov_err>(10, ERR_FAILED));
    EXPECT_EQ(t->h_slotcount, 59);
    EXPECT_EQ(hashtab_setslotcount(t, 101), ERR_NONE);
    EXPECT_EQ(t->h_slotcount, 101);
    EXPECT_EQ(hashtab_getsize(t), 10);
    object_free(t);
}

// A walk reaches the slots in order and sees a list made meanwhile in a
// later slot, never one made in a slot it has passed.
TEST_F(HashtabTest, funall_visits_lists_made_meanwhile_in_later_slots)
{
    hashtab *t = hashtab_new(0);
    // The only entry when the walk starts, so the first visit is certain to be in the slot of
    // key(0).
    hashtab_storelong(t, key(0), 0);
    auto slot_of = [t](symbol *k) { return reinterpret_cast<uintptr_t>(k) % static_cast<uintptr_t>(t->h_slotcount); };
    struct walk_rec {
        hashtab *t;
        std::vector<t_atom_long> seen;
    } rec{t, {}};
    auto cb = [](void *v, void *arg) -> void * {
        auto *r = static_cast<walk_rec *>(arg);
        auto *e = static_cast<hashtab_entry *>(v);
        r->seen.push_back(reinterpret_cast<t_atom_long>(e->he_value));
        // Stores at the first visit only; the later visits just record what the walk comes to.
        if (r->seen.size() == 1)
            for (int i = 1; i <= 200; ++i)
                hashtab_storelong(r->t, key(i), i);
        return nullptr;
    };
    hashtab_funall(t, reinterpret_cast<method>(+cb), &rec);
    // The comparison below is strict. Keys that fall in the slot of key(0) itself join the list
    // being visited at that moment, and the walk does not visit those either.
    std::vector<t_atom_long> expected{0};
    for (int i = 1; i <= 200; ++i)
        if (slot_of(key(i)) > slot_of(key(0)))
            expected.push_back(i);
    std::sort(rec.seen.begin(), rec.seen.end());
    EXPECT_EQ(rec.seen, expected);
    object_free(t);
}

TEST_F(HashtabTest, readonly_reaches_existing_and_later_slot_lists)
{
    hashtab *t = hashtab_new(0);
    hashtab_storelong(t, nullptr, 1); // slot 0
    hashtab_readonly(t, 1);
    linklist *first = t->h_slots[0];
    EXPECT_EQ(first->l_readonly, 1);
    symbol *k = nullptr;
    // Looks for a key outside slot 0, whose list exists already. Storing it has to make a new list
    // after the table became read-only, which is the second case under test.
    for (int i = 0; !k; ++i)
        if (reinterpret_cast<uintptr_t>(key(i)) % 59 != 0)
            k = key(i);
    hashtab_storelong(t, k, 2);
    linklist *later = t->h_slots[reinterpret_cast<uintptr_t>(k) % 59];
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->l_readonly, 1);
    EXPECT_EQ(later->l_lock, nullptr) << "a read-only slot list never locks";
    hashtab_readonly(t, 0);
    EXPECT_EQ(later->l_readonly, 0);
    EXPECT_NE(later->l_lock, nullptr);
    object_free(t);
}

TEST_F(HashtabTest, lookups_from_several_threads_all_succeed)
{
    hashtab *t = hashtab_new(0);
    constexpr int kKeys = 200;
    for (int i = 0; i < kKeys; ++i)
        hashtab_storelong(t, key(i), i);
    std::vector<std::thread> threads;
    // One counter for each thread, written by that thread alone, so no lock is needed. The
    // counters are compared only after the joins.
    std::vector<int> misses(4, 0);
    for (int th = 0; th < 4; ++th)
        threads.emplace_back([t, &misses, th] {
            for (int round = 0; round < 20; ++round)
                for (int i = 0; i < kKeys; ++i) {
                    t_atom_long v = -1;
                    // Checks the value as well as the result: v starts at -1, which is no stored
                    // number, so a lookup that succeeded without writing would count as a miss.
                    if (hashtab_lookuplong(t, key(i), &v) != ERR_NONE || v != i)
                        ++misses[th];
                }
        });
    for (auto &th : threads)
        th.join();
    EXPECT_EQ(misses, std::vector<int>(4, 0));
    object_free(t);
}

// An empty table keeps no slot array of its own: every small one starts
// on one shared array of empty slots, and the first store gives the table
// its own, the others left as they were.
TEST_F(HashtabTest, empty_tables_share_their_slots_until_a_first_store)
{
    // An unguarded table shares as long as its slots fit in the shared array: 4031 still do and
    // 4033 do not. A guarded table has its own slots from the start, whatever its size.
    struct row {
        const char *name;
        long slots;
        bool guarded;
        bool shares;
    } rows[] = {
        {"default", 0, false, true},   {"guarded, made with its slots", 0, true, false},  {"one slot", 1, false, true},
        {"largest shared", 4031, false, true}, {"past the shared array", 4033, false, false},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        hashtab *a = r.guarded ? hashtab_new_guarded(r.slots) : hashtab_new(r.slots);
        hashtab *b = r.guarded ? hashtab_new_guarded(r.slots) : hashtab_new(r.slots);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(a->h_slots == b->h_slots, r.shares);
        linklist **before = b->h_slots;
        ASSERT_EQ(hashtab_storelong(a, key(1), 11), ERR_NONE);
        EXPECT_NE(a->h_slots, b->h_slots);
        EXPECT_EQ(b->h_slots, before);
        // Were the first store of a written into the shared array, its list would show up in b as
        // well.
        for (t_atom_long i = 0; i < b->h_slotcount; ++i)
            ASSERT_EQ(b->h_slots[i], nullptr) << i;
        t_atom_long v = 0;
        EXPECT_EQ(hashtab_lookuplong(a, key(1), &v), ERR_NONE);
        EXPECT_EQ(v, 11);
        EXPECT_EQ(hashtab_lookuplong(b, key(1), &v), ERR_FAILED);
        EXPECT_EQ(hashtab_getsize(a), 1);
        EXPECT_EQ(hashtab_getsize(b), 0);
        // What an empty table is asked changes nothing in what it shares.
        hashtab_readonly(b, 1);
        EXPECT_EQ(hashtab_clear(b), ERR_FAILED);
        EXPECT_EQ(hashtab_setslotcount(b, 7), ERR_NONE);
        EXPECT_EQ(hashtab_getsize(b), 0);
        object_free(b);
        // Made after the store and after b was changed and freed. A stray list left in the shared
        // array would be found by this new table.
        hashtab *c = hashtab_new(r.slots);
        EXPECT_EQ(hashtab_getsize(c), 0);
        EXPECT_EQ(hashtab_lookuplong(c, key(1), &v), ERR_FAILED);
        object_free(c);
        object_free(a);
    }
    // Resizing a table with entries, guarded or not, writes nothing into
    // the shared slots.
    for (bool guarded : {false, true}) {
        hashtab *t = guarded ? hashtab_new_guarded(0) : hashtab_new(0);
        for (int i = 0; i < 20; ++i)
            hashtab_storelong(t, key(i), i);
        EXPECT_EQ(hashtab_setslotcount(t, 101), ERR_NONE);
        EXPECT_EQ(hashtab_getsize(t), 20);
        object_free(t);
    }
    // Looks at the whole shared array, beyond the 59 slots the tables above were using, after all
    // of them are gone.
    for (t_atom_long i = 0; i < zov_hashtab::k_shared_words; ++i)
        ASSERT_EQ(zov_hashtab::shared_slots[i], nullptr) << i;
}

// Threads that store into an empty table at once each keep their keys:
// the array the first makes is the one every store lands in.
TEST_F(HashtabTest, first_stores_from_several_threads_all_land)
{
    constexpr int kThreads = 4;
    constexpr int kKeys = 50;
    // Makes every symbol before the threads start, so their own calls of key find them ready and
    // the stores follow each other more closely.
    for (int i = 0; i < kThreads * kKeys; ++i)
        key(i);
    // A table can meet its first store only once, so each round needs a new one, and the
    // repetition gives the threads more chances to overlap.
    for (int round = 0; round < 20; ++round) {
        hashtab *t = hashtab_new(0);
        std::atomic<int> waiting{kThreads};
        std::vector<std::thread> threads;
        for (int th = 0; th < kThreads; ++th)
            threads.emplace_back([t, th, &waiting] {
                // Each thread counts itself in and then spins until the count reaches 0, so no
                // thread stores before all four are running. The counter is captured by reference
                // and outlives the threads because they are joined within the round.
                waiting.fetch_sub(1);
                while (waiting.load() > 0) {
                }
                for (int i = 0; i < kKeys; ++i)
                    hashtab_storelong(t, key(th * kKeys + i), th * kKeys + i);
            });
        for (auto &th : threads)
            th.join();
        ASSERT_EQ(hashtab_getsize(t), kThreads * kKeys) << round;
        for (int i = 0; i < kThreads * kKeys; ++i) {
            t_atom_long v = -1;
            ASSERT_EQ(hashtab_lookuplong(t, key(i), &v), ERR_NONE) << i;
            EXPECT_EQ(v, i);
        }
        object_free(t);
    }
}

TEST_F(HashtabTest, print_posts_the_slot_statistics)
{
    // Texts are compared in full and in order. Three entries in the one used slot average
    // 3.000000; with no slot in use the average is posted as 0.000000, and no slot line appears.
    struct row {
        const char *name;
        long slots;
        int entries;
        std::vector<std::string> texts;
    } rows[] = {
        {"one slot", 1, 3,
         {"slot[0] contains 3 entries", "total size is 3 entries", "using 1 out of 1 slots",
          "average entries per non-empty slot is 3.000000", "maximum entries in a slot is 3"}},
        {"empty", 0, 0,
         {"total size is 0 entries", "using 0 out of 59 slots", "average entries per non-empty slot is 0.000000",
          "maximum entries in a slot is 0"}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        hashtab *t = hashtab_new(r.slots);
        for (int i = 0; i < r.entries; ++i)
            hashtab_storelong(t, key(i), i);
        zov_test::console_capture cap;
        hashtab_print(t);
        EXPECT_EQ(cap.texts(), r.texts);
        for (const auto &row : cap.rows()) {
            EXPECT_EQ(row.kind, 0);
            EXPECT_EQ(row.object, nullptr);
        }
        object_free(t);
    }
}

TEST_F(HashtabTest, entries_made_alone_have_no_table)
{
    item *v = make_item(3);
    // With no table behind it, the entry has only its own flags to go by. They are 0, so freeing
    // the entry frees the item.
    hashtab_entry *e = hashtab_entry_new(key(1), v);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->he_key, key(1));
    EXPECT_EQ(e->he_value, v);
    EXPECT_EQ(e->he_flags, 0);
    EXPECT_EQ(e->he_table, nullptr);
    using obj_fn = void *(*)(void *, void *);
    obj_fn mark = [](void *x, void *arg) -> void * {
        *static_cast<void **>(arg) = x;
        return nullptr;
    };
    void *seen = nullptr;
    hashtab_entry_objfun(e, fn_cast<method>(mark), &seen);
    EXPECT_EQ(seen, v);
    hashtab_entry_forward(e, gensym("poke"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(g_poked, std::vector<int>{3});
    object_free(e);
    EXPECT_EQ(g_freed, std::vector<int>{3}) << "an entry owns its value";
}

}

namespace {

// The order every walk and hashtab_getkeys must give: slots in ascending
// order, each in the order its keys were first stored.
std::vector<symbol *> expected_order(long slots, const std::vector<symbol *> &held)
{
    // held must list the keys in the order they were stored. If three keys fall in slots 2, 0 and
    // 2, the result is the second, the first and then the third. slots must be the table's real
    // count, which may be one more than was asked for.
    std::vector<std::vector<symbol *>> bySlot(slots);
    for (symbol *s : held)
        bySlot[reinterpret_cast<uintptr_t>(s) % static_cast<uintptr_t>(slots)].push_back(s);
    std::vector<symbol *> out;
    for (const auto &slot : bySlot)
        out.insert(out.end(), slot.begin(), slot.end());
    return out;
}

void *collect_entry_key(hashtab_entry *e, void *out)
{
    static_cast<std::vector<symbol *> *>(out)->push_back(e->he_key);
    return nullptr;
}

}

// The map of used slots spans several words in a large table: keys in the
// last slot of a word, the first of the next and the table's last slot are
// visited in slot order after stores, removals and stores again, in a
// table its holder locks as in one whose lists lock themselves.
TEST_F(HashtabTest, every_slot_size_walks_its_keys_in_slot_order)
{
    struct row {
        long slots;
        bool guarded;
    };
    std::vector<row> rows;
    for (bool guarded : {false, true})
        for (long slots : {3L, 59L, 63L, 65L, 101L, 127L, 129L, 193L, 301L})
            rows.push_back({slots, guarded});
    for (const auto &[slots, guarded] : rows) {
        SCOPED_TRACE(std::to_string(slots) + (guarded ? " slots, guarded" : " slots"));
        hashtab *t = guarded ? hashtab_new_guarded(slots) : hashtab_new(slots);
        long n = t->h_slotcount;
        // Keys chosen for the slots either side of each word boundary and
        // the ends, then a spread of others.
        std::vector<long> wanted = {0, n - 1};
        // For 129 slots this adds 63 and 64, then 127 and 128, to the ends 0 and 128; the set
        // below drops the repeat. With 63 slots or fewer the loop adds nothing.
        for (long b = 64; b < n; b += 64) {
            wanted.push_back(b - 1);
            wanted.push_back(b);
        }
        std::set<long> missing(wanted.begin(), wanted.end());
        std::vector<symbol *> held;
        int spread = 0;
        // Goes on until every wanted slot has a key and 40 others are held. The limit ends the
        // search if some slot is never hit, and the assertion after it reports that.
        for (int i = 0; (!missing.empty() || spread < 40) && i < 200000; ++i) {
            symbol *s = gensym(("slotorder" + std::to_string(i)).c_str());
            long slot = static_cast<long>(reinterpret_cast<uintptr_t>(s) % static_cast<uintptr_t>(n));
            // erase returns 1 only the first time a wanted slot comes up, so each gets one key set
            // aside for it. Later keys for the same slot can still come in with the spread and
            // make its list longer.
            if (missing.erase(slot)) {
                held.push_back(s);
            } else if (spread < 40 && i % 7 == 0) {
                held.push_back(s);
                ++spread;
            }
        }
        ASSERT_TRUE(missing.empty());
        for (symbol *s : held)
            ASSERT_EQ(hashtab_storelong(t, s, 1), ERR_NONE);
        EXPECT_EQ(table_keys(t), expected_order(n, held));

        // Every third key goes, a few come back (at the end of their slot)
        // and one is stored again in place.
        std::vector<symbol *> gone;
        // Indices 0, 3, 6 and so on. They are collected first because held shrinks while the keys
        // are being removed.
        for (size_t i = 0; i < held.size(); i += 3)
            gone.push_back(held[i]);
        for (symbol *s : gone) {
            EXPECT_EQ(hashtab_chuckkey(t, s), ERR_NONE);
            held.erase(std::find(held.begin(), held.end(), s));
        }
        // Every second removed key returns: those once at 0, 6, 12 and so on. A returning key goes
        // behind the others of its slot, which pushing it to the back of held reproduces.
        for (size_t i = 0; i < gone.size(); i += 2) {
            hashtab_storelong(t, gone[i], 2);
            held.push_back(gone[i]);
        }
        // This key is still in the table, so only its value changes and held keeps its order.
        hashtab_storelong(t, held.front(), 3);
        std::vector<symbol *> want = expected_order(n, held);
        EXPECT_EQ(table_keys(t), want);
        EXPECT_EQ(hashtab_getsize(t), static_cast<t_atom_long>(held.size()));

        std::vector<symbol *> walked, frozen;
        hashtab_funall(t, fn_cast<method>(collect_entry_key), &walked);
        EXPECT_EQ(walked, want);
        hashtab_readonly(t, 1);
        hashtab_funall_frozen(t, fn_cast<method>(collect_entry_key), &frozen);
        EXPECT_EQ(frozen, want);
        hashtab_readonly(t, 0);

        // Emptied and filled again, the walk still finds every slot.
        hashtab_clear(t);
        EXPECT_TRUE(table_keys(t).empty());
        for (symbol *s : held)
            hashtab_storelong(t, s, 4);
        // The earlier expectation still holds because the keys went back in the order of held, and
        // the order within a slot depends on nothing else.
        EXPECT_EQ(table_keys(t), want);

        // A new slot count moves every key into the order of the new slots.
        ASSERT_EQ(hashtab_setslotcount(t, slots * 2 + 1), ERR_NONE);
        // The expectation is built from want and not from held. The rebuild takes the keys in the
        // order of the old slots, so two that meet in a new slot stand in that order, even if the
        // later one was stored first.
        EXPECT_EQ(table_keys(t), expected_order(t->h_slotcount, want));
        object_free(t);
    }
}
