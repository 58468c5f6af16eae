/*
 * Checks an object that holds one symbol: made by class name, made directly, and found in a
 * linklist by that symbol. An object used alone is freed by its test, while those appended to a
 * list are freed with it.
 */
#include "core/object/messages/dispatch.h"
#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/symobject.h"

#include <gtest/gtest.h>

namespace {

class SymobjectTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
};

TEST_F(SymobjectTest, made_by_name_in_nobox_with_its_symbol)
{
    struct row {
        const char *what;
        long ac;
        t_symbol *arg;
        t_symbol *held;
    };
    const row rows[] = {
        {"with a symbol", 1, gensym("abc"), gensym("abc")},
        {"without arguments", 0, nullptr, ps_},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        t_atom a;
        atom_setsym(&a, r.arg);
        // In the second row the count is 0, so the atom is not an argument and sym falls back to
        // the empty symbol.
        auto *x = static_cast<t_symobject *>(object_new_typed(gensym("nobox"), gensym("symobject"), r.ac, &a));
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(object_classname(x), gensym("symobject"));
        EXPECT_EQ(x->sym, r.held);
        EXPECT_EQ(x->flags, 0);
        EXPECT_EQ(x->thing, nullptr);
        object_free(x);
    }
}

TEST_F(SymobjectTest, null_stands_for_the_empty_name)
{
    t_symobject *x = symobject_new(nullptr);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->sym, ps_);
    object_free(x);
}

TEST_F(SymobjectTest, matches_its_symbol_in_a_list_search)
{
    linklist *l = linklist_new();
    t_symobject *a = symobject_new(gensym("a"));
    t_symobject *b = symobject_new(gensym("b"));
    linklist_append(l, a);
    linklist_append(l, b);
    void *found = nullptr;
    // The list applies the match function to its items; a is the first item and must be passed
    // over for b.
    EXPECT_EQ(linklist_findfirst(l, &found, fn_cast<method>(symobject_linklist_match), gensym("b")), 1);
    EXPECT_EQ(found, b);
    EXPECT_EQ(symobject_linklist_match(a, gensym("b")), 0);
    // A null item simply does not match.
    EXPECT_EQ(symobject_linklist_match(nullptr, gensym("b")), 0);
    object_free(l); // the list owns and frees both
}

} // namespace
