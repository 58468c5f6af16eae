// The search with the file index running: the index's rows, then the
// in-memory ones, the first query's options over both.
#include "database/index/zovdb.h"
#include "database/zovdb_search.h"

#include "app/interfaces/interfaces.h"
#include "core/object/interfaces/zovdb_interface.h"
#include "support/zovdb_suite.h"
#include "ui/newobj/jnewobj.h"
#include "zov/atom.h"
#include "zov/db.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using rows_t = std::vector<std::string>;

// "column=value" pairs of each answered row, joined by spaces.
rows_t results_of(t_dictionary *r)
{
    // An answer without a "results" entry gives an empty list, so the tests read "nothing found"
    // the same way whether the entry is absent or empty.
    rows_t rows;
    long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(r, gensym("results"), &ac, &av) == ERR_NONE)
        for (long i = 0; i < ac; ++i) {
            auto *row = static_cast<t_dictionary *>(atom_getobj(av + i));
            long n = 0;
            t_symbol **keys = nullptr;
            std::string text;
            // The ordered keys make the text follow the order of the columns in the answer; the
            // tests compare these texts literally. The key array has to be handed back with
            // dictionary_freekeys.
            dictionary_getkeys_ordered(row, &n, &keys);
            for (long k = 0; k < n; ++k) {
                const char *value = "";
                dictionary_getstring(row, keys[k], &value);
                text += (k ? " " : "") + std::string(keys[k]->s_name) + "=" + value;
            }
            dictionary_freekeys(row, n, keys);
            rows.push_back(text);
        }
    return rows;
}

// The index rows are inserted once and shared, while queries and in-memory rows belong to a single
// test and are cleared after it.
class zovdb_search_index : public zov_test::zovdb_suite {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(start_suite(jnewobj_initclass));
        // Two rows share name and kind so that @distinct has something to join, one description
        // holds an apostrophe, one name holds both LIKE wildcards, and "newobj" is also the name
        // of a registered box class.
        struct thing {
            const char *name, *kind, *desc;
        } things[] = {
            {"si.alpha", "object", "first"}, {"si.beta", "patcher", "it's quoted"},
            {"si.beta", "patcher", "again"}, {"si_percent%", "object", ""},
            {"newobj", "object", "the box"},
        };
        for (const thing &t : things) {
            const char *values[] = {t.name, t.kind, t.desc};
            zovdb_query_bound(nullptr, "INSERT INTO _things (_name, _kind, _desc, _status) VALUES (?, ?, ?, '')", 3,
                              values);
        }
    }
    static void TearDownTestSuite() { stop_suite(); }
    // Clearing the in-memory rows keeps a row added by one test out of the answers of the next.
    void TearDown() override
    {
        for (t_dictionary *d : made_)
            object_free(d);
        zovdb_rows_clear();
    }

    t_dictionary *q(const char *text)
    {
        // The query goes in through "%s", so the percent signs of its patterns are not read as
        // format directives. The dictionary is remembered in made_ and freed by TearDown, not by
        // the test.
        t_dictionary *d = dictionary_sprintf("%s", text);
        made_.push_back(d);
        return d;
    }
    rows_t search(std::vector<t_dictionary *> qs, long *answer = nullptr)
    {
        t_dictionary *r = dictionary_new();
        const long got = zovdb_search_or(r, static_cast<long>(qs.size()), qs.data());
        if (answer)
            *answer = got;
        // The rows are copied into strings before the answer is freed; no pointer into the
        // dictionary is kept.
        rows_t rows = results_of(r);
        object_free(r);
        return rows;
    }

    std::vector<t_dictionary *> made_;
};

TEST_F(zovdb_search_index, index_rows_come_first_then_the_in_memory_ones)
{
    t_dictionary *row = dictionary_sprintf("@_name si.added @_kind object");
    // The caller still owns its dictionary after this call and frees it at once; the row must
    // nevertheless turn up in the search that follows.
    zovdb_rows_add(row);
    object_free(row);
    // "si%" with the kind object takes si.alpha and si_percent% from the index and leaves out the
    // two si.beta patchers. The added row comes last, because in-memory rows follow the indexed
    // ones.
    EXPECT_EQ(search({q("@_name si% @_kind object @select _name")}),
              (rows_t{"_name=si.alpha", "_name=si_percent%", "_name=si.added"}));
    // The groups are ORed; a later query's options do not count.
    EXPECT_EQ(search({q("@_name si.alpha @select _name _desc"), q("@_kind patcher @select _kind @distinct 1"),
                      q("@_name nothing")}),
              (rows_t{"_name=si.alpha _desc=first", "_name=si.beta _desc=it's quoted", "_name=si.beta _desc=again"}));
}

TEST_F(zovdb_search_index, distinct_spans_both_and_an_indexed_class_comes_once)
{
    // Both patcher rows become alike once only _name is selected, so one remains. With _desc
    // selected as well, as in the test above, they differ.
    EXPECT_EQ(search({q("@_kind patcher @select _name @distinct 1")}), (rows_t{"_name=si.beta"}));
    // "newobj" is a box class and an index row.
    EXPECT_EQ(search({q("@_name newobj @_kind object @select _name _kind")}), (rows_t{"_name=newobj _kind=object"}));
}

TEST_F(zovdb_search_index, patterns_are_bound_and_escaped)
{
    // The apostrophe is part of the value and the % still works as a wildcard, which finds "it's
    // quoted".
    EXPECT_EQ(search({q("@_desc \"it's%\" @select _name")}), (rows_t{"_name=si.beta"}));
    // Four backslashes in the source are two in the query text. The escape makes _ and % stand for
    // themselves, so only the name that really contains them matches.
    EXPECT_EQ(search({q("@_name si\\\\_percent\\\\% @select _name")}), (rows_t{"_name=si_percent%"}));
    // The whole text is compared as one name. Were it read as SQL, the OR would match every row;
    // as a value it matches none.
    EXPECT_EQ(search({q("@_name \"x' OR 1=1 --\" @select _name")}), rows_t{});
}

// Covers an unknown column in the select list, an unknown column in the condition, a query with
// options but no condition, and SQL text in place of a column. Each answers 0 and leaves the
// result without a "results" entry, unlike the refused calls of the next test, which answer -1.
TEST_F(zovdb_search_index, names_that_are_no_columns_answer_nothing)
{
    for (const char *text : {"@_name si.% @select _name, _nope", "@_nope x", "@select _name",
                             "@_name si.% @select \"_name FROM _things; --\""}) {
        long answer = -2;
        t_dictionary *r = dictionary_new();
        t_dictionary *one = q(text);
        answer = zovdb_search_or(r, 1, &one);
        EXPECT_EQ(answer, 0) << text;
        EXPECT_FALSE(dictionary_hasentry(r, gensym("results"))) << text;
        object_free(r);
    }
}

// One bad query refuses the whole call: the good query in front of it must not leave any rows in
// the answer.
TEST_F(zovdb_search_index, no_query_a_missing_one_or_an_empty_one_is_refused)
{
    t_dictionary *good = q("@_name si.alpha");
    t_dictionary *empty = dictionary_new();
    made_.push_back(empty);
    const struct {
        const char *what;
        std::vector<t_dictionary *> queries;
        // The count is given apart from the vector so that it can disagree with it, as the -1
        // beside one valid query does.
        long count;
    } cases[] = {
        {"no query", {}, 0},
        {"a negative count", {good}, -1},
        {"a missing second query", {good, nullptr}, 2},
        {"a query without keys", {good, empty}, 2},
    };
    for (const auto &c : cases) {
        t_dictionary *r = dictionary_new();
        // An empty vector is passed as a plain null pointer, which makes the first case one
        // without any query array.
        t_dictionary **queries = c.queries.empty() ? nullptr : const_cast<t_dictionary **>(c.queries.data());
        EXPECT_EQ(zovdb_search_or(r, c.count, queries), -1) << c.what;
        EXPECT_FALSE(dictionary_hasentry(r, gensym("results"))) << c.what;
        object_free(r);
    }
}

TEST_F(zovdb_search_index, exported_calls_and_the_table_answer_from_the_index)
{
    t_dictionary *r = dictionary_new();
    EXPECT_EQ(zovdb_search_sprintf(r, "@_name %s @select _desc", "si.alpha"), 0);
    EXPECT_EQ(results_of(r), rows_t{"_desc=first"});
    object_free(r);
    r = dictionary_new();
    // This call takes the query first and the answer second, the reverse of zovdb_search_sprintf
    // above.
    EXPECT_EQ(interface_zovdb_search(q("@_name si.alpha @select _kind"), r), 0);
    EXPECT_EQ(results_of(r), rows_t{"_kind=object"});
    object_free(r);
}

} // namespace
