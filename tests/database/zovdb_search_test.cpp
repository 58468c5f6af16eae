// The least package database: SQL LIKE as SQLite matches, the ORed search
// over its rows (box classes, pseudo-objects, rows added), the first query's
// column selection and distinct rows, and no search without the database.
#include "database/zovdb_search.h"

#include "core/object/interfaces/zov_core_init.h"
#include "support/kernel_fixture.h"
#include "ui/newobj/jnewobj.h"
#include "ui/newobj/substitute.h"
#include "zov/atom.h"
#include "zov/dictionary.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

t_symbol *s(const char *text)
{
    return gensym(text);
}

// Runs with the editor's flags, where the database searches.
class ZovdbSearchTest : public ::testing::Test {
protected:
    // The kernel is started with flags under which the database does not search; SetUp then
    // switches them for each test.
    static void SetUpTestSuite() { zov_test::kernel_init(ZOV_TARGET_EDITOR_NODB); }
    void SetUp() override
    {
        // The flags are global to the process, so they are saved here and put back in TearDown for
        // whatever runs next.
        saved_ = s_zov_target_flags.load();
        s_zov_target_flags = ZOV_TARGET_EDITOR | ZOV_TARGET_RTAPP;
        // The rows are global too. Clearing them before and after each test keeps the expected
        // lists exact.
        zovdb_rows_clear();
    }
    void TearDown() override
    {
        zovdb_rows_clear();
        // Queries live until here, so a test may change one and search with it again.
        for (t_dictionary *q : queries_)
            object_free(q);
        s_zov_target_flags = saved_;
    }

    // Adds one row, its columns in the order given, which is also the order search() shows them
    // in.
    static void add_row(std::initializer_list<std::pair<const char *, const char *>> columns)
    {
        t_dictionary *d = dictionary_new();
        for (const auto &c : columns)
            dictionary_appendsym(d, s(c.first), s(c.second));
        zovdb_rows_add(d);
        // The dictionary is freed right after the call, so the table must hold its own copy of the
        // row.
        object_free(d);
    }

    // A query of key and pattern pairs; a repeated key adds a value.
    t_dictionary *query(std::initializer_list<std::pair<const char *, const char *>> pairs)
    {
        t_dictionary *d = dictionary_new();
        // A dictionary has one entry per key, so a second append would replace the first value.
        // The values are therefore gathered per key first: two pairs for "_tags" end as one entry
        // of two atoms. A vector keeps the keys in the order they first came.
        std::vector<std::pair<std::string, std::vector<t_atom>>> keys;
        for (const auto &p : pairs) {
            t_atom a;
            atom_setsym(&a, s(p.second));
            auto it = keys.begin();
            // A linear search is enough for the few keys of a query.
            while (it != keys.end() && it->first != p.first)
                ++it;
            if (it == keys.end())
                keys.push_back({p.first, {a}});
            else
                it->second.push_back(a);
        }
        for (auto &k : keys)
            dictionary_appendatoms(d, s(k.first.c_str()), static_cast<long>(k.second.size()), k.second.data());
        queries_.push_back(d);
        return d;
    }

    // The search's rows, each as "column=value" pairs joined by spaces.
    std::vector<std::string> search(std::vector<t_dictionary *> qs, long *result = nullptr)
    {
        // The result dictionary holds the row objects, so every row is turned into text before it
        // is freed.
        t_dictionary *r = dictionary_new();
        long got = zovdb_search_or(r, static_cast<long>(qs.size()), qs.data());
        if (result)
            *result = got;
        std::vector<std::string> rows;
        long ac = 0;
        t_atom *av = nullptr;
        // Without a "results" entry the loop is skipped, and the caller gets an empty list.
        if (dictionary_getatoms(r, s("results"), &ac, &av) == ERR_NONE)
            for (long i = 0; i < ac; ++i) {
                auto *row = static_cast<t_dictionary *>(atom_getobj(av + i));
                long n = 0;
                t_symbol **keys = nullptr;
                std::string text;
                // The ordered keys make the text predictable. The key array is allocated for this
                // call and goes back through dictionary_freekeys.
                dictionary_getkeys_ordered(row, &n, &keys);
                for (long k = 0; k < n; ++k) {
                    // The value starts as "" so that a column that cannot be read as a string
                    // still prints, as "column=".
                    const char *value = "";
                    dictionary_getstring(row, keys[k], &value);
                    text += (k ? " " : "") + std::string(keys[k]->s_name) + "=" + value;
                }
                dictionary_freekeys(row, n, keys);
                rows.push_back(text);
            }
        object_free(r);
        return rows;
    }

private:
    unsigned int saved_ = 0;
    std::vector<t_dictionary *> queries_;
};

// In this table a C "\\" is one backslash, so "a\\%" is the three characters a, backslash and
// percent. For "a%c%e" on "abcdf", the second "%" can take "d" or "df", but no "e" is left for the
// end, so there is no match.
TEST(ZovdbLike, matches_as_sqlite_does)
{
    struct {
        const char *pattern, *text;
        bool match;
    } cases[] = {
        {"abc", "abc", true},
        {"abc", "ABC", true},       // ASCII letters ignore case
        {"ab", "abc", false},       // the whole text must match
        {"", "", true},
        {"", "a", false},
        {"a%", "a", true},          // "%" takes an empty run
        {"a%", "abc", true},
        {"%c", "abc", true},
        {"%b%", "abc", true},
        {"%x%", "abc", false},
        {"a%c%e", "abcde", true},
        {"a%c%e", "abcdf", false},
        {"a_c", "abc", true},
        {"a_c", "ac", false},       // "_" takes exactly one character
        {"a_c", "a\xc3\xa9" "c", true}, // one character of two bytes
        {"%_", "", false},
        {"%__", "ab", true},
        {"%__", "a", false},
        {"\xc3\xa9", "\xc3\x89", false}, // only ASCII folds
        {"a\\%", "a%", true},       // escaped wildcards are literal
        {"a\\%", "ab", false},
        {"a\\_c", "a_c", true},
        {"a\\_c", "abc", false},
        {"a\\\\b", "a\\b", true},
        {"a\\", "a", false},        // a trailing escape matches nothing
        {"a\\", "a\\", false},
        {"%.me%", "zl.meter", true},
        {"%.me%", "meter", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(zovdb_like(c.pattern, c.text, '\\'), c.match) << c.pattern << " / " << c.text;
    // Without an escape character the backslash is an ordinary one.
    EXPECT_TRUE(zovdb_like("a\\", "a\\", 0));
    // A null pattern matches nothing and must not be read.
    EXPECT_FALSE(zovdb_like(nullptr, "a", '\\'));
}

// Values within one query must all hold, while several queries add up their rows.
TEST_F(ZovdbSearchTest, ors_the_queries_and_ands_each_querys_values)
{
    add_row({{"_name", "db.alpha"}, {"_kind", "object"}, {"_status", ""}, {"_tags", "abstraction sound"}});
    add_row({{"_name", "db.beta"}, {"_kind", "patcher"}, {"_status", ""}, {"_tags", "abstraction"}});
    add_row({{"_name", "db.gamma"}, {"_kind", "patcher"}, {"_status", "broken"}, {"_tags", "abstraction"}});
    // This row has no "_tags" column at all, which is not the same as an empty one.
    add_row({{"_name", "db.delta"}, {"_kind", "object"}, {"_status", ""}});

    // The name and kind fit beta and gamma. An empty pattern matches only an empty text, so gamma
    // with its "broken" drops out. Without a "select" the row comes back with all its columns.
    EXPECT_EQ(search({query({{"_name", "db.%"}, {"_kind", "patcher"}, {"_status", ""}})}),
              (std::vector<std::string>{"_name=db.beta _kind=patcher _status= _tags=abstraction"}));
    // Both values of one key must match; a row without the column matches
    // no comparison of it.
    EXPECT_EQ(search({query({{"_tags", "%abstraction%"}, {"_tags", "%sound%"}, {"select", "_name"}})}),
              (std::vector<std::string>{"_name=db.alpha"}));
    // "%" would match even an empty text, yet db.delta is left out because it has no such column.
    EXPECT_EQ(search({query({{"_name", "db.%"}, {"_tags", "%"}, {"select", "_name"}})}),
              (std::vector<std::string>{"_name=db.alpha", "_name=db.beta", "_name=db.gamma"}));
    // The union in table order, whichever query matched.
    EXPECT_EQ(search({query({{"_name", "DB.DELTA"}, {"select", "_name"}}), query({{"_name", "db.alpha"}})}),
              (std::vector<std::string>{"_name=db.alpha", "_name=db.delta"}));
    // A search without hits gives an empty list.
    EXPECT_TRUE(search({query({{"_name", "nothing%"}})}).empty());
}

// The three rows differ in description or in letter case, so it depends on the chosen columns
// which of them look the same.
TEST_F(ZovdbSearchTest, the_first_query_selects_columns_and_distinct_rows)
{
    add_row({{"_name", "dup.one"}, {"_kind", "object"}, {"_desc", "first"}});
    add_row({{"_name", "dup.one"}, {"_kind", "object"}, {"_desc", "second"}});
    add_row({{"_name", "DUP.ONE"}, {"_kind", "object"}});

    // Both "select" pairs go into one entry of two atoms, naming two columns.
    t_dictionary *first = query({{"_name", "dup.%"}, {"select", "_name"}, {"select", "_kind"}});
    // Without "distinct" the two rows that look equal once "_desc" is gone are both returned.
    EXPECT_EQ(search({first}), (std::vector<std::string>{"_name=dup.one _kind=object", "_name=dup.one _kind=object",
                                                         "_name=DUP.ONE _kind=object"}));
    // The same query runs again with one option more. Rows are now compared by the selected
    // columns, and with their case: DUP.ONE stays beside dup.one although the pattern ignores
    // case.
    dictionary_appendlong(first, s("distinct"), 1);
    EXPECT_EQ(search({first}), (std::vector<std::string>{"_name=dup.one _kind=object", "_name=DUP.ONE _kind=object"}));
    // A later query's options don't apply.
    t_dictionary *later = query({{"_name", "dup.%"}, {"select", "_desc"}});
    dictionary_appendlong(later, s("distinct"), 1);
    // The first query matches nothing but still decides the options. It has none, so all three
    // rows come back, and the "distinct" of the second has no effect.
    EXPECT_EQ(search({query({{"_name", "nothing"}}), later}).size(), 3u);
}

TEST_F(ZovdbSearchTest, holds_box_classes_and_pseudo_objects)
{
    // Registering the box class is what puts "newobj" among the rows; no row is added by hand
    // here.
    jnewobj_initclass();
    fakeobject_register(s("zdb_defined"), "pkg", "tag1 tag2");
    // A second registration under the same name replaces the first, so one row is left with the
    // later package and tags.
    fakeobject_register(s("zdb_defined"), "pkg2", "tag3");
    EXPECT_EQ(search({query({{"_name", "newob%"}, {"_kind", "object"}, {"select", "_name"}})}),
              (std::vector<std::string>{"_name=newobj"}));
    EXPECT_EQ(search({query({{"_name", "zdb_defined"}, {"_status", ""}, {"select", "_kind"}, {"select", "_tags"},
                             {"select", "_package"}})}),
              (std::vector<std::string>{"_kind=fakeobject _tags=tag3 _package=pkg2"}));
}

TEST_F(ZovdbSearchTest, searches_nothing_without_the_database)
{
    // The row goes in while the flags still allow a search, so the empty result below comes from
    // the flags and not from an empty table.
    add_row({{"_name", "nodb.one"}});
    s_zov_target_flags = ZOV_TARGET_EDITOR_NODB;
    long result = 0;
    EXPECT_TRUE(search({query({{"_name", "%"}})}, &result).empty());
    // -1 says that no search took place. A search that ran and found nothing answers 0, as at the
    // end of this test.
    EXPECT_EQ(result, -1);
    // Nor does it take pseudo-objects then.
    fakeobject_register(s("zdb_nodb_defined"), "", "");
    // With the flags back, the search runs again but finds no row: a pseudo-object registered in
    // the meantime is not added later.
    s_zov_target_flags = ZOV_TARGET_EDITOR;
    EXPECT_TRUE(search({query({{"_name", "zdb_nodb_defined"}})}, &result).empty());
    EXPECT_EQ(result, 0);
}

}
