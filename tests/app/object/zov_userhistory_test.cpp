// The user history: moving texts to the front, ranks, substring search, and
// the history file restored on first use and written at shut-down.
#include "app/object/zov_userhistory.h"

#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/path_helpers.h"
#include "support/temp_home.h"
#include "zov/atom.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Exercises the user history, which keeps for each category a list of texts with the most recent
// first and a rank for each. Tests add texts, or write the history file before the first use, and
// then compare the "text:rank" strings that the search helper returns. The history is shared state
// that is restored from the file on first use, so the fixture resets it around each test, and a
// reset followed by a search stands for a new run of the program. This helper shortens gensym, so
// equal texts give equal pointers and can be compared directly.
t_symbol *S(const char *s)
{
    return gensym(s);
}

class userhistory_test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
    void SetUp() override { userhistory_reset(); }
    void TearDown() override { userhistory_reset(); }

    static std::string settings() { return zov_test::preferences_folder(); }
    static std::string file() { return settings() + "/userhistory.zovpref"; }
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before the history reads it. Call this before the first add or search after a reset; later
    // the file is no longer looked at.
    void write_history(const std::string &json) const { std::ofstream(file()) << json; }

    // "text:rank" of each match, most recent first.
    static std::vector<std::string> search(const char *category, const char *text)
    {
        // A category never used leaves n at -1, so the loop does not run and the result is empty,
        // just as for no match. Tests that must tell the two apart call userhistory_search
        // themselves.
        long n = -1;
        t_userhistory_item *items = nullptr;
        userhistory_search(S(category), text, &n, &items);
        std::vector<std::string> out;
        for (long i = 0; i < n; ++i)
            out.push_back(std::string(items[i].text->s_name) + ":" + std::to_string(items[i].rank));
        // The caller owns the block of matches. The strings were copied out above, so it can go
        // now.
        if (items)
            sysmem_freeptr(items);
        return out;
    }

    zov_test::temp_home home;
};

TEST_F(userhistory_test, a_text_used_again_moves_to_the_front_with_the_next_rank)
{
    struct step {
        const char *text;
        std::vector<std::string> after;
    };
    // The next rank is one above the highest in the category, even when the same text repeats:
    // metro goes from 1 to 2, print gets 3 and metro then returns with 4. The old entry moves, so
    // no text is listed twice.
    const step steps[] = {
        {"metro", {"metro:1"}},
        {"metro", {"metro:2"}},
        {"print", {"print:3", "metro:2"}},
        {"metro", {"metro:4", "print:3"}},
    };
    for (const step &s : steps) {
        SCOPED_TRACE(s.text);
        userhistory_add(S("newobj"), S(s.text), S("object"), S(""));
        EXPECT_EQ(search("newobj", ""), s.after);
    }
    // Categories count on their own.
    userhistory_add(S("other"), S("metro"), S("object"), nullptr);
    EXPECT_EQ(search("other", ""), std::vector<std::string>{"metro:1"});
}

TEST_F(userhistory_test, search_is_a_case_sensitive_substring_test_in_list_order)
{
    // Added in this order they get ranks 1 to 4, and the list runs backwards from Metric. Matches
    // keep that order wherever the substring sits in the text.
    for (const char *t : {"metronome", "print", "metro", "Metric"})
        userhistory_add(S("newobj"), S(t), S("object"), S(""));
    struct row {
        const char *text;
        std::vector<std::string> found;
    };
    const row rows[] = {
        {"et", {"Metric:4", "metro:3", "metronome:1"}},
        {"Met", {"Metric:4"}},
        {"metro", {"metro:3", "metronome:1"}},
        {"xyz", {}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(search("newobj", r.text), r.found);
    }

    // The copies carry kind and other text; no match sets the count 0 and no
    // block; a category never used leaves both outputs alone.
    userhistory_add(S("newobj"), S("zl"), S("abstraction"), S("zl.group"));
    long n = -1;
    t_userhistory_item *items = nullptr;
    userhistory_search(S("newobj"), "zl", &n, &items);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(items[0].kind, S("abstraction"));
    EXPECT_EQ(items[0].othertext, S("zl.group"));
    sysmem_freeptr(items);
    // Cleared after freeing, so that the null check below shows what the next search wrote and not
    // the old pointer.
    items = nullptr;
    userhistory_search(S("newobj"), "nothing", &n, &items);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(items, nullptr);
    n = -1;
    userhistory_search(S("never_used"), "", &n, &items);
    EXPECT_EQ(n, -1);
    EXPECT_EQ(items, nullptr);
}

TEST_F(userhistory_test, restored_ranks_follow_the_file_order_not_its_dates)
{
    // Nothing has used the history since SetUp, so the search below is what loads this file. Of n
    // entries, the one at position j, counted from 0, gets rank n - j: with three entries metro
    // gets 3, print 2 and route 1. The dates 100, 50 and 10 play no part.
    write_history(R"({"newobj":[{"kind":"object","date":100,"text":"metro"},)"
                  R"({"kind":"object","date":50,"text":"print"},)"
                  R"({"kind":"object","othertext":"x","date":10,"text":"route"}],"empty":[]})");
    EXPECT_EQ(search("newobj", ""), (std::vector<std::string>{"metro:3", "print:2", "route:1"}));
    userhistory_add(S("newobj"), S("gate"), S("object"), S(""));
    EXPECT_EQ(search("newobj", "gate"), std::vector<std::string>{"gate:4"});
    // An empty array makes no category.
    long n = -1;
    t_userhistory_item *items = nullptr;
    userhistory_search(S("empty"), "", &n, &items);
    EXPECT_EQ(n, -1);
}

TEST_F(userhistory_test, restore_skips_elements_without_a_symbol_text_and_counts_the_kept_ones)
{
    // Six elements, of which two are kept. The number, the loose string, the entry without text
    // and the one whose text is 12 are skipped before ranks are given, so metro gets 2 and not a
    // rank based on six.
    write_history(R"({"newobj":[5,{"kind":"object"},{"kind":"object","text":"metro"},{"text":12},)"
                  R"("loose",{"kind":"object","text":"print"}]})");
    EXPECT_EQ(search("newobj", ""), (std::vector<std::string>{"metro:2", "print:1"}));
    userhistory_add(S("newobj"), S("gate"), S("object"), S(""));
    EXPECT_EQ(search("newobj", "gate"), std::vector<std::string>{"gate:3"});
    // Saving writes only what was kept.
    userhistory_save();
    t_dictionary *d = nullptr;
    short folder = 0;
    ASSERT_EQ(preferences_path("", 0, &folder), 0);
    ASSERT_EQ(dictionary_read("userhistory.zovpref", folder, &d), ERR_NONE);
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms(d, S("newobj"), &ac, &av), ERR_NONE);
    // The two restored entries and the added gate.
    EXPECT_EQ(ac, 3);
    object_free(d);
}

TEST_F(userhistory_test, a_missing_or_unreadable_file_starts_empty_without_a_message)
{
    // Three ways to have no usable history: no file, text that does not parse, and valid JSON
    // whose top level is an array instead of a dictionary.
    for (const char *content : {static_cast<const char *>(nullptr), "{ not json", "[1, 2]"}) {
        SCOPED_TRACE(content ? content : "(missing)");
        // Forgets the previous pass, and the remove below deletes its file; otherwise the entry
        // added there would still be in memory.
        userhistory_reset();
        std::filesystem::remove(file());
        if (content)
            write_history(content);
        zov_test::console_capture console;
        userhistory_init();
        userhistory_add(S("newobj"), S("metro"), S("object"), S(""));
        EXPECT_EQ(search("newobj", ""), std::vector<std::string>{"metro:1"});
        EXPECT_EQ(console.texts(), std::vector<std::string>{});
    }
}

TEST_F(userhistory_test, saving_writes_each_entry_with_its_keys_in_order_most_recent_first)
{
    userhistory_add(S("newobj"), S("metro"), S("object"), S(""));
    userhistory_add(S("newobj"), S("zl"), S("abstraction"), S("zl.group"));
    userhistory_save();
    t_dictionary *d = nullptr;
    short folder = 0;
    ASSERT_EQ(preferences_path("", 0, &folder), 0);
    ASSERT_EQ(dictionary_read("userhistory.zovpref", folder, &d), ERR_NONE);
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms(d, S("newobj"), &ac, &av), ERR_NONE);
    ASSERT_EQ(ac, 2);
    struct row {
        std::vector<std::string> keys;
        const char *text;
        t_atom_long date;
    };
    // An empty other text is left out, so metro has no othertext key. The date key holds the rank,
    // 2 for the newer zl and 1 for metro.
    const row rows[] = {
        {{"kind", "othertext", "date", "text"}, "zl", 2},
        {{"kind", "date", "text"}, "metro", 1},
    };
    for (long i = 0; i < ac; ++i) {
        SCOPED_TRACE(i);
        auto *e = static_cast<t_dictionary *>(atom_getobj(&av[i]));
        ASSERT_NE(e, nullptr);
        long nk = 0;
        t_symbol **keys = nullptr;
        // The ordered form is needed because the test compares the sequence of the keys. The key
        // array is the caller's to free, the symbols in it are not.
        dictionary_getkeys_ordered(e, &nk, &keys);
        std::vector<std::string> names;
        for (long k = 0; k < nk; ++k)
            names.push_back(keys[k]->s_name);
        sysmem_freeptr(keys);
        EXPECT_EQ(names, rows[i].keys);
        t_symbol *text = nullptr;
        t_atom_long date = 0;
        dictionary_getsym(e, S("text"), &text);
        dictionary_getlong(e, S("date"), &date);
        EXPECT_EQ(text, S(rows[i].text));
        EXPECT_EQ(date, rows[i].date);
    }
    object_free(d);

    // Read back in a new run: the same order, ranks n - j.
    userhistory_reset();
    EXPECT_EQ(search("newobj", ""), (std::vector<std::string>{"zl:2", "metro:1"}));
}

TEST_F(userhistory_test, an_empty_history_writes_nothing)
{
    // Loading comes first, so the save runs on a history that is initialised but has no entries.
    userhistory_init();
    userhistory_save();
    EXPECT_FALSE(std::filesystem::exists(file()));
}

}
