// The candidates an object box offers the completion pop-up: database
// records by the mode's queries, alias names, the typing history, and the
// classes of another domain's name space with their marks.
#include "ui/newobj/completion.h"

#include "core/object/interfaces/zov_core_init.h"
#include "core/object/messages/dispatch.h"
#include "database/help_open.h"
#include "database/refpage.h"
#include "database/zovdb_search.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "support/kernel_fixture.h"
#include "support/fake_history.h"
#include "support/patcher_fixture.h"
#include "ui/newobj/jnewobj.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/kernel.h"
#include "zov/nametab.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

t_symbol *s(const char *text)
{
    return gensym(text);
}

// The answer to one query: "name:kind" in order, the history table's
// entries, and whether the arrays were given at all.
struct answer {
    std::vector<std::string> candidates;
    std::map<std::string, t_atom_long> history;
    bool arrays = false, table = false;
    char sortflag = 0;
};

class CompletionQueryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init(ZOV_TARGET_EDITOR_NODB);
        jnewobj_initclass();
        // The alias table: names that begin with "qz", one with it inside.
        for (const char *name : {"qzalias", "qzmetro", "xqzinside", "q1alias"})
            nametab_add(s(name), s("qz_aliases.zvo"), nullptr, nullptr);
    }
    void SetUp() override
    {
        saved_flags_ = s_zov_target_flags.load();
        s_zov_target_flags = ZOV_TARGET_EDITOR | ZOV_TARGET_RTAPP;
        zovdb_rows_clear();
        t_dictionary *d = zov_test::box_dictionary({{"zovclass", "newobj"}, {"text", "qz"}});
        box_ = reinterpret_cast<t_jbox *>(newobject_fromdictionary(p_.patcher(), d));
        object_free(d);
        ASSERT_NE(box_, nullptr);
        ASSERT_EQ(box_->b_patcher, p_.patcher());
    }
    void TearDown() override
    {
        zovdb_rows_clear();
        s_zov_target_flags = saved_flags_;
    }

    static void row(const char *name, const char *kind, const char *tags = "", const char *desc = "",
                    const char *status = "")
    {
        t_dictionary *d = dictionary_new();
        dictionary_appendsym(d, s("_name"), s(name));
        dictionary_appendsym(d, s("_kind"), s(kind));
        dictionary_appendsym(d, s("_status"), s(status));
        dictionary_appendsym(d, s("_tags"), s(tags));
        dictionary_appendsym(d, s("_desc"), s(desc));
        zovdb_rows_add(d);
        object_free(d);
    }

    answer query(const char *text, long mode) const
    {
        answer a;
        long count = -1;
        t_symbol **names = nullptr, **kinds = nullptr;
        t_hashtab *history = nullptr;
        object_method(box_, s("autocompletion_query"), const_cast<char *>(text), reinterpret_cast<void *>(mode),
                      &count, &names, &kinds, &history, &a.sortflag);
        a.arrays = names && kinds;
        for (long i = 0; a.arrays && i < count; ++i)
            a.candidates.push_back(std::string(names[i]->s_name) + ":" + kinds[i]->s_name);
        EXPECT_EQ(count, static_cast<long>(a.candidates.size())) << text;
        if (names)
            sysmem_freeptr(names);
        if (kinds)
            sysmem_freeptr(kinds);
        if ((a.table = history != nullptr)) {
            long n = 0;
            t_symbol **keys = nullptr;
            hashtab_getkeys(history, &n, &keys);
            for (long i = 0; i < n; ++i) {
                t_atom_long rank = 0;
                hashtab_lookuplong(history, keys[i], &rank);
                a.history[keys[i]->s_name] = rank;
            }
            if (keys)
                sysmem_freeptr(keys);
            object_free(history);
        }
        return a;
    }

    zov_test::patcher_fixture p_;
    t_jbox *box_ = nullptr;

private:
    unsigned int saved_flags_ = 0;
    zov_test::fake_history history_;
};

using strings = std::vector<std::string>;

// Alias names come in the table's order: compare the tail as a set.
strings sorted_from(strings v, size_t from)
{
    std::sort(v.begin() + static_cast<long>(std::min(from, v.size())), v.end());
    return v;
}

TEST_F(CompletionQueryTest, mode_0_offers_names_that_begin_with_the_text_then_aliases)
{
    row("qzmeter", "object");
    row("QZMeter", "object");                     // the same name in other case: once, the first
    row("qzabs", "patcher", "sound abstraction");  // an abstraction
    row("qzplain", "patcher", "sound");            // a patcher that is not one
    row("qzdefined", "fakeobject");
    row("qzbroken", "object", "", "", "missing");  // a record with a status is never offered
    row("zl.qzdotted", "object");
    row("QZALIAS", "object");                      // hides the alias of that name

    answer a = query("qz", 0);
    EXPECT_EQ(a.sortflag, 1);
    EXPECT_EQ(sorted_from(a.candidates, 4),
              (strings{"qzmeter:object", "qzabs:patcher", "qzdefined:fakeobject", "QZALIAS:object", "qzmetro:object"}));
}

TEST_F(CompletionQueryTest, mode_1_offers_dotted_names_and_aliases_holding_the_text_but_none_that_begin_with_it)
{
    row("qzmeter", "object");
    row("zl.qzdotted", "object");
    row("zl.QZupper", "object");
    row("pkg.qzfake", "fakeobject");
    row("qz.qzself", "object");       // begins with the text: mode 0 offered it
    row("xqzplain", "object");        // holds the text but not after a dot
    row("zl.qzabs", "patcher", "abstraction");

    EXPECT_EQ(sorted_from(query("qz", 1).candidates, 3),
              (strings{"zl.qzdotted:object", "zl.QZupper:object", "pkg.qzfake:fakeobject", "xqzinside:object"}));
}

TEST_F(CompletionQueryTest, a_single_character_gets_no_alias_names)
{
    row("q1record", "object");
    row("x.q1dotted", "object");
    for (long mode : {0, 1}) {
        strings got = query("q", mode).candidates;
        EXPECT_EQ(std::count(got.begin(), got.end(), "q1alias:object"), 0) << mode;
        EXPECT_EQ(std::count(got.begin(), got.end(), "xqzinside:object"), 0) << mode;
        EXPECT_EQ(std::count(got.begin(), got.end(), mode ? "x.q1dotted:object" : "q1record:object"), 1) << mode;
    }
    EXPECT_EQ(query("q1", 0).candidates, (strings{"q1record:object", "q1alias:object"}));
}

TEST_F(CompletionQueryTest, modes_2_and_3_search_descriptions_and_tags_too)
{
    row("zl.qzx", "object");                                   // dotted name
    row("aqzb", "object");                                     // name anywhere
    row("descobj", "object", "", "counts qz things");          // description
    row("descabs", "patcher", "abstraction", "a qz patch");    // abstraction by description
    row("descpatch", "patcher", "", "a qz patch");             // not an abstraction
    row("tagobj", "object", "qzstuff");                        // tags
    row("tagabs", "patcher", "qzstuff abstraction");           // abstraction by tags
    row("pkg.qzf", "fakeobject");
    row("fakedesc", "fakeobject", "", "qz");
    row("faketag", "fakeobject", "qz");
    row("qzbegins", "object");                                 // mode 0's

    EXPECT_EQ(query("qz", 2).candidates,
              (strings{"zl.qzx:object", "aqzb:object", "descobj:object", "descabs:patcher", "tagobj:object",
                       "tagabs:patcher", "pkg.qzf:fakeobject", "fakedesc:fakeobject", "faketag:fakeobject"}));
    // Mode 3 looks at names of objects and abstractions, and with three
    // characters or more at their tags and descriptions.
    EXPECT_EQ(query("qz", 3).candidates, (strings{"zl.qzx:object", "aqzb:object"}));
    EXPECT_EQ(query("qzs", 3).candidates, (strings{"tagobj:object", "tagabs:patcher"}));
    // A single character must begin the name: then it was mode 0's.
    EXPECT_EQ(query("q", 3).candidates, strings{});
    // No aliases in these modes.
    EXPECT_EQ(query("qzmet", 2).candidates, strings{});
    EXPECT_EQ(query("qz", 7).candidates, strings{});
}

TEST_F(CompletionQueryTest, the_typed_text_matches_literally)
{
    row("qz_low", "object");
    row("qzxlow", "object");
    row("qz%pct", "object");
    row("qzpct", "object");
    EXPECT_EQ(query("qz_", 0).candidates, (strings{"qz_low:object"}));
    EXPECT_EQ(query("qz%", 0).candidates, (strings{"qz%pct:object"}));
}

TEST_F(CompletionQueryTest, history_entries_holding_the_text_come_as_a_table_of_ranks)
{
    zov_test::fake_history::entries() = {{s("qzrecent"), 9}, {s("qzolder"), 4}, {s("other"), 7}, {s("qzrecent"), 2}};
    answer a = query("qz", 0);
    EXPECT_TRUE(a.table);
    EXPECT_EQ(a.history, (std::map<std::string, t_atom_long>{{"qzrecent", 9}, {"qzolder", 4}}));
    // Case counts, and nothing found gives no table.
    EXPECT_FALSE(query("QZ", 0).table);
    EXPECT_FALSE(query("none", 0).table);
}

TEST_F(CompletionQueryTest, without_the_database_aliases_and_history_still_answer)
{
    row("qzrecord", "object");
    zov_test::fake_history::entries() = {{s("qzused"), 3}};
    s_zov_target_flags = ZOV_TARGET_EDITOR_NODB;
    answer a = query("qz", 0);
    EXPECT_EQ(sorted_from(a.candidates, 0), (strings{"qzalias:object", "qzmetro:object"}));
    EXPECT_EQ(a.history, (std::map<std::string, t_atom_long>{{"qzused", 3}}));
    EXPECT_EQ(query("qzzz", 0).arrays, false);
}

class CompletionDomainTest : public CompletionQueryTest {
protected:
    static void SetUpTestSuite()
    {
        CompletionQueryTest::SetUpTestSuite();
        static bool made = false;
        if (made)
            return;
        made = true;
        for (const char *name : {"ab", "abc", "Abd", "ABe", "xab", "zz", "yy"}) {
            t_class *c = class_new(name, nullptr, nullptr, sizeof(t_object), nullptr, 0);
            class_register(s("qzdomain"), c);
        }
        t_dictionary *info = dictionary_new();
        dictionary_appendstring(info, s("digest"), "about ab");
        object_refpage_register_class_info(s("qzdomain"), s("zz"), info);
        info = dictionary_new();
        dictionary_appendstring(info, s("digest"), "on AB");
        object_refpage_register_class_info(s("qzdomain"), s("yy"), info);
        info = dictionary_new();
        dictionary_appendstring(info, s("digest"), "ab");
        object_refpage_register_class_info(s("qzdomain"), s("xab"), info);
    }
    void SetUp() override
    {
        CompletionQueryTest::SetUp();
        p_.record()->p_classnamespace = s("qzdomain");
        zov_test::fake_history::entries() = {{s("abc"), 1}};
    }
};

TEST_F(CompletionDomainTest, offers_the_name_spaces_classes_by_their_marks)
{
    struct {
        const char *text;
        long mode;
        strings expected;
    } cases[] = {
        // Exact prefixes first, then prefixes in other case, each sorted.
        {"ab", 0, {"ab:object", "abc:object", "ABe:object", "Abd:object"}},
        {"AB", 0, {"ABe:object", "Abd:object", "ab:object", "abc:object"}},
        {"a", 0, {"ab:object", "abc:object", "ABe:object", "Abd:object"}},
        // Mode 1: names holding the text elsewhere; one character, none.
        {"ab", 1, {"xab:object"}},
        {"b", 1, {}},
        // Mode 2: names without the text whose digest holds it (case counts).
        {"ab", 2, {"zz:object"}},
        {"AB", 2, {"yy:object"}},
        {"bo", 2, {"zz:object"}},
        {"zz", 2, {}},
        {"qq", 0, {}},
    };
    for (const auto &c : cases) {
        answer a = query(c.text, c.mode);
        EXPECT_EQ(a.candidates, c.expected) << c.text << " " << c.mode;
        EXPECT_EQ(a.arrays, !c.expected.empty()) << c.text << " " << c.mode;
        EXPECT_FALSE(a.table) << c.text << " " << c.mode;
        EXPECT_EQ(a.sortflag, 1);
    }
}

TEST_F(CompletionDomainTest, an_empty_name_space_offers_nothing)
{
    p_.record()->p_classnamespace = s("qzempty");
    EXPECT_FALSE(query("a", 0).arrays);
    // An empty attribute is the box name space.
    p_.record()->p_classnamespace = s("");
    EXPECT_EQ(jnewobj_completion_namespace(box_), s("box"));
    EXPECT_EQ(jnewobj_completion_namespace(nullptr), s("box"));
}

}
