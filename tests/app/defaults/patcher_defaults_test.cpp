// Patcher defaults: a patcher's own value, else the nearest enclosing
// patcher's, else the global one; removal never walks.
#include "zov/patcher_defaults.h"

#include "core/object/messages/dispatch.h"
#include "support/atom_builders.h"
#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

using zov_test::L;
using zov_test::S;

namespace {

// Enough of a patcher: its enclosing patcher.
struct nested {
    // First in the struct, so the pointer from object_alloc serves as both types and make can
    // return the address of this member.
    t_object ob;
    t_object *parent;
};

// The class is built and registered once, on the first call, and shared from then on. Its
// "parentpatcher" attribute exposes the parent field by name, so code that does not know this
// struct can still follow the chain outwards.
t_class *nested_class()
{
    static t_class *c = [] {
        t_class *k = class_new("h61nested", nullptr, nullptr, sizeof(nested), nullptr, 0);
        class_addattr(k, attr_offset_new("parentpatcher", _sym_object, 0, nullptr, nullptr, offsetof(nested, parent)));
        class_register(_sym_nobox, k);
        return k;
    }();
    return c;
}

class patcher_defaults_test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init_editor(); }
    void SetUp() override
    {
        // Built from the outside in, since each patcher takes its parent when it is made. The
        // chain is subsub, then sub, then top, whose parent is null.
        top = make(nullptr);
        sub = make(top);
        subsub = make(sub);
    }
    void TearDown() override
    {
        // Innermost first, so that no living patcher points at a parent already freed.
        for (t_object *p : {subsub, sub, top})
            object_free(p);
        for (t_object *p : {top, sub, subsub, all})
            patcher_removedefault(p, key);
    }
    t_object *make(t_object *parent)
    {
        auto *x = static_cast<nested *>(object_alloc(nested_class()));
        x->parent = parent;
        return &x->ob;
    }
    // The first atom of the value that applies, as text; "none" for -1.
    std::string lookup(t_object *p)
    {
        // The buffer has room for four atoms; the longest list stored by these tests has three.
        long n = 0;
        t_atom av[4];
        if (patcher_getdefault(p, key, &n, av) != 0)
            return "none";
        // Atoms are joined by single spaces, so the list 1, two, 3 reads "1 two 3". A stored list
        // of no atoms gives an empty text, which differs from "none".
        std::string text;
        for (long i = 0; i < n; ++i)
            text += (i ? " " : "") + std::string(atom_gettype(av + i) == ATOM_SYMBOL
                                                     ? atom_getsym(av + i)->s_name
                                                     : std::to_string(atom_getlong(av + i)).c_str());
        return text;
    }
    void set(t_object *p, t_atom value) { patcher_setdefault(p, key, 1, &value); }

    t_symbol *key = gensym("h61key");
    // A marker for the global value and not an object, so TearDown removes its default but does
    // not free it.
    t_object *all = reinterpret_cast<t_object *>(-1);
    t_object *top = nullptr, *sub = nullptr, *subsub = nullptr;
};

TEST_F(patcher_defaults_test, nothing_stored_answers_minus_one)
{
    EXPECT_EQ(lookup(top), "none");
    // Removing what was never stored is reported as -1 and is otherwise harmless, which TearDown
    // relies on when it removes the key from each owner.
    EXPECT_EQ(patcher_removedefault(top, gensym("h61never")), -1);
}

TEST_F(patcher_defaults_test, values_apply_from_the_patcher_outwards)
{
    set(top, S("outer"));
    EXPECT_EQ(lookup(subsub), "outer");
    set(sub, S("inner"));
    // Lookup goes outwards only: the value on sub is seen by sub and subsub, but not by top, which
    // encloses them.
    EXPECT_EQ(lookup(top), "outer");
    EXPECT_EQ(lookup(sub), "inner");
    EXPECT_EQ(lookup(subsub), "inner");
    set(sub, L(3)); // replaces the earlier value
    EXPECT_EQ(lookup(subsub), "3");
    // A null patcher has no chain to walk and no global value is stored yet, so nothing applies.
    // The next test stores one and the same call then finds it.
    EXPECT_EQ(lookup(nullptr), "none");
}

TEST_F(patcher_defaults_test, the_global_value_applies_where_no_patcher_has_one)
{
    set(all, S("global"));
    EXPECT_EQ(lookup(subsub), "global");
    EXPECT_EQ(lookup(nullptr), "global");
    set(top, S("outer"));
    // The global value is the last resort, so even one set two levels out, on top, wins over it.
    EXPECT_EQ(lookup(subsub), "outer");
}

TEST_F(patcher_defaults_test, removal_takes_only_the_patchers_own_value)
{
    set(top, S("outer"));
    set(sub, S("inner"));
    EXPECT_EQ(patcher_removedefault(sub, key), 0);
    EXPECT_EQ(lookup(subsub), "outer");
    // subsub inherits "outer" at this point, yet removal answers -1 because it holds no value
    // itself. Otherwise removing from an inner patcher could silently change its parents.
    EXPECT_EQ(patcher_removedefault(subsub, key), -1);
    EXPECT_EQ(patcher_removedefault(sub, key), -1);
    EXPECT_EQ(lookup(sub), "outer");
}

TEST_F(patcher_defaults_test, the_stored_list_is_a_copy)
{
    t_atom values[3] = {L(1), S("two"), L(3)};
    patcher_setdefault(top, key, 3, values);
    // Changing the caller's array after the call must not reach the stored list, which still
    // starts with 1.
    atom_setlong(values, 99);
    EXPECT_EQ(lookup(sub), "1 two 3");
    // An empty list counts as a stored value: the lookup succeeds with 0 and brings n from 7 down
    // to 0. With nothing to copy out, the null buffer is acceptable.
    patcher_setdefault(top, key, 0, nullptr);
    long n = 7;
    EXPECT_EQ(patcher_getdefault(top, key, &n, nullptr), 0);
    EXPECT_EQ(n, 0);
}

}
