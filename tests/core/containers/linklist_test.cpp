/*
 * Checks the linked-list container with small items whose class logs their frees and the messages
 * they receive, so a test can tell which items a list released, kept or messaged, and in what
 * order. Many tests are tables: a row holds a name, an action and the expected results, and one
 * loop runs the rows. Tests that change the order read the chain forwards by index and backwards
 * through the prev links. The two logs are globals, emptied before each test and again in loops
 * whose rows compare them. A list with flags 0 frees its items, so a test that takes an item out
 * alive has to free it.
 */
#include "core/containers/linklist.h"

#include "core/object/messages/dispatch.h"
#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/hashtab.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Items: objects of a test class that record their frees and the messages
// they receive.
struct item {
    // The object header comes first, so the pointer from object_alloc can be cast to item and an
    // item can be passed wherever an object pointer is wanted.
    t_object ob;
    int id;
};

// Ids in the order the destructors ran. The log holds ids rather than pointers because the items
// are gone by the time a test compares it.
std::vector<int> g_freed;
// One received message: the receiver's id and the two outermost of its eight arguments. Checking
// both ends shows that the arguments arrive in their own places and that the last one is not
// dropped.
struct poke {
    int id;
    void *first;
    void *eighth;
};
std::vector<poke> g_poked;

// Runs as the class's free function, while the id can still be read. An item whose memory is
// released without this function leaves no entry, which is how the freeing-flags test tells the
// two ways of releasing apart.
void item_free(item *x)
{
    g_freed.push_back(x->id);
}

// Answers id * 10 as a pointer, so item 2 gives 20. Item 0 gives null, which a caller cannot tell
// from a message that was not sent, so a test of the answer needs another item.
void *item_poke(item *x, void *a, void *, void *, void *, void *, void *, void *, void *h)
{
    g_poked.push_back({x->id, a, h});
    return reinterpret_cast<void *>(static_cast<intptr_t>(x->id * 10));
}

// The class is made on the first call, by the initialiser of the local static, and the same
// pointer is returned from then on. SetUp has started the kernel before a test body can get here.
t_class *item_class()
{
    static t_class *c = [] {
        t_class *k = class_new("zovtest_llitem", nullptr, fn_cast<method>(item_free), sizeof(item), nullptr, 0);
        class_addmethod(k, fn_cast<method>(item_poke), "poke", ATOM_PRIVATE, 0);
        return k;
    }();
    return c;
}

// The caller owns the new item until a list with flags 0 takes it over. An item that joins no
// list, or leaves one alive, must be freed by the test.
item *make_item(int id)
{
    auto *x = static_cast<item *>(object_alloc(item_class()));
    x->id = id;
    return x;
}

// Gives -1 for a null pointer, so a null item shows up in an order instead of crashing the test. A
// non-null pointer must really be an item, since its id is read without a check.
int id_of(void *p)
{
    return p ? static_cast<item *>(p)->id : -1;
}

// The items in chain order, -1 for a null item.
std::vector<int> ids(linklist *l)
{
    std::vector<int> out;
    for (t_atom_long i = 0; i < linklist_getsize(l); ++i)
        out.push_back(id_of(linklist_getindex(l, i)));
    return out;
}

// The chain read backwards through the prev links must mirror it.
std::vector<int> ids_backwards(linklist *l)
{
    // Reads the struct fields directly instead of calling the list's functions, so it checks the
    // links themselves. It takes no lock and must not run while another thread uses the list.
    std::vector<int> out;
    for (linklistelem *e = l->l_tail; e; e = e->le_prev)
        out.push_back(id_of(e->le_item));
    return out;
}

class LinklistTest : public ::testing::Test {
protected:
    // The kernel start is requested before each test, so it has to accept being called again. The
    // logs need clearing because they outlive a test; items_ does not, since the framework builds
    // a new fixture object for each one.
    void SetUp() override
    {
        zov_test::kernel_init();
        g_freed.clear();
        g_poked.clear();
    }

    // A list of items 0 .. n-1 (flags 0: the list owns them).
    // guarded: a list without a lock, as a dictionary's ordered list.
    linklist *filled(int n, bool guarded = false)
    {
        // The guarded kind gets the same flags, 0, as the default list, so the same expectations
        // about freed items hold for both.
        linklist *l = guarded ? linklist_new_guarded(0) : linklist_new();
        for (int i = 0; i < n; ++i) {
            // Items are added behind those of earlier calls. A loop that calls filled for each row
            // and then uses items_[i] must clear items_ first, or the index would name an item of
            // an earlier list.
            items_.push_back(make_item(i));
            linklist_append(l, items_.back());
        }
        return l;
    }

    std::vector<item *> items_;
};

// True for equal ids, which is what lets the sort keep equal items in their original order.
long cmp_le(void *a, void *b)
{
    return id_of(a) <= id_of(b);
}

// False for equal ids. The sort test uses it to show how ties come out under a strict comparison,
// and the sorted insertions use it to place an item among its equals.
long cmp_lt(void *a, void *b)
{
    return id_of(a) < id_of(b);
}

// A null item would give -1 % 2 = -1, which is non-zero and counts as a match. The lists searched
// or pruned with this test hold no null items.
long is_odd(void *p, void *)
{
    return id_of(p) % 2;
}

long always(void *, void *)
{
    return 1;
}

// The argument points to an int that is read again on each call, so it must live until the search
// returns.
long id_equals(void *p, void *arg)
{
    return id_of(p) == *static_cast<int *>(arg);
}

TEST_F(LinklistTest, class_is_registered_uncleared_and_answers_its_methods)
{
    // Finding the class by name and namespace has to give the same pointer as the accessor, so
    // both lead to one registration.
    t_class *c = class_findbyname(gensym("nobox"), gensym("linklist"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c, linklist_getclass());
    EXPECT_TRUE(c->c_flags & CLASS_FLAG_NOCLEAR);

    linklist_initclass(); // a second call makes nothing
    EXPECT_EQ(linklist_getclass(), c);

    linklist *l = linklist_new();
    item *a = make_item(7);
    EXPECT_EQ(object_classname(l), gensym("linklist"));
    // A call by message name hands back its result as a pointer, so numbers are compared as
    // pointers: append answers the new count, 1, while getindex answers the item itself.
    EXPECT_EQ(object_method_imp(l, gensym("append"), a, 0, 0, 0, 0, 0, 0, 0), reinterpret_cast<void *>(1));
    EXPECT_EQ(object_method_imp(l, gensym("getsize"), 0, 0, 0, 0, 0, 0, 0, 0), reinterpret_cast<void *>(1));
    EXPECT_EQ(object_method_imp(l, gensym("getindex"), 0, 0, 0, 0, 0, 0, 0, 0), a);
    // The item is already in the list, so the size must stay 1. A second entry would also make the
    // list free item 7 twice.
    object_method_imp(l, gensym("append_unique"), a, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(linklist_getsize(l), 1);
    object_free(l);
    // One entry shows that freeing the list ran the item's destructor exactly once.
    EXPECT_EQ(g_freed, std::vector<int>{7});
}

TEST_F(LinklistTest, constructors_make_the_lock_their_kind_asks_for)
{
    struct row {
        const char *name;
        std::function<linklist *()> make;
        t_atom_long locktype;
        // The readonly value the list must hold straight after construction, before the loop
        // switches it.
        t_atom_long readonly;
        bool locked;
        // Whether a lock exists once readonly has been switched off. The readonly row starts
        // without one and gains it at that step, while the row for kind 2 has none before or
        // after.
        bool locked_after_readonly_off;
    } rows[] = {
        {"linklist_new", [] { return linklist_new(); }, 0, 0, true, true},
        {"mutex kind", [] { return linklist_new_locktype(0); }, 0, 0, true, true},
        {"reader-writer kind", [] { return linklist_new_locktype(1); }, 1, 0, true, true},
        {"no lock", [] { return linklist_new_locktype(2); }, 2, 0, false, false},
        {"readonly", [] { return linklist_new_readonly(1); }, 0, 1, false, true},
        {"not readonly", [] { return linklist_new_readonly(0); }, 0, 0, true, true},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        linklist *l = r.make();
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->l_locktype, r.locktype);
        EXPECT_EQ(l->l_readonly, r.readonly);
        EXPECT_EQ(l->l_lock != nullptr, r.locked);
        EXPECT_EQ(linklist_getflags(l), 0);
        // Readonly is switched off first and on second. The other way round, the row built as
        // readonly would no longer show its lock being made by the switch.
        linklist_readonly(l, 0);
        EXPECT_EQ(l->l_lock != nullptr, r.locked_after_readonly_off);
        linklist_readonly(l, 1); // a mutex list stops locking; the lock stays
        // Readonly does not refuse changes: the append right after switching it on must still
        // land, giving size 1.
        linklist_append(l, make_item(1));
        EXPECT_EQ(linklist_getsize(l), 1);
        object_free(l);
    }
}

TEST_F(LinklistTest, locked_kinds_keep_every_append_of_concurrent_threads)
{
    constexpr int kThreads = 4;
    constexpr int kAppends = 2000;
    for (long kind : {0L, 1L}) {
        SCOPED_TRACE(kind);
        linklist *l = linklist_new_locktype(kind);
        // The values appended below are plain numbers cast to pointers. The data flag must be set
        // before the list is freed, or the list would treat them as objects to free.
        linklist_flags(l, CONTAINER_FLAG_DATA);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([l, t] {
                // Each thread writes its own range: thread 0 appends 1 to 2000, thread 1 appends
                // 2001 to 4000, and thread 3 ends at 8000. The + 1 keeps null out of the list.
                for (int i = 0; i < kAppends; ++i)
                    linklist_append(l, reinterpret_cast<void *>(static_cast<intptr_t>(t * kAppends + i + 1)));
            });
        for (auto &th : threads)
            th.join();
        // The size is asserted before the values are read, because the last loop indexes got up to
        // 7999 and would run past its end if appends were lost.
        ASSERT_EQ(linklist_getsize(l), kThreads * kAppends);
        std::vector<intptr_t> got;
        for (t_atom_long i = 0; i < linklist_getsize(l); ++i)
            got.push_back(reinterpret_cast<intptr_t>(linklist_getindex(l, i)));
        // Threads interleave in an unknown order, so the values are sorted first. After that
        // got[i] must be i + 1, which exposes a lost value as well as a doubled one.
        std::sort(got.begin(), got.end());
        for (int i = 0; i < kThreads * kAppends; ++i)
            ASSERT_EQ(got[i], i + 1);
        object_free(l);
    }
}

// A search's test runs under the lock: an append from another thread must
// wait for it, then be woken and land once the search lets go.
TEST_F(LinklistTest, append_from_another_thread_waits_for_a_search_and_is_woken)
{
    struct ctx {
        linklist *list;
        // Atomic because the appending thread writes it while the searching thread reads it.
        std::atomic<bool> appended{false};
        std::thread other;
        // Starts as true so that the final check fails if the search never calls its test
        // function.
        bool done_while_held = true;
    } c;
    c.list = linklist_new();
    linklist_flags(c.list, CONTAINER_FLAG_DATA);
    linklist_append(c.list, reinterpret_cast<void *>(1));
    // The unary plus turns the lambda into a plain function pointer that fn_cast can convert. It
    // captures nothing, so the list and the thread travel through the search's argument.
    auto test = +[](void *, void *p) -> long {
        auto *c = static_cast<ctx *>(p);
        // The thread starts while the search holds the lock. Joining it here would hang, because
        // its append waits for that same lock, so the join comes after the search has returned.
        c->other = std::thread([c] {
            linklist_append(c->list, reinterpret_cast<void *>(2));
            c->appended = true;
        });
        // Long enough for the other thread to reach the lock and sleep on it.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Sampled before the test returns and the lock is released. An append that had not waited
        // would have set the flag by now.
        c->done_while_held = c->appended;
        return 1;
    };
    void *found = nullptr;
    // The test answers 1 for the first item, so the search ends at index 0 and does not reach a
    // second element.
    EXPECT_EQ(linklist_findfirst(c.list, &found, fn_cast<method>(test), &c), 0);
    // The join makes the append complete before its effects are checked. It is also needed before
    // c goes out of scope, since destroying a thread that is still joinable ends the program.
    c.other.join();
    EXPECT_FALSE(c.done_while_held);
    EXPECT_TRUE(c.appended);
    EXPECT_EQ(linklist_getsize(c.list), 2);
    EXPECT_EQ(linklist_getindex(c.list, 1), reinterpret_cast<void *>(2));
    object_free(c.list);
}

TEST_F(LinklistTest, null_list_gives_each_function_its_failure_value)
{
    // The variable's address serves as a non-null item where a row needs one. It is no item, so it
    // must not be read as one.
    void *out = reinterpret_cast<void *>(1);
    struct row {
        const char *name;
        // Calls that return a pointer are compared with null inside the lambda, so an expected 0
        // there means null came back. Note issorted, where a null list counts as sorted and gives
        // 1.
        std::function<t_atom_long()> call;
        t_atom_long expected;
    } rows[] = {
        {"getsize", [&] { return linklist_getsize(nullptr); }, 0},
        {"isiterating", [&] { return linklist_isiterating(nullptr); }, 0},
        {"getflags", [&] { return linklist_getflags(nullptr); }, 0},
        {"getobjptrflags", [&] { return linklist_getobjptrflags(nullptr, &out); }, 0},
        {"append", [&] { return linklist_append(nullptr, &out); }, -1},
        {"insertindex", [&] { return linklist_insertindex(nullptr, &out, 0); }, -1},
        {"insert_sorted", [&] { return linklist_insert_sorted(nullptr, &out, fn_cast<method>(cmp_le)); }, -1},
        {"objptr2index", [&] { return linklist_objptr2index(nullptr, &out); }, -1},
        {"chuckindex", [&] { return linklist_chuckindex(nullptr, 0); }, -1},
        {"deleteindex", [&] { return linklist_deleteindex(nullptr, 0); }, -1},
        {"chuckobject", [&] { return linklist_chuckobject(nullptr, &out); }, -1},
        {"deleteobject", [&] { return linklist_deleteobject(nullptr, &out); }, -1},
        {"removenode", [&] { return linklist_removenode(nullptr, nullptr); }, -1},
        {"makearray", [&] { return linklist_makearray(nullptr, &out, 1); }, -1},
        {"findfirst", [&] { return linklist_findfirst(nullptr, nullptr, fn_cast<method>(is_odd), nullptr); }, -1},
        {"findfirst_hashkey", [&] { return linklist_findfirst_hashkey(nullptr, nullptr, nullptr); }, -1},
        {"next", [&] { return linklist_next(nullptr, &out, &out); }, 0},
        {"funall_break", [&] { return linklist_funall_break(nullptr, fn_cast<method>(is_odd), nullptr); }, 0},
        {"issorted", [&] { return linklist_issorted(nullptr, fn_cast<method>(cmp_le)); }, 1},
        {"getindex", [&] { return t_atom_long(linklist_getindex(nullptr, 0) != nullptr); }, 0},
        {"insertafterobjptr", [&] { return t_atom_long(linklist_insertafterobjptr(nullptr, &out, &out) != nullptr); }, 0},
        {"methodindex", [&] { return t_atom_long(linklist_methodindex_imp(nullptr, 0, gensym("poke"), 0, 0, 0, 0, 0, 0, 0) != nullptr); }, 0},
    };
    for (const row &r : rows)
        EXPECT_EQ(r.call(), r.expected) << r.name;

    // The out variable starts non-null, otherwise a call that left it untouched would look the
    // same as one that cleared it.
    void *found = &out;
    linklist_findfirst(nullptr, &found, fn_cast<method>(is_odd), nullptr);
    EXPECT_EQ(found, nullptr) << "findfirst clears its out first";
    // The same trick with a made-up list pointer, which must be overwritten and not followed.
    linklist *all = reinterpret_cast<linklist *>(1);
    linklist_findall(nullptr, &all, fn_cast<method>(is_odd), nullptr);
    EXPECT_EQ(all, nullptr);
    // Nothing to crash on.
    linklist_clear(nullptr);
    linklist_chuck(nullptr);
    linklist_sort(nullptr, fn_cast<method>(cmp_le));
    linklist_rotate(nullptr, 1);
    linklist_shuffle(nullptr);
    linklist_reverse(nullptr);
    linklist_methodall(nullptr, gensym("poke"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr);
    linklistelem_free(nullptr, nullptr);
}

TEST_F(LinklistTest, insertions_land_where_their_reference_says)
{
    struct row {
        const char *name;
        int size;
        std::function<t_atom_long(linklist *, item *)> insert; // the new item has id 9
        // The answers differ in kind. Append gives the new count, 4. Insertion by index gives 2
        // for index 3 or 10 in a list of three, though the item lands at position 3, so that
        // answer cannot be used as the position. Sorted insertion gives the real position, 3 at
        // the tail. Calls returning an element are reduced to 1 for success and 0 for null.
        t_atom_long expected;
        // For the sorted-middle row the order 0, 1, 1, 2 cannot tell the two equal ids apart. The
        // expected position 2 can: the new item goes behind the one already there.
        std::vector<int> order;
    } rows[] = {
        {"append", 3, [](linklist *l, item *n) { return linklist_append(l, n); }, 4, {0, 1, 2, 9}},
        {"index 0", 3, [](linklist *l, item *n) { return linklist_insertindex(l, n, 0); }, 0, {9, 0, 1, 2}},
        {"index -5", 3, [](linklist *l, item *n) { return linklist_insertindex(l, n, -5); }, 0, {9, 0, 1, 2}},
        {"index 1", 3, [](linklist *l, item *n) { return linklist_insertindex(l, n, 1); }, 1, {0, 9, 1, 2}},
        {"index 2", 3, [](linklist *l, item *n) { return linklist_insertindex(l, n, 2); }, 2, {0, 1, 9, 2}},
        {"index = count", 3, [](linklist *l, item *n) { return linklist_insertindex(l, n, 3); }, 2, {0, 1, 2, 9}},
        {"index 10", 3, [](linklist *l, item *n) { return linklist_insertindex(l, n, 10); }, 2, {0, 1, 2, 9}},
        {"index 4 in empty list", 0, [](linklist *l, item *n) { return linklist_insertindex(l, n, 4); }, 0, {9}},
        {"after head", 3, [](linklist *l, item *n) { return t_atom_long(linklist_insertafterobjptr(l, n, linklist_getindex(l, 0)) != nullptr); }, 1, {0, 9, 1, 2}},
        {"after tail appends", 3, [](linklist *l, item *n) { return t_atom_long(linklist_insertafterobjptr(l, n, linklist_getindex(l, 2)) != nullptr); }, 1, {0, 1, 2, 9}},
        {"before head", 3, [](linklist *l, item *n) { return t_atom_long(linklist_insertbeforeobjptr(l, n, linklist_getindex(l, 0)) != nullptr); }, 1, {9, 0, 1, 2}},
        {"before tail", 3, [](linklist *l, item *n) { return t_atom_long(linklist_insertbeforeobjptr(l, n, linklist_getindex(l, 2)) != nullptr); }, 1, {0, 1, 9, 2}},
        {"after an absent item", 3, [](linklist *l, item *n) { return t_atom_long(linklist_insertafterobjptr(l, n, &l) != nullptr); }, 0, {0, 1, 2}},
        {"before null", 3, [](linklist *l, item *n) { return t_atom_long(linklist_insertbeforeobjptr(l, n, nullptr) != nullptr); }, 0, {0, 1, 2}},
        {"unique new", 3, [](linklist *l, item *n) { linklist_append_unique(l, n); return t_atom_long(0); }, 0, {0, 1, 2, 9}},
        {"unique present", 3, [](linklist *l, item *n) { linklist_append(l, n); linklist_append_unique(l, n); return t_atom_long(0); }, 0, {0, 1, 2, 9}},
        {"sorted middle", 3, [](linklist *l, item *n) { n->id = 1; return linklist_insert_sorted(l, n, fn_cast<method>(cmp_lt)); }, 2, {0, 1, 1, 2}},
        {"sorted head", 3, [](linklist *l, item *n) { n->id = -2; return linklist_insert_sorted(l, n, fn_cast<method>(cmp_lt)); }, 0, {-2, 0, 1, 2}},
        {"sorted tail", 3, [](linklist *l, item *n) { return linklist_insert_sorted(l, n, fn_cast<method>(cmp_lt)); }, 3, {0, 1, 2, 9}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        linklist *l = filled(r.size);
        // The item starts with id 9, and two of the sorted rows change it before inserting. Id -2
        // is used for the head because -1 would read like a null item.
        item *n = make_item(9);
        EXPECT_EQ(r.insert(l, n), r.expected);
        EXPECT_EQ(ids(l), r.order);
        std::vector<int> back(r.order.rbegin(), r.order.rend());
        EXPECT_EQ(ids_backwards(l), back);
        // A refused insertion leaves the item with the test. The list has to be asked before it is
        // freed, and an item it did take must not be freed here as well.
        if (linklist_objptr2index(l, n) < 0)
            object_free(n);
        object_free(l);
    }
}

TEST_F(LinklistTest, reading_by_index_and_by_item)
{
    linklist *l = filled(3);
    item *absent = make_item(5);
    // The null item sits at index 3, behind the three real ones.
    linklist_append(l, nullptr);

    // Index 3 holds a null item and index 4 is past the end, yet both read as null, so a caller
    // has to compare with the size to tell them apart.
    struct index_row {
        t_atom_long index;
        int id;
    } index_rows[] = {{-1, -1}, {0, 0}, {2, 2}, {3, -1}, {4, -1}};
    for (const index_row &r : index_rows)
        EXPECT_EQ(id_of(linklist_getindex(l, r.index)), r.id) << r.index;

    struct item_row {
        const char *name;
        void *item;
        t_atom_long index;
        bool node;
    } item_rows[] = {
        {"head", items_[0], 0, true},
        {"tail item", items_[2], 2, true},
        {"absent", absent, -1, false},
        {"null, though the list holds one", nullptr, -1, false},
    };
    for (const item_row &r : item_rows) {
        // Both lookups must agree: an item has an index exactly when it has an element. Looking up
        // null finds nothing, even with a null item in the list.
        EXPECT_EQ(linklist_objptr2index(l, r.item), r.index) << r.name;
        EXPECT_EQ(linklist_objptr2nodeptr(l, r.item) != nullptr, r.node) << r.name;
    }
    object_free(absent);
    object_free(l);
}

TEST_F(LinklistTest, next_prev_and_last_step_through_the_cached_element)
{
    linklist *l = filled(3);
    // The rows share one list, so each starts with the cached element the row before it left. The
    // two rows that follow a failed step therefore start with none.
    struct row {
        const char *name;
        std::function<t_atom_long(void **)> call;
        int expected;
        int cached; // id of the item of the cached element, -2 for none
    } rows[] = {
        {"next of head", [&](void **o) { return linklist_next(l, items_[0], o); }, 1, 1},
        {"next of tail", [&](void **o) { return linklist_next(l, items_[2], o); }, -1, -2},
        {"prev of tail", [&](void **o) { return linklist_prev(l, items_[2], o); }, 1, 1},
        {"prev of head", [&](void **o) { return linklist_prev(l, items_[0], o); }, -1, -2},
        {"next of absent", [&](void **o) { return linklist_next(l, &l, o); }, -1, -2},
        {"last", [&](void **o) { return linklist_last(l, o); }, 2, 2},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        // Preset to a non-null address, because a step past either end must write null rather than
        // leave the variable as it was.
        void *out = &l;
        // Even a step past the end or from an absent item answers 0, so the out value is what
        // tells a caller that there is no neighbour.
        EXPECT_EQ(r.call(&out), 0);
        EXPECT_EQ(id_of(out), r.expected);
        // The value -2 keeps an empty cache apart from a cached element with a null item, which
        // would read as -1.
        EXPECT_EQ(l->l_cache ? id_of(l->l_cache->le_item) : -2, r.cached);
    }

    // A walk by repeated calls visits every item once.
    std::vector<int> seen;
    // The same variable is the item to start from and the place for the result. The loop ends when
    // the tail's successor is written as null, so a null item in the middle would end it early
    // too.
    for (void *p = linklist_getindex(l, 0); p; linklist_next(l, p, &p))
        seen.push_back(id_of(p));
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));

    void *out = &l;
    linklist *empty = linklist_new();
    linklist_last(empty, &out);
    EXPECT_EQ(out, nullptr);
    object_free(empty);
    object_free(l);
}

TEST_F(LinklistTest, makearray_and_makeatomarray_count_what_they_copy)
{
    linklist *l = filled(3);
    linklist *empty = linklist_new();
    struct row {
        const char *name;
        linklist *list;
        t_atom_long limit;
        bool with_array;
        // A zero or negative limit copies nothing and counts 0, while an empty list or a null
        // array is a failure and gives -1.
        t_atom_long expected;
    } rows[] = {
        {"whole list", l, 10, true, 3},
        {"limit 2", l, 2, true, 2},
        {"limit 0", l, 0, true, 0},
        {"limit -1", l, -1, true, 0},
        {"empty list", empty, 10, true, -1},
        {"null array", l, 10, false, -1},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        // Both arrays have one slot more than the list has items and start zeroed, so the slot
        // behind the last copy can be checked. The limit of 10 exceeds the four slots, which works
        // because the list holds only three items.
        void *array[4] = {};
        atom atoms[4] = {};
        EXPECT_EQ(linklist_makearray(r.list, r.with_array ? array : nullptr, r.limit), r.expected);
        // The limit comes before the array in this call, the other way round from makearray.
        EXPECT_EQ(linklist_makeatomarray(r.list, r.limit, r.with_array ? atoms : nullptr), r.expected);
        for (t_atom_long i = 0; i < r.expected; ++i) {
            EXPECT_EQ(array[i], items_[i]);
            EXPECT_EQ(atoms[i].a_type, ATOM_OBJECT);
            EXPECT_EQ(atoms[i].a_w.w_obj, items_[i]);
        }
        // For an expected -1 the index becomes 0, so the failing rows check that the first slot
        // was not written.
        EXPECT_EQ(array[std::max<t_atom_long>(r.expected, 0)], nullptr) << "nothing written past the count";
    }
    object_free(empty);
    object_free(l);
}

TEST_F(LinklistTest, searches_find_by_test_and_by_key)
{
    linklist *l = filled(5);
    int three = 3;
    int seven = 7;

    void *found = nullptr;
    // The search gives the index of the first match and writes the item itself to the out
    // variable.
    EXPECT_EQ(linklist_findfirst(l, &found, fn_cast<method>(is_odd), nullptr), 1);
    EXPECT_EQ(found, items_[1]);
    EXPECT_EQ(linklist_findfirst(l, &found, fn_cast<method>(id_equals), &three), 3);
    EXPECT_EQ(found, items_[3]);
    found = &l;
    EXPECT_EQ(linklist_findfirst(l, &found, fn_cast<method>(id_equals), &seven), -1);
    EXPECT_EQ(found, nullptr);
    // The list's own pointer comparison serves as the test function, with the item looked for as
    // its argument.
    EXPECT_EQ(linklist_findfirst(l, &found, fn_cast<method>(linklist_match), items_[4]), 4);

    linklist *all = reinterpret_cast<linklist *>(1);
    linklist_findall(l, &all, fn_cast<method>(id_equals), &seven);
    EXPECT_EQ(all, nullptr) << "no match leaves the out list null";
    linklist_findall(l, &all, fn_cast<method>(is_odd), nullptr);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(ids(all), (std::vector<int>{1, 3}));
    EXPECT_EQ(linklist_getindex(all, 0), items_[1]) << "the same item pointers";
    // This list holds the same pointers as l, which still owns them. Chucking releases the result
    // list without its items, whereas object_free would free items 1 and 3 a first time here and
    // again with l.
    linklist_chuck(all);

    EXPECT_EQ(linklist_match(l, l), 1);
    EXPECT_EQ(linklist_match(l, &l), 0);

    // Lists of hash-table entries are searched by key, the null key included.
    linklist *entries = linklist_new();
    // The key alpha stands at positions 0 and 3, and the search must report 0, the first of them.
    symbol *keys[] = {gensym("alpha"), nullptr, gensym("beta"), gensym("alpha")};
    for (symbol *k : keys)
        linklist_append(entries, hashtab_entry_new(k, nullptr));
    struct key_row {
        symbol *key;
        t_atom_long index;
    } key_rows[] = {{gensym("alpha"), 0}, {nullptr, 1}, {gensym("beta"), 2}, {gensym("gamma"), -1}};
    for (const key_row &r : key_rows) {
        // Starts non-null, so the row for the missing key shows that the out variable is cleared
        // on failure.
        hashtab_entry *e = reinterpret_cast<hashtab_entry *>(&l);
        EXPECT_EQ(linklist_findfirst_hashkey(entries, &e, r.key), r.index) << (r.key ? r.key->s_name : "null");
        EXPECT_EQ(e, r.index < 0 ? nullptr : linklist_getindex(entries, r.index));
    }
    object_free(entries);
    object_free(l);
}

TEST_F(LinklistTest, funall_visits_in_order_and_funall_break_stops)
{
    linklist *l = filled(4);
    linklist_append(l, nullptr); // skipped
    std::vector<int> seen;
    // Answers non-null for item 2 only. The plain walk ignores that and goes on to item 3, while
    // the breaking walk stops there, with item 2 already recorded.
    auto visit = [](void *p, void *arg) -> void * {
        static_cast<std::vector<int> *>(arg)->push_back(id_of(p));
        return id_of(p) == 2 ? p : nullptr;
    };
    using visit_fn = void *(*)(void *, void *);
    EXPECT_EQ(linklist_funall(l, fn_cast<method>(static_cast<visit_fn>(visit)), &seen), 0);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3}));
    seen.clear();
    EXPECT_EQ(linklist_funall_break(l, fn_cast<method>(static_cast<visit_fn>(visit)), &seen), 1);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
    // A walk that stops early must leave its state as clean as one that reaches the end, or later
    // removals would wait for a walk that is over.
    EXPECT_EQ(linklist_isiterating(l), 0);
    EXPECT_EQ(l->l_walkelem, nullptr);

    // An answer that is non-zero only in its upper half still stops the walk.
    seen.clear();
    // The answer has just bit 40 set. Cut down to 32 bits it would be 0 and the walk would visit
    // all the items instead of stopping after the first.
    auto high = [](void *p, void *arg) -> void * {
        static_cast<std::vector<int> *>(arg)->push_back(id_of(p));
        return reinterpret_cast<void *>(uintptr_t(1) << 40);
    };
    EXPECT_EQ(linklist_funall_break(l, fn_cast<method>(static_cast<visit_fn>(high)), &seen), 1);
    EXPECT_EQ(seen, std::vector<int>{0});

    int two = 2;
    auto call = [](void *p, void *arg) -> void * {
        return reinterpret_cast<void *>(static_cast<intptr_t>(id_of(p) + *static_cast<int *>(arg)));
    };
    // Item 1 plus the argument 2 gives 3, so both values reached the function and its answer came
    // back.
    EXPECT_EQ(linklist_funindex(l, 1, fn_cast<method>(static_cast<visit_fn>(call)), &two), reinterpret_cast<void *>(3));
    // Had the function been called with the null item, it would have answered -1 + 2 = 1. Null
    // shows that it was not called.
    EXPECT_EQ(linklist_funindex(l, 4, fn_cast<method>(static_cast<visit_fn>(call)), &two), nullptr) << "null item";
    EXPECT_EQ(linklist_funindex(l, 9, fn_cast<method>(static_cast<visit_fn>(call)), &two), nullptr);
    object_free(l);
}

// Removals from inside a walk's callback: the element being visited goes at
// once, any other waits (marked, its item taken out) for the walk to end.
TEST_F(LinklistTest, removal_during_a_walk_waits_for_the_walk_to_end)
{
    // Declared ahead because a row's action takes the context by reference, while the context in
    // turn points to its row.
    struct walk_ctx;
    struct row {
        const char *name;
        int trigger; // the item whose visit runs the action
        std::function<t_atom_long(walk_ctx &)> action;
        // A removal by index or by element answers -1 when it has to wait. When the element goes
        // at once, the index calls give its position and chuckptr the count left, 3 of 4. The
        // calls that take an item answer 0 either way.
        t_atom_long result;
        // Stays 4 while an element waits, since a marked element still counts, and drops to 3 when
        // the element goes at once.
        t_atom_long size_during;
        // Filled even when the element waits: deleting frees the item immediately, and only the
        // unlinking is put off.
        std::vector<int> freed_during;
        // Shows that the walk passes over marked elements. Deleting position 2 during the visit of
        // item 1 gives the visits 0, 1, 3.
        std::vector<int> visited;
        std::vector<int> after;
    };
    struct walk_ctx {
        linklist *list;
        std::vector<item *> items;
        const row *r;
        std::vector<int> visited;
        // No list here reaches 99 elements, so this value means that the action has not run yet.
        t_atom_long result = 99;
        t_atom_long size_during = 99;
        std::vector<int> freed_during;
        std::vector<int> read_during;
    };
    using visit_fn = void *(*)(void *, void *);
    // Static so that the lambda in the table, which captures nothing, can still name it.
    static visit_fn inner_visit = [](void *p, void *arg) -> void * {
        auto *c = static_cast<walk_ctx *>(arg);
        if (id_of(p) == 2)
            c->result = linklist_deleteindex(c->list, 2);
        return nullptr;
    };
    const row rows[] = {
        {"delete a later element", 1, [](walk_ctx &c) { return linklist_deleteindex(c.list, 2); },
         -1, 4, {2}, {0, 1, 3}, {0, 1, 3}},
        {"delete the visited element", 1, [](walk_ctx &c) { return linklist_deleteindex(c.list, 1); },
         1, 3, {1}, {0, 1, 2, 3}, {0, 2, 3}},
        {"delete an earlier element", 2, [](walk_ctx &c) { return linklist_deleteindex(c.list, 0); },
         -1, 4, {0}, {0, 1, 2, 3}, {1, 2, 3}},
        {"delete the tail", 0, [](walk_ctx &c) { return linklist_deleteindex(c.list, 3); },
         -1, 4, {3}, {0, 1, 2}, {0, 1, 2}},
        {"chuck a later element", 1, [](walk_ctx &c) { return linklist_chuckindex(c.list, 2); },
         -1, 4, {}, {0, 1, 3}, {0, 1, 3}},
        {"chuck the visited element", 1, [](walk_ctx &c) { return linklist_chuckindex(c.list, 1); },
         1, 3, {}, {0, 1, 2, 3}, {0, 2, 3}},
        {"deleteobject of a later item", 0, [](walk_ctx &c) { return t_atom_long(linklist_deleteobject(c.list, c.items[3])); },
         0, 4, {3}, {0, 1, 2}, {0, 1, 2}},
        {"chuckobject_unique of a later item", 1,
         [](walk_ctx &c) { return t_atom_long(linklist_chuckobject_unique(c.list, c.items[2])); },
         0, 4, {}, {0, 1, 3}, {0, 1, 3}},
        {"chuckptr of a later element", 0,
         [](walk_ctx &c) { return linklist_chuckptr(c.list, linklist_objptr2nodeptr(c.list, c.items[1])); },
         -1, 4, {}, {0, 2, 3}, {0, 2, 3}},
        {"chuckptr of the visited element", 1,
         [](walk_ctx &c) { return linklist_chuckptr(c.list, linklist_objptr2nodeptr(c.list, c.items[1])); },
         3, 3, {}, {0, 1, 2, 3}, {0, 2, 3}},
        // The outer walk already holds element 2 as its next step.
        {"inner walk deletes its own element, the outer walk's next", 1,
         [](walk_ctx &c) {
             // The inner walk deletes the element it is visiting, which alone would go at once.
             // The outer walk, paused at item 1, already points to it, so the removal must wait
             // and answers -1. Unlinking it now would leave the outer walk with a released
             // element.
             linklist_funall(c.list, fn_cast<method>(inner_visit), &c);
             return c.result;
         },
         -1, 4, {2}, {0, 1, 3}, {0, 1, 3}},
        {"clear", 1, [](walk_ctx &c) { linklist_clear(c.list); return t_atom_long(0); },
         0, 4, {0, 1, 2, 3}, {0, 1}, {}},
        {"prune", 0, [](walk_ctx &c) { linklist_prune(c.list, fn_cast<method>(is_odd), nullptr, 0); return t_atom_long(0); },
         0, 4, {1, 3}, {0, 2}, {0, 2}},
    };
    // Each row runs on a list with a lock and on one without, with the same expected results for
    // both.
    for (bool guarded : {false, true})
    for (const row &r : rows) {
        SCOPED_TRACE(std::string(r.name) + (guarded ? ", no lock" : ""));
        g_freed.clear();
        // Without this, items_ would still start with the freed items of the previous row, and
        // c.items[i] would no longer be the item with id i.
        items_.clear();
        walk_ctx c;
        c.list = filled(4, guarded);
        c.items = items_;
        c.r = &r;
        static visit_fn visit = [](void *p, void *arg) -> void * {
            auto *c = static_cast<walk_ctx *>(arg);
            c->visited.push_back(id_of(p));
            // The size field is written when the action has run, so it also serves as the mark
            // that keeps the action from running twice.
            if (id_of(p) != c->r->trigger || c->size_during != 99)
                return nullptr;
            g_freed.clear();
            c->result = c->r->action(*c);
            c->size_during = linklist_getsize(c->list);
            // Copied inside the callback, before the walk can end and finish the waiting removals.
            // Taken later, the log could not show when the items were freed.
            c->freed_during = g_freed;
            for (t_atom_long i = 0; i < c->size_during; ++i)
                c->read_during.push_back(id_of(linklist_getindex(c->list, i)));
            return nullptr;
        };
        linklist_funall(c.list, fn_cast<method>(visit), &c);
        EXPECT_EQ(c.result, r.result);
        EXPECT_EQ(c.size_during, r.size_during);
        EXPECT_EQ(c.freed_during, r.freed_during);
        EXPECT_EQ(c.visited, r.visited);
        EXPECT_EQ(ids(c.list), r.after);
        EXPECT_EQ(linklist_getsize(c.list), static_cast<t_atom_long>(r.after.size()));
        // The count of waiting elements must be back to 0, which shows that the end of the walk
        // unlinked them.
        EXPECT_EQ(c.list->l_pending, 0);
        EXPECT_EQ(linklist_isiterating(c.list), 0);
        // A waiting element reads as a null item until the walk ends.
        if (r.size_during == 4) {
            // The ids can be used as positions because the list was filled with 0 to 3 in order
            // and still has all four elements at that moment.
            for (int id : r.freed_during)
                EXPECT_EQ(c.read_during[id], -1) << "position " << id;
        }
        // An item that is neither in the list nor in the free log was chucked and belongs to the
        // test. Both checks go by pointer or id and do not touch the item's memory, which may be
        // gone.
        for (int i = 0; i < 4; ++i) // ids are positions; a freed item is not read
            if (linklist_objptr2index(c.list, c.items[i]) < 0 &&
                std::find(g_freed.begin(), g_freed.end(), i) == g_freed.end())
                object_free(c.items[i]); // chucked
        object_free(c.list);
    }
}

TEST_F(LinklistTest, removal_from_another_thread_during_a_callback_waits_too)
{
    linklist *l = filled(3);
    struct ctx {
        linklist *list;
        t_atom_long other = 99;
        t_atom_long visited = 99;
    } c{l};
    using visit_fn = void *(*)(void *, void *);
    visit_fn visit = [](void *p, void *arg) -> void * {
        auto *c = static_cast<ctx *>(arg);
        if (id_of(p) == 0) {
            // The join sits inside the callback, so the removal has to finish while the walk is
            // paused. It would hang if the walk kept the list's lock during its callbacks.
            std::thread([c] { c->other = linklist_deleteindex(c->list, 2); }).join();
            // This frees the very item the callback was given, so p must not be read from here on.
            std::thread([c] { c->visited = linklist_deleteindex(c->list, 0); }).join();
        }
        return nullptr;
    };
    linklist_funall(l, fn_cast<method>(visit), &c);
    EXPECT_EQ(c.other, -1);
    EXPECT_EQ(c.visited, 0) << "the element the walk is visiting goes at once";
    EXPECT_EQ(ids(l), std::vector<int>{1});
    // The frees follow the order of the calls, 2 then 0, although the element of item 2 is
    // unlinked only after the walk.
    EXPECT_EQ(g_freed, (std::vector<int>{2, 0}));
    object_free(l);
}

// The test itself may remove the item it is given.
long is_odd_deleting(void *p, void *list)
{
    if (id_of(p) % 2 == 0)
        return 0;
    // The element is already being removed when the test answers 1 and selects it. The prune must
    // not free the item a second time, and the row expects each of 1 and 3 once in the log.
    linklist_deleteobject(static_cast<linklist *>(list), p);
    return 1;
}

TEST_F(LinklistTest, prune_removes_what_the_test_selects)
{
    struct row {
        const char *name;
        method test;
        long flags;
        std::vector<int> freed;
    } rows[] = {
        {"items freed", fn_cast<method>(is_odd), 0, {1, 3}},
        {"bit 0 keeps the items", fn_cast<method>(is_odd), 1, {}},
        {"the test deletes its own item", fn_cast<method>(is_odd_deleting), 0, {1, 3}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        g_freed.clear();
        items_.clear();
        linklist *l = filled(5);
        // The list is also passed as the test's argument. The deleting test needs it to remove its
        // item, and is_odd ignores it.
        linklist_prune(l, r.test, l, r.flags);
        EXPECT_EQ(ids(l), (std::vector<int>{0, 2, 4}));
        EXPECT_EQ(ids_backwards(l), (std::vector<int>{4, 2, 0}));
        EXPECT_EQ(g_freed, r.freed);
        EXPECT_EQ(linklist_isiterating(l), 0);
        // With bit 0 set the prune lets go of items 1 and 3 without freeing them, so they are the
        // test's to free.
        if (r.flags & 1) {
            object_free(items_[1]);
            object_free(items_[3]);
        }
        object_free(l);
    }
}

TEST_F(LinklistTest, freeing_flags_decide_whether_and_how_items_go)
{
    // What becomes of the item: freed as an object with its destructor run, released as a bare
    // memory block, or left alive for its owner.
    enum class outcome { object, memory, kept };
    struct row {
        const char *name;
        t_atom_long list_flags;
        t_atom_long elem_flags;
        std::function<void(linklist *, item *)> remove;
        outcome expected;
    };
    auto clear = [](linklist *l, item *) { linklist_clear(l); };
    auto del = [](linklist *l, item *) { linklist_deleteindex(l, 0); };
    auto delobj = [](linklist *l, item *it) { linklist_deleteobject(l, it); };
    auto chuck = [](linklist *l, item *) { linklist_chuckindex(l, 0); };
    auto prune = [](linklist *l, item *) { linklist_prune(l, fn_cast<method>(always), nullptr, 0); };
    // Flags of the list and of the element both count, and a flag that keeps the item wins over
    // one that releases memory: list 4 with element 1, and list 5, both leave it alive. Chucking
    // keeps the item whatever the flags. Rows with an empty action rely on the freeing of the list
    // in the loop below.
    const row rows[] = {
        {"0 clear", 0, 0, clear, outcome::object},
        {"1 clear", 1, 0, clear, outcome::kept},
        {"2 clear", 2, 0, clear, outcome::kept},
        {"4 clear", 4, 0, clear, outcome::memory},
        {"element 1 clear", 0, 1, clear, outcome::kept},
        {"element 2 clear", 0, 2, clear, outcome::kept},
        {"element 4 clear", 0, 4, clear, outcome::memory},
        {"4 with element 1", 4, 1, clear, outcome::kept},
        {"5 clear", 5, 0, clear, outcome::kept},
        {"0 deleteindex", 0, 0, del, outcome::object},
        {"1 deleteindex", 1, 0, del, outcome::kept},
        {"4 deleteindex", 4, 0, del, outcome::memory},
        {"0 deleteobject", 0, 0, delobj, outcome::object},
        {"0 chuckindex", 0, 0, chuck, outcome::kept},
        {"4 chuckindex", 4, 0, chuck, outcome::kept},
        {"0 prune", 0, 0, prune, outcome::object},
        {"2 prune", 2, 0, prune, outcome::kept},
        {"0 object_free of the list", 0, 0, [](linklist *, item *) {}, outcome::object},
        {"1 object_free of the list", 1, 0, [](linklist *, item *) {}, outcome::kept},
        {"4 object_free of the list", 4, 0, [](linklist *, item *) {}, outcome::memory},
        {"0 chuck of the list", 0, 0, [](linklist *l, item *) { linklist_chuck(l); }, outcome::kept},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        g_freed.clear();
        linklist *l = linklist_new();
        item *it = make_item(1);
        linklist_append(l, it);
        linklist_flags(l, r.list_flags);
        // The element's flags are found through its item, so they can be set only after the
        // append.
        linklist_objptrflags(l, it, r.elem_flags);
        EXPECT_EQ(linklist_getflags(l), r.list_flags);
        EXPECT_EQ(linklist_getobjptrflags(l, it), r.elem_flags);
        r.remove(l, it);
        // The row that chucks the whole list has already released it, and freeing it again would
        // be a double free. The row is recognised by its name, so renaming it would bring that
        // second free back.
        if (std::string(r.name).find("chuck of the list") == std::string::npos)
            object_free(l);
        // An item released as a memory block is gone without its destructor
        // (a leak would fail the program at exit); a kept one is still valid.
        EXPECT_EQ(g_freed, r.expected == outcome::object ? std::vector<int>{1} : std::vector<int>{});
        // The item is read only when it should still exist. After the other outcomes the pointer
        // is dead.
        if (r.expected == outcome::kept) {
            EXPECT_TRUE(object_valid(it));
            object_free(it);
        }
    }
}

TEST_F(LinklistTest, messages_reach_items_unless_the_flags_forbid_them)
{
    struct row {
        const char *name;
        t_atom_long list_flags;
        t_atom_long elem1_flags;
        // Ids of the items that got the message, in chain order. Flag 1 settles only who frees the
        // items, so messages still go out, while flags 2 and 4 hold them back, for the whole list
        // or for one element.
        std::vector<int> poked;
    } rows[] = {
        {"owned objects", 0, 0, {0, 1, 2}},
        {"referred objects", 1, 0, {0, 1, 2}},
        {"plain data", 2, 0, {}},
        {"memory blocks", 4, 0, {}},
        {"one element of plain data", 0, 2, {0, 2}},
        {"one memory block", 0, 4, {0, 2}},
    };
    void *a = reinterpret_cast<void *>(1);
    void *h = reinterpret_cast<void *>(8);
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        // The clean-up at the end of each pass frees everything in items_, so items left over from
        // the previous row would be freed twice.
        items_.clear();
        g_poked.clear();
        linklist *l = filled(3);
        // The null item at the end must be passed over when the message goes to all.
        linklist_append(l, nullptr);
        linklist_flags(l, r.list_flags);
        linklist_objptrflags(l, items_[1], r.elem1_flags);
        linklist_methodall(l, gensym("poke"), a, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, h);
        std::vector<int> poked;
        for (const poke &p : g_poked) {
            poked.push_back(p.id);
            EXPECT_EQ(p.first, a);
            EXPECT_EQ(p.eighth, h);
        }
        EXPECT_EQ(poked, r.poked);

        // The mask 6 covers flags 2 and 4. With either set on the list the single call answers
        // null; otherwise item 2 answers 2 * 10 = 20.
        bool sends = !(r.list_flags & 6);
        // Sent after the log has been compared, because a delivered message adds one more entry.
        EXPECT_EQ(linklist_methodindex(l, 2, gensym("poke"), a, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
                  sends ? reinterpret_cast<void *>(20) : nullptr);
        // From here the list only refers to its items, so the loop can free them and the list will
        // not do so again, whatever flags the row had set.
        linklist_flags(l, CONTAINER_FLAG_REF);
        for (item *it : items_)
            object_free(it);
        object_free(l);
    }
    linklist *l = filled(1);
    EXPECT_EQ(linklist_methodindex_imp(l, 5, gensym("poke"), a, 0, 0, 0, 0, 0, 0), nullptr) << "no item there";
    object_free(l);
}

TEST_F(LinklistTest, sort_orders_in_place_and_keeps_equal_items_with_less_or_equal)
{
    // Items carry a key (id) and their original position (index in vals).
    struct row {
        const char *name;
        std::vector<int> keys;
        bool strict;
        // Under a strict test equal items come out in reverse: two equal keys give positions 1, 0
        // and three give 2, 1, 0. Callers that need ties kept in order have to compare with less
        // or equal.
        std::vector<int> positions; // expected original positions, empty: stable order
    } rows[] = {
        {"empty", {}, false, {}},
        {"one", {4}, false, {}},
        {"sorted", {1, 2, 3, 4, 5}, false, {}},
        {"reversed", {5, 4, 3, 2, 1}, false, {}},
        {"duplicates", {3, 1, 3, 2, 1, 3}, false, {}},
        {"odd length", {9, 2, 7, 2, 5, 0, 8}, false, {}},
        {"thirteen", {6, 12, 1, 9, 3, 3, 0, 11, 6, 2, 8, 6, 1}, false, {}},
        {"strict test on two equal", {1, 1}, true, {1, 0}},
        {"strict test on three equal", {1, 1, 1}, true, {2, 1, 0}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        items_.clear();
        linklist *l = linklist_new();
        std::vector<std::pair<int, item *>> expected;
        for (size_t i = 0; i < r.keys.size(); ++i) {
            item *it = make_item(r.keys[i]);
            items_.push_back(it);
            linklist_append(l, it);
            expected.push_back({r.keys[i], it});
        }
        linklist_sort(l, fn_cast<method>(r.strict ? cmp_lt : cmp_le));
        std::vector<item *> want;
        if (r.positions.empty()) {
            // The standard stable sort supplies the expected order, comparing keys alone. For the
            // keys 3, 1, 3, 2, 1, 3 it gives the original positions 1, 4, 3, 0, 2, 5.
            std::stable_sort(expected.begin(), expected.end(),
                             [](const auto &a, const auto &b) { return a.first < b.first; });
            for (auto &e : expected)
                want.push_back(e.second);
        } else {
            for (int p : r.positions)
                want.push_back(items_[p]);
        }
        std::vector<item *> got;
        for (t_atom_long i = 0; i < linklist_getsize(l); ++i)
            got.push_back(static_cast<item *>(linklist_getindex(l, i)));
        // Compares pointers, because ids alone could not show whether two equal items had changed
        // places.
        EXPECT_EQ(got, want);
        std::vector<int> forward = ids(l);
        EXPECT_EQ(ids_backwards(l), std::vector<int>(forward.rbegin(), forward.rend()));
        EXPECT_EQ(linklist_getsize(l), static_cast<t_atom_long>(r.keys.size()));
        EXPECT_EQ(linklist_issorted(l, fn_cast<method>(cmp_le)), 1);
        object_free(l);
    }

    linklist *l = filled(3);
    // Swapping the ends of 0, 1, 2 gives 2, 1, 0, so issorted is also seen to answer 0.
    linklist_swap(l, 0, 2);
    EXPECT_EQ(linklist_issorted(l, fn_cast<method>(cmp_le)), 0);
    object_free(l);
}

TEST_F(LinklistTest, reordering_operations)
{
    struct row {
        const char *name;
        int size;
        // The second parameter is items_ itself. The substitute row pushes its new item there,
        // which makes it i[3] behind the three originals, and then frees i[1], since the list has
        // let go of it.
        std::function<void(linklist *, std::vector<item *> &)> op;
        // A positive rotation brings items from the tail to the front. Rotating five elements by 7
        // equals rotating by 2, since 7 - 5 = 2, and gives 3, 4, 0, 1, 2.
        std::vector<int> order;
    } rows[] = {
        {"rotate 1", 5, [](linklist *l, auto &) { linklist_rotate(l, 1); }, {4, 0, 1, 2, 3}},
        {"rotate -1", 5, [](linklist *l, auto &) { linklist_rotate(l, -1); }, {1, 2, 3, 4, 0}},
        {"rotate 7", 5, [](linklist *l, auto &) { linklist_rotate(l, 7); }, {3, 4, 0, 1, 2}},
        {"rotate by the count", 5, [](linklist *l, auto &) { linklist_rotate(l, 5); }, {0, 1, 2, 3, 4}},
        {"rotate by minus the count", 5, [](linklist *l, auto &) { linklist_rotate(l, -5); }, {0, 1, 2, 3, 4}},
        {"rotate one element", 1, [](linklist *l, auto &) { linklist_rotate(l, 3); }, {0}},
        {"reverse", 5, [](linklist *l, auto &) { linklist_reverse(l); }, {4, 3, 2, 1, 0}},
        {"swap ends", 5, [](linklist *l, auto &) { linklist_swap(l, 0, 4); }, {4, 1, 2, 3, 0}},
        {"swap one place", 5, [](linklist *l, auto &) { linklist_swap(l, 2, 2); }, {0, 1, 2, 3, 4}},
        {"swap out of range", 5, [](linklist *l, auto &) { linklist_swap(l, 0, 5); }, {0, 1, 2, 3, 4}},
        {"swap negative", 5, [](linklist *l, auto &) { linklist_swap(l, -1, 2); }, {0, 1, 2, 3, 4}},
        {"move after", 5, [](linklist *l, auto &i) { EXPECT_NE(linklist_moveafterobjptr(l, i[0], i[3]), nullptr); }, {1, 2, 3, 0, 4}},
        {"move after the tail", 5, [](linklist *l, auto &i) { linklist_moveafterobjptr(l, i[1], i[4]); }, {0, 2, 3, 4, 1}},
        {"move before the head", 5, [](linklist *l, auto &i) { linklist_movebeforeobjptr(l, i[4], i[0]); }, {4, 0, 1, 2, 3}},
        {"move onto itself", 5, [](linklist *l, auto &i) { EXPECT_EQ(linklist_moveafterobjptr(l, i[2], i[2]), linklist_objptr2nodeptr(l, i[2])); }, {0, 1, 2, 3, 4}},
        {"move an absent item", 5, [](linklist *l, auto &i) { EXPECT_EQ(linklist_movebeforeobjptr(l, l, i[2]), nullptr); }, {0, 1, 2, 3, 4}},
        {"substitute", 3, [](linklist *l, auto &i) { i.push_back(make_item(7)); EXPECT_EQ(linklist_substitute(l, i[1], i[3]), 0); object_free(i[1]); }, {0, 7, 2}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        items_.clear();
        linklist *l = filled(r.size);
        r.op(l, items_);
        EXPECT_EQ(ids(l), r.order);
        EXPECT_EQ(ids_backwards(l), std::vector<int>(r.order.rbegin(), r.order.rend()));
        object_free(l);
    }

    items_.clear();
    linklist *l = filled(20);
    linklist_shuffle(l);
    std::vector<int> got = ids(l);
    // The shuffled order cannot be predicted, so the test checks only that no item was lost or
    // doubled: sorted, the ids must be 0 to 19 again.
    std::sort(got.begin(), got.end());
    std::vector<int> all(20);
    for (int i = 0; i < 20; ++i)
        all[i] = i;
    EXPECT_EQ(got, all);
    object_free(l);
}

TEST_F(LinklistTest, removing_outside_walks)
{
    struct row {
        const char *name;
        std::function<t_atom_long(linklist *, std::vector<item *> &)> op;
        // The index calls answer the removed position, the calls that take an item answer 0, and
        // chuckptr answers the count left, 2 of 3. A failed removal gives -1.
        t_atom_long result;
        std::vector<int> order;
        std::vector<int> freed;
    } rows[] = {
        {"deleteindex", [](linklist *l, auto &) { return linklist_deleteindex(l, 1); }, 1, {0, 2}, {1}},
        {"deleteindex out of range", [](linklist *l, auto &) { return linklist_deleteindex(l, 3); }, -1, {0, 1, 2}, {}},
        {"deleteindex negative", [](linklist *l, auto &) { return linklist_deleteindex(l, -1); }, -1, {0, 1, 2}, {}},
        {"chuckindex", [](linklist *l, auto &) { return linklist_chuckindex(l, 2); }, 2, {0, 1}, {}},
        {"deleteobject", [](linklist *l, auto &i) { return t_atom_long(linklist_deleteobject(l, i[0])); }, 0, {1, 2}, {0}},
        {"deleteobject absent", [](linklist *l, auto &) { return t_atom_long(linklist_deleteobject(l, l)); }, -1, {0, 1, 2}, {}},
        {"chuckobject", [](linklist *l, auto &i) { return t_atom_long(linklist_chuckobject(l, i[1])); }, 0, {0, 2}, {}},
        {"chuckobject_unique", [](linklist *l, auto &i) { return t_atom_long(linklist_chuckobject_unique(l, i[1])); }, 0, {0, 2}, {}},
        {"chuckobject_unique absent", [](linklist *l, auto &) { return t_atom_long(linklist_chuckobject_unique(l, l)); }, -1, {0, 1, 2}, {}},
        {"deleteobject_unique of the head", [](linklist *l, auto &i) { return t_atom_long(linklist_deleteobject_unique(l, i[0])); }, 0, {1, 2}, {0}},
        {"deleteobject_unique of the tail", [](linklist *l, auto &i) { return t_atom_long(linklist_deleteobject_unique(l, i[2])); }, 0, {0, 1}, {2}},
        {"removenode", [](linklist *l, auto &i) {
             linklistelem *e = linklist_objptr2nodeptr(l, i[2]);
             // Unlinks the element but leaves it and its item alive, so e can still be used and
             // now has to be released by the caller.
             t_atom_long n = linklist_removenode(l, e);
             // Releases the element together with its item, which is why 2 appears in the free
             // log. The list is passed along and its flags are 0, so the item is owned.
             linklistelem_free(l, e);
             return n;
         }, 2, {0, 1}, {2}},
        {"removenode null", [](linklist *l, auto &) { return linklist_removenode(l, nullptr); }, -1, {0, 1, 2}, {}},
        {"chuckptr", [](linklist *l, auto &i) { return linklist_chuckptr(l, linklist_objptr2nodeptr(l, i[0])); }, 2, {1, 2}, {}},
        {"clear", [](linklist *l, auto &) { linklist_clear(l); return linklist_getsize(l); }, 0, {}, {0, 1, 2}},
    };
    for (bool guarded : {false, true})
    for (const row &r : rows) {
        SCOPED_TRACE(std::string(r.name) + (guarded ? ", no lock" : ""));
        items_.clear();
        // Cleared before the list is filled, because freeing the previous row's list has added
        // entries to the log.
        g_freed.clear();
        linklist *l = filled(3, guarded);
        void *tail;
        linklist_last(l, &tail); // the cached element must not outlive its removal
        EXPECT_EQ(r.op(l, items_), r.result);
        EXPECT_EQ(ids(l), r.order);
        EXPECT_EQ(ids_backwards(l), std::vector<int>(r.order.rbegin(), r.order.rend()));
        EXPECT_EQ(g_freed, r.freed);
        // An emptied list must drop its head, its tail and the element cached by the call to
        // linklist_last above, or the next step would start from released memory.
        if (r.order.empty()) {
            EXPECT_EQ(l->l_head, nullptr);
            EXPECT_EQ(l->l_tail, nullptr);
            EXPECT_EQ(l->l_cache, nullptr);
        }
        // Only chucked items are freed here. Those still in the list go with it, and those in the
        // row's freed list are already gone.
        for (int i = 0; i < 3; ++i)
            if (linklist_objptr2index(l, items_[i]) < 0 && std::find(r.freed.begin(), r.freed.end(), i) == r.freed.end())
                object_free(items_[i]);
        object_free(l);
    }
}

}
