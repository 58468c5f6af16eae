// A query by kind over the file index: its callback's rows become the two
// lists, its label is the one it was made with, and a failing or missing
// callback finds nothing.
#include "database/index/querykind.h"

#include "database/index/zovdb.h"
#include "support/zovdb_suite.h"
#include "zov/atom.h"
#include "zov/common_symbols.h"
#include "zov/db.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// What the callback was handed, for the test to read.
struct heard {
    t_object *query = nullptr;
    void *arg1 = nullptr, *arg2 = nullptr;
};

// The callback receives only the query object, so it reaches its context by casting back to the
// struct; the query must therefore have been made with a heard. The two symbol list outputs stay
// untouched, which leaves the lists to be built from the result's rows. arg1 has to be a C string,
// as it is formatted into the SQL.
t_zov_err objects_of_kind(t_object *x, t_db_result **result, t_symbol ***, t_symbol ***, void *arg1, void *arg2)
{
    auto *h = static_cast<heard *>(reinterpret_cast<t_querykind *>(x)->context);
    h->query = x;
    h->arg1 = arg1;
    h->arg2 = arg2;
    return zovdb_query(result, "SELECT _name, _kind FROM _things WHERE _kind = '%s' ORDER BY _name",
                       static_cast<const char *>(arg1));
}

// Fills in a result and still reports failure, so the test can tell that rows from a failed
// callback are not used.
t_zov_err failing(t_object *, t_db_result **result, t_symbol ***, t_symbol ***, void *, void *)
{
    zovdb_query(result, "SELECT _name, _kind FROM _things");
    return ERR_FAILED;
}

class querykind_test : public zov_test::zovdb_suite {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(start_suite(querykind_initclass));
        // Inserted out of alphabetical order, so that alpha before beta in the results can only
        // come from the callback's ORDER BY.
        const char *rows[][2] = {{"qk.beta", "object"}, {"qk.alpha", "object"}, {"qk.gamma", "patcher"}};
        for (const auto &r : rows)
            zovdb_query_bound(nullptr, "INSERT INTO _things (_name, _kind, _status) VALUES (?, ?, '')", 2, r);
    }
    static void TearDownTestSuite() { stop_suite(); }

    static t_object *make(const char *name, const char *label, t_querykind_fn fn, void *context)
    {
        return static_cast<t_object *>(object_new(_sym_nobox, gensym("querykind"), gensym(name), gensym(label),
                                                  reinterpret_cast<void *>(fn), context));
    }
    // Copies the names out, so the result stays valid after the list is freed. A null list gives
    // an empty vector; the list itself still belongs to the caller.
    static std::vector<std::string> names(t_symbol **list, long count)
    {
        std::vector<std::string> out;
        for (long i = 0; list && i < count; ++i)
            out.push_back(list[i]->s_name);
        return out;
    }
};

TEST_F(querykind_test, the_callbacks_rows_become_the_two_lists)
{
    heard h;
    t_object *q = make("objects", "Objects", objects_of_kind, &h);
    ASSERT_NE(q, nullptr);
    long count = -1;
    t_symbol **first = nullptr, **second = nullptr;
    // object_method returns a pointer, so the error code has to be read back out of it as an
    // integer.
    const auto answer = reinterpret_cast<intptr_t>(
        object_method(q, gensym("execute"), &count, &first, &second, const_cast<char *>("object"), &h));
    EXPECT_EQ(answer, ERR_NONE);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(names(first, count), (std::vector<std::string>{"qk.alpha", "qk.beta"}));
    EXPECT_EQ(names(second, count), (std::vector<std::string>{"object", "object"}));
    EXPECT_EQ(h.query, q) << "the callback reads its context";
    EXPECT_STREQ(static_cast<const char *>(h.arg1), "object");
    EXPECT_EQ(h.arg2, &h);
    // The caller owns both arrays and frees them, but not the symbols they point to.
    sysmem_freeptr(first);
    sysmem_freeptr(second);

    // The second list is optional.
    first = nullptr;
    object_method(q, gensym("execute"), &count, &first, nullptr, const_cast<char *>("patcher"), nullptr);
    EXPECT_EQ(names(first, count), (std::vector<std::string>{"qk.gamma"}));
    sysmem_freeptr(first);

    t_symbol *label = nullptr;
    EXPECT_EQ(object_method(q, gensym("getlabel"), &label), gensym("Objects"));
    EXPECT_EQ(label, gensym("Objects"));
    object_free(q);
}

TEST_F(querykind_test, a_failing_or_missing_callback_finds_nothing)
{
    // The cast gives both elements of the braced list the same type; a bare nullptr would keep the
    // compiler from deducing one.
    for (t_querykind_fn fn : {&failing, static_cast<t_querykind_fn>(nullptr)}) {
        t_object *q = make("clippings", "Clippings", fn, nullptr);
        ASSERT_NE(q, nullptr);
        long count = -1;
        // The outputs start as a count of -1 and non-null pointers, so the 0 and nulls below show
        // that execute resets them even when it fails.
        t_symbol **first = reinterpret_cast<t_symbol **>(q), **second = first;
        EXPECT_NE(reinterpret_cast<intptr_t>(object_method(q, gensym("execute"), &count, &first, &second)), ERR_NONE);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(first, nullptr);
        EXPECT_EQ(second, nullptr);
        object_free(q);
    }
}

}
