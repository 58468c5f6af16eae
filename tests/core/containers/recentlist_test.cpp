/*
 * Checks the fifo, a list of recent items that keeps the newest first, holds no item twice when
 * added through fifo_add_unique, and hands back what falls off the end. The list never owns its
 * items, so whoever added them frees them. Further tests turn atoms into symbols on the list and
 * back, where flags choose the order and whether copies are allowed. Most cases are tables that
 * compare the whole list, written as text, after a series of adds.
 */
#include "core/object/messages/dispatch.h"
#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/recentlist.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The list is a kernel object and is released through object_free, so it has to be gone before its
// items' owners rely on it no longer.
struct fifo_deleter {
    void operator()(t_fifo *x) const { object_free(x); }
};
using fifo_ptr = std::unique_ptr<t_fifo, fifo_deleter>;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// The items, newest first, joined by spaces.
std::string items(t_fifo *x)
{
    // Reads each item as a symbol, so it must not be used on lists that hold other objects.
    std::string out;
    for (t_atom_long i = 0; i < fifo_getitemcount(x); ++i)
        out += (i ? " " : "") + std::string(static_cast<t_symbol *>(linklist_getindex(x->f_list, i))->s_name);
    return out;
}

// Writes a null result as text, so that it can stand in the tables beside real names.
std::string name_of(void *item)
{
    return item ? static_cast<t_symbol *>(item)->s_name : "null";
}

class RecentListTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
};

TEST_F(RecentListTest, adding_keeps_the_newest_first_within_the_capacity)
{
    // With room for 3, adding d after a, b, c drops a. Adding b again only moves it to the front,
    // giving b d c, and drops nothing. With no room, or a negative capacity, an item is handed
    // straight back as dropped.
    const struct {
        t_atom_long capacity;
        std::vector<const char *> adds;
        std::vector<const char *> dropped; // what each add returned
        const char *after;
    } cases[] = {
        {3, {"a", "b", "c", "d"}, {"null", "null", "null", "a"}, "d c b"},
        {3, {"a", "b", "c", "d", "b"}, {"null", "null", "null", "a", "null"}, "b d c"},
        {3, {"a", "b", "c", "d", "b", "b"}, {"null", "null", "null", "a", "null", "null"}, "b d c"},
        {3, {"a", "b", "c", "c", "a"}, {"null", "null", "null", "null", "null"}, "a c b"},
        {1, {"x", "y"}, {"null", "x"}, "y"},
        {0, {"x", "y"}, {"x", "y"}, ""},
        {-4, {"x"}, {"x"}, ""},
    };
    for (const auto &c : cases) {
        fifo_ptr f(fifo_new(c.capacity));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->f_keep, 1);
        std::vector<std::string> dropped;
        for (const char *s : c.adds)
            dropped.push_back(name_of(fifo_add_unique(f.get(), S(s))));
        EXPECT_EQ(dropped, std::vector<std::string>(c.dropped.begin(), c.dropped.end())) << c.after;
        EXPECT_EQ(items(f.get()), c.after);
    }
}

TEST_F(RecentListTest, contains_counts_and_clears)
{
    fifo_ptr f(fifo_new(4));
    fifo_add_unique(f.get(), S("a"));
    fifo_add_unique(f.get(), S("b"));
    EXPECT_EQ(fifo_getitemcount(f.get()), 2);
    EXPECT_EQ(fifo_contains(f.get(), S("a")), 1);
    EXPECT_EQ(fifo_contains(f.get(), S("z")), 0);
    EXPECT_EQ(fifo_contains(f.get(), nullptr), 0);
    // A null item is ignored, so the null returned here does not mean that it was stored.
    EXPECT_EQ(fifo_add_unique(f.get(), nullptr), nullptr);
    EXPECT_EQ(items(f.get()), "b a");
    fifo_clear(f.get());
    EXPECT_EQ(fifo_getitemcount(f.get()), 0);
    // Clearing empties the list but keeps the list object, which later adds need.
    EXPECT_NE(f->f_list, nullptr);
    EXPECT_EQ(fifo_contains(f.get(), S("a")), 0);
    EXPECT_EQ(fifo_contains(f.get(), S("b")), 0);
    EXPECT_EQ(items(f.get()), "");
    // The cleared list takes items again and keeps its capacity.
    for (const char *s : {"c", "d", "e", "f", "g"})
        fifo_add_unique(f.get(), S(s));
    // Five items went into room for four, so c, the oldest, is gone.
    EXPECT_EQ(items(f.get()), "g f e d");

    EXPECT_EQ(fifo_getitemcount(nullptr), 0);
    EXPECT_EQ(fifo_contains(nullptr, S("a")), 0);
    EXPECT_EQ(fifo_add_unique(nullptr, S("a")), nullptr);
}

// Items are never the list's: freeing it must not treat them as objects.
struct item {
    // Comes first so that an item pointer can be used as an object pointer.
    t_object ob;
};
// Counts calls of item_free, which shows whether the list ever freed an item.
int g_item_frees;

void item_free(item *)
{
    ++g_item_frees;
}

TEST_F(RecentListTest, items_stay_with_their_owners)
{
    // No constructor is needed because the items are made directly with object_alloc.
    t_class *c = class_new("zovtest_recentitem", nullptr, fn_cast<method>(item_free), sizeof(item),
                           nullptr, 0);
    class_register(gensym("nobox"), c);
    auto *a = static_cast<item *>(object_alloc(c));
    auto *b = static_cast<item *>(object_alloc(c));
    g_item_frees = 0;
    {
        fifo_ptr f(fifo_new(1));
        fifo_add_unique(f.get(), a);
        // With room for one, the second add pushes out the first item and returns it, leaving its
        // owner to decide what to do.
        EXPECT_EQ(fifo_add_unique(f.get(), b), a);
        fifo_clear(f.get());
        // Added once more so that the list is not empty when it is freed at the end of this block,
        // which is the case the count below is about.
        fifo_add_unique(f.get(), a);
    }
    EXPECT_EQ(g_item_frees, 0);
    object_free(a);
    object_free(b);
    // The items were still whole: each is freed here once, by its owner.
    EXPECT_EQ(g_item_frees, 2);
}

TEST_F(RecentListTest, symbols_come_from_atoms_first_newest)
{
    // Without the forward flag the first atom ends up newest; with it the last one does. So with
    // room for 2, the atoms a b c leave a b in one case and c b in the other.
    const struct {
        t_atom_long capacity;
        const char *before;
        long flags;
        const char *after;
    } cases[] = {
        {5, "", 0, "a b c"},
        {5, "", FIFO_FLAG_FORWARD, "c b a"},
        {2, "", 0, "a b"},
        {2, "", FIFO_FLAG_FORWARD, "c b"},
        {5, "b", 0, "a b c b"},                    // without the unique flag copies stay
        {5, "b", FIFO_FLAG_UNIQUE, "a b c"},
        {5, "b", FIFO_FLAG_UNIQUE | FIFO_FLAG_FORWARD, "c b a"},
        {5, "z", FIFO_FLAG_UNIQUE, "a b c z"},
    };
    for (const auto &c : cases) {
        fifo_ptr f(fifo_new(c.capacity));
        // An empty text means that the case starts with an empty list.
        if (*c.before)
            fifo_add_unique(f.get(), S(c.before));
        t_atom atoms[3];
        atom_setsym(&atoms[0], S("a"));
        atom_setsym(&atoms[1], S("b"));
        atom_setsym(&atoms[2], S("c"));
        fifo_symbols_fromatoms(f.get(), 3, atoms, c.flags);
        EXPECT_EQ(items(f.get()), c.after) << c.flags << " " << c.before;
    }

    fifo_ptr f(fifo_new(5));
    t_atom mixed[2];
    atom_setlong(&mixed[0], 3);
    atom_setsym(&mixed[1], S("w"));
    fifo_symbols_fromatoms(f.get(), 2, mixed, 0);
    EXPECT_EQ(items(f.get()), " w") << "an atom without a symbol gives the empty symbol";
    // A count of zero, a negative count and missing atoms are all ignored, so the two items from
    // before remain.
    fifo_symbols_fromatoms(f.get(), 0, mixed, 0);
    fifo_symbols_fromatoms(f.get(), -1, mixed, 0);
    fifo_symbols_fromatoms(f.get(), 2, nullptr, 0);
    EXPECT_EQ(fifo_getitemcount(f.get()), 2);
}

TEST_F(RecentListTest, symbols_go_to_atoms_newest_first)
{
    fifo_ptr f(fifo_new(3));
    // Odd starting values show whether the call writes to the outs at all, which it must not do
    // for an empty list.
    long ac = 99;
    t_atom *av = reinterpret_cast<t_atom *>(1);
    fifo_symbols_toatoms_newestfirst(f.get(), &ac, &av);
    EXPECT_EQ(ac, 99) << "an empty list leaves the outs alone";
    EXPECT_EQ(av, reinterpret_cast<t_atom *>(1));

    for (const char *s : {"x", "y", "z", "y"})
        fifo_add_unique(f.get(), S(s));
    // Starting from zero and null makes the call allocate the atoms itself. The memory then
    // belongs to the caller, who frees it with sysmem_freeptr.
    ac = 0;
    av = nullptr;
    fifo_symbols_toatoms_newestfirst(f.get(), &ac, &av);
    ASSERT_EQ(ac, 3);
    ASSERT_NE(av, nullptr);
    std::vector<std::string> names;
    for (long i = 0; i < ac; ++i) {
        EXPECT_EQ(av[i].a_type, ATOM_SYMBOL);
        names.push_back(av[i].a_w.w_sym->s_name);
    }
    // The second y moved the first one to the front, so x, y, z, y reads y z x.
    EXPECT_EQ(names, (std::vector<std::string>{"y", "z", "x"}));
    EXPECT_EQ(sysmem_ptrsize(av), static_cast<t_ptr_size>(3 * sizeof(t_atom)));
    sysmem_freeptr(av);
    // With no count out or no list the call has to return without doing anything.
    fifo_symbols_toatoms_newestfirst(f.get(), nullptr, &av);
    fifo_symbols_toatoms_newestfirst(nullptr, &ac, &av);
}

TEST_F(RecentListTest, the_class_makes_lists_by_name)
{
    // Has to come before the lookup by name, which finds the class only once it is registered.
    fifo_ptr first(fifo_new(2)); // registers the class
    t_atom capacity;
    atom_setlong(&capacity, 2);
    auto *f = static_cast<t_fifo *>(object_new_typed(gensym("nobox"), gensym("fifo"), 1, &capacity));
    ASSERT_NE(f, nullptr);
    // The capacity comes from the first atom argument.
    EXPECT_EQ(f->f_capacity, 2);
    EXPECT_EQ(object_classname(f), gensym("fifo"));
    object_free(f);
}

}
