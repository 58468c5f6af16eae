// The shared line history: what is stored, how Up and Down step through it,
// and how it is read from and written to the preferences dictionary.
#include "ui/console/repler_history.h"

#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/zstring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Exercises the one history that the whole program shares, so each test begins by clearing it.
// Lines go in oldest first through enter() and come back newest first through entries(). The
// stepping functions keep no place of their own: the caller holds the position and the line and
// passes both in again at each step. The last test takes the list through a dictionary, where the
// dirty flag decides whether a save writes anything.
class repler_history_test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
    void SetUp() override { repler_history_clear(); }

    static std::vector<std::string> entries()
    {
        std::vector<std::string> out;
        // The loop must stay below the count, because an index outside it gives null and no
        // std::string can be made from that.
        for (long i = 0; i < repler_history_count(); ++i)
            out.emplace_back(repler_history_entry(i));
        return out;
    }
    // Oldest first, so the last one is the newest.
    static void enter(std::initializer_list<const char *> lines)
    {
        for (const char *l : lines)
            repler_history_add(l);
    }
};

TEST_F(repler_history_test, keeps_newest_first_without_repeating_the_newest)
{
    // The second "b" equals the newest line and is dropped. The last "a" is kept although an older
    // "a" exists, since only the newest line is compared, which leaves three entries, 0 to 2.
    enter({"a", "b", "b", "a"});
    EXPECT_EQ(entries(), (std::vector<std::string>{"a", "b", "a"}));
    EXPECT_TRUE(repler_history_dirty());
    EXPECT_EQ(repler_history_entry(3), nullptr);
    EXPECT_EQ(repler_history_entry(-1), nullptr);
}

TEST_F(repler_history_test, steps_up_and_down_through_three_lines)
{
    enter({"third", "second", "first"});
    struct step {
        char key; // 'u' up, 'd' down
        bool changed;
        const char *line;
        long pos;
    };
    // Entry 0 is "first" and entry 2 is "third". The position names the entry to show next, not
    // the one on show: two Ups show entries 0 and 1 and leave it at 2, so the first Down shows
    // entry 2, "third", before the walk goes back to the newest line and then to an empty one.
    const step steps[] = {
        {'u', true, "first", 1},  {'u', true, "second", 2}, {'d', true, "third", 1},
        {'d', true, "second", 0}, {'d', true, "first", 0},  {'d', true, "", 0},
    };
    // Both carry over from one step to the next, so each row of the table depends on the rows
    // before it.
    long pos = 0;
    std::string line;
    int i = 0;
    for (const step &s : steps) {
        const bool changed = s.key == 'u' ? repler_history_up(&pos, line) : repler_history_down(&pos, line);
        EXPECT_EQ(changed, s.changed) << "step " << i;
        EXPECT_EQ(line, s.line) << "step " << i;
        EXPECT_EQ(pos, s.pos) << "step " << i;
        ++i;
    }
}

TEST_F(repler_history_test, up_stops_at_the_oldest_and_an_empty_history_changes_nothing)
{
    long pos = 0;
    std::string line = "typed";
    // With nothing stored, both directions report no change and leave the typed text as it is.
    EXPECT_FALSE(repler_history_up(&pos, line));
    EXPECT_FALSE(repler_history_down(&pos, line));
    EXPECT_EQ(line, "typed");

    enter({"old", "new"});
    repler_history_up(&pos, line);
    repler_history_up(&pos, line);
    // With two entries the position stops at 1, the last index, so a third Up still leaves "old"
    // in the line.
    repler_history_up(&pos, line);
    EXPECT_EQ(line, "old");
    EXPECT_EQ(pos, 1);
}

TEST_F(repler_history_test, down_at_the_start_replaces_another_line_by_the_newest)
{
    enter({"newest"});
    long pos = 0;
    std::string line = "half typed";
    // The position is 0 both times, so the text decides: a line that differs from the newest entry
    // is replaced by it, and a line that equals it is emptied.
    EXPECT_TRUE(repler_history_down(&pos, line));
    EXPECT_EQ(line, "newest");
    EXPECT_TRUE(repler_history_down(&pos, line));
    EXPECT_EQ(line, "");
}

TEST_F(repler_history_test, reads_every_atom_kind_and_saves_string_objects_newest_first)
{
    t_dictionary *d = dictionary_new();
    // One atom of each kind: a string object, a symbol, a float and a long. Reading turns them all
    // into text, the float with four decimals, so 0.5 becomes "0.5000".
    t_atom av[4];
    atom_setobj(av, string_new("print hello"));
    atom_setsym(av + 1, gensym("zov"));
    atom_setfloat(av + 2, 0.5);
    atom_setlong(av + 3, 42);
    dictionary_appendatoms(d, gensym("repl_history"), 4, av);

    repler_history_read(d);
    EXPECT_EQ(entries(), (std::vector<std::string>{"print hello", "zov", "0.5000", "42"}));
    // Lines that came from the preferences are already stored there, so reading them leaves the
    // history clean.
    EXPECT_FALSE(repler_history_dirty());

    t_dictionary *out = dictionary_new();
    repler_history_save(out);
    EXPECT_FALSE(dictionary_hasentry(out, gensym("repl_history"))) << "a clean history is not written";

    // A new line makes the history dirty. The save then writes the whole list, four lines read and
    // one added, and clears the flag.
    repler_history_add("metro 100");
    repler_history_save(out);
    EXPECT_FALSE(repler_history_dirty());
    long ac = 0;
    t_atom *saved = nullptr;
    ASSERT_EQ(dictionary_getatoms_ext(out, gensym("repl_history"), 0, &ac, &saved), 0);
    ASSERT_EQ(ac, 5);
    std::vector<std::string> texts;
    for (long i = 0; i < ac; ++i) {
        // Symbols and numbers do not get their old kind back: whatever was read, a string object
        // is written.
        ASSERT_TRUE(atomisstring(saved + i)) << i;
        texts.emplace_back(string_getptr(static_cast<t_string *>(atom_getobj(saved + i))));
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"metro 100", "print hello", "zov", "0.5000", "42"}));
    object_free(out);
    object_free(d);
}

}
