// The collected lessons: folders read depth first, the list's order, new
// lessons by the seen ids, and a new collection that frees the old lessons
// without pulling one from under its open window.
#include "projects/lessons/lessonlist.h"
#include "projects/lessons/lessonbrowser.h"
#include "projects/lessons/lessonbrowser_rows.h"

#include "tests/projects/calendar/calendar_fixture.h"
#include "tests/projects/lessons/cover_picture.h"

#include "app/prefs/simple_prefs.h"
#include "core/object/messages/dispatch.h"
#include "graphics/draw/jgraphics_juce.h"
#include "support/search_path.h"
#include "zov/dictionary.h"

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace zov_test;

// Drives the lesson collection from files to display: tests write small JSON lessons under the
// fixture's home, lesson_checkfolder gathers them into one list for the whole process, and the
// checks read it back through lessonbrowser_lessons, the filters, the rows or a browser object.
// The list holds plain pointers, so a lesson read from it is good only until
// lessonbrowserglobal_cleanup, unless the test has retained it. Status comes from elsewhere:
// calendar events stored under a lesson's path name decide what rows and level bars report.
class lessonlist_test : public calendar_test {
protected:
    // Hides the base fixture's static function of the same name, so the base setup has to be
    // called by hand, and it runs first.
    static void SetUpTestSuite()
    {
        calendar_test::SetUpTestSuite();
        lesson_initclass();
        lessonbrowser_initclass();
        simpleprefs_init();
    }
    void TearDown() override
    {
        // The list outlives a test. Lessons left in it would turn up in the next test's size and
        // title checks, so it is emptied before the base fixture is taken down.
        lessonbrowserglobal_cleanup();
        calendar_test::TearDown();
    }
    void lesson(const std::string &rel, const std::string &title, long sequence, const char *id = "",
                const char *topic = "zz-list")
    {
        // The arguments are pasted into the JSON without escaping, so a title, id or topic must
        // not contain a quote or a backslash.
        make_file(rel, "{\"metadata\": {\"title\": \"" + title + "\", \"sequence\": " + std::to_string(sequence) +
                           ", \"id\": \"" + id + "\", \"topics\": [\"" + topic + "\"]}}");
    }
    // Copies the names in list order into strings, so the result can be compared as a whole and
    // doesn't depend on the lessons staying alive.
    static std::vector<std::string> titles()
    {
        std::vector<std::string> out;
        for (const t_lesson *x : lessonbrowser_lessons())
            out.push_back(x->title->s_name);
        return out;
    }
};

TEST_F(lessonlist_test, unsequenced_lessons_come_first_by_title_then_the_sequence)
{
    lesson("pack/lessons/a.zovlesson", "beta", -1);
    lesson("pack/lessons/b.zovlesson", "Alpha", -1);
    lesson("pack/lessons/c.zovlesson", "Third", 3);
    lesson("pack/lessons/more/d.zovlesson", "First", 1);
    lesson("pack/lessons/more/e.zovlesson", "Unplaced", 0);
    // Lies in the same folder as the lessons and must not reach the list.
    make_file("pack/lessons/notes.txt", "not a lesson");
    lesson_checkfolder(folder_id(home / "pack/lessons"));
    // The sequences come out as -1, -1, 0, 1, 3. The two at -1 are settled by title and not by
    // file name, since beta is in a.zovlesson and Alpha in b.zovlesson. First and Unplaced show
    // that the subfolder was read by the one call on its parent.
    EXPECT_EQ(titles(), (std::vector<std::string>{"Alpha", "beta", "Unplaced", "First", "Third"}));
}

TEST_F(lessonlist_test, a_lesson_is_new_until_its_id_has_been_seen)
{
    lesson("pack/lessons/a.zovlesson", "Seen", 1, "seen-1");
    lesson("pack/lessons/b.zovlesson", "Fresh", 2, "fresh-1");
    lesson("pack/lessons/c.zovlesson", "Nameless", 3, "");
    t_dictionary *prefs = simpleprefs_dictionary();
    ASSERT_NE(prefs, nullptr);
    t_dictionary *known = dictionary_new();
    dictionary_appendlong(known, gensym("seen-1"), 1);
    dictionary_deleteentry(prefs, gensym("knownlessons"));
    dictionary_appenddictionary(prefs, gensym("knownlessons"), reinterpret_cast<t_object *>(known));
    // The seen ids must already be in the preferences here, and the folder is checked only
    // afterwards, because isnew is read straight from the collected lessons.
    lessonbrowser_findlessons();
    lesson_checkfolder(folder_id(home / "pack/lessons"));
    std::vector<bool> fresh;
    for (const t_lesson *x : lessonbrowser_lessons())
        fresh.push_back(x->isnew);
    // In sequence order: seen-1 is among the stored ids, so false; fresh-1 is not, so true; the
    // third lesson isn't reported as new either.
    EXPECT_EQ(fresh, (std::vector<bool>{false, true, false}));
    // At quit every collected id is stored as seen.
    lessonbrowser_saveknownlessons();
    // Looked up again instead of reusing known, so the checks see what the save left in the
    // preferences.
    t_object *stored = nullptr;
    ASSERT_EQ(dictionary_getdictionary(prefs, gensym("knownlessons"), &stored), 0);
    auto *d = reinterpret_cast<t_dictionary *>(stored);
    EXPECT_TRUE(dictionary_hasentry(d, gensym("seen-1")));
    EXPECT_TRUE(dictionary_hasentry(d, gensym("fresh-1")));
    // Three lessons were collected but two ids are stored; the third lesson adds no entry.
    EXPECT_EQ(dictionary_getentrycount(d), 2);
}

TEST_F(lessonlist_test, a_new_collection_frees_the_old_lessons_but_not_one_still_shown)
{
    lesson("pack/lessons/a.zovlesson", "Kept", 1, "", "zz-renew");
    lesson("pack/lessons/b.zovlesson", "Dropped", 2, "", "zz-renew");
    lesson_checkfolder(folder_id(home / "pack/lessons"));
    ASSERT_EQ(lessonbrowser_lessons().size(), 2u);
    // The pointer is copied out now because the list is empty after the cleanup.
    t_lesson *kept = lessonbrowser_lessons()[0];
    // An open lesson window holds its lesson.
    object_retain(&kept->ob);
    // The list lets go of both lessons. Kept lives on through the reference taken above, while
    // Dropped has no other holder.
    lessonbrowserglobal_cleanup();
    EXPECT_TRUE(lessonbrowser_lessons().empty());
    // The freed lesson left the topic; the held one is still whole.
    EXPECT_EQ(lesson_topiclessons(gensym("zz-renew")), (std::vector<t_lesson *>{kept}));
    EXPECT_STREQ(kept->title->s_name, "Kept");
    // Gives back the last reference, which frees the lesson and takes it out of its topic. Nothing
    // may read kept after this.
    object_release(&kept->ob);
    EXPECT_TRUE(lesson_topiclessons(gensym("zz-renew")).empty());
}

}

namespace {

TEST_F(lessonlist_test, topics_and_levels_pick_from_the_list_in_its_order)
{
    make_file("pack/lessons/a.zovlesson", R"({"metadata": {"title": "B", "sequence": 2, "level": "advanced",
        "topics": ["zz-audio"]}})");
    make_file("pack/lessons/b.zovlesson", R"({"metadata": {"title": "A", "sequence": 1, "level": "intro",
        "topics": ["zz-audio", "zz-midi"]}})");
    make_file("pack/lessons/c.zovlesson", R"({"metadata": {"title": "C", "sequence": 3, "level": "advanced"}})");
    lesson_checkfolder(folder_id(home / "pack/lessons"));
    // Titles are single letters here, so the joined string shows both which lessons were picked
    // and their order.
    const auto titles_of = [](const std::vector<t_lesson *> &l) {
        std::string out;
        for (const t_lesson *x : l)
            out += x->title->s_name;
        return out;
    };
    // B is in the first file but has sequence 2, and A has sequence 1, so the list's order gives
    // AB where file order would give BA.
    EXPECT_EQ(titles_of(lessonbrowser_filter(gensym("zz-audio"))), "AB");
    EXPECT_EQ(titles_of(lessonbrowser_filter(gensym("zz-midi"))), "A");
    EXPECT_EQ(titles_of(lessonbrowser_filter(gensym(""))), "ABC");
    // Level 2 is "advanced": B and C, by sequences 2 and 3. Level 1 has no lesson in this test.
    EXPECT_EQ(titles_of(lessonbrowser_levellessons(2)), "BC");
    EXPECT_EQ(titles_of(lessonbrowser_levellessons(1)), "");
}

TEST_F(lessonlist_test, a_row_shows_the_time_the_status_and_its_date)
{
    make_file("pack/lessons/a.zovlesson", R"({"metadata": {"title": "Timed", "description": "Cords",
        "estimated_time": 12}})");
    make_file("pack/lessons/b.zovlesson", R"({"metadata": {"title": "Plain", "description": "Boxes"}})");
    lesson_checkfolder(folder_id(home / "pack/lessons"));
    ASSERT_EQ(lessonbrowser_lessons().size(), 2u);
    t_lesson *plain = lessonbrowser_lessons()[0], *timed = lessonbrowser_lessons()[1];
    // Neither lesson has a sequence, so the test finds them by title and relies on no order
    // between them.
    if (std::string(plain->title->s_name) != "Plain")
        std::swap(plain, timed);
    t_lessonrow row = lessonlist_row(timed);
    EXPECT_EQ(row.description, "Cords (12 minutes)");
    EXPECT_EQ(row.status, "Not Started");
    EXPECT_EQ(row.date, "");
    row = lessonlist_row(plain);
    EXPECT_EQ(row.description, "Boxes");
    calendar_addevent(lesson_pathname(plain).c_str(), "Plain", gensym("lesson"), gensym("completed_lesson"));
    // A row is a value built at the time of the call, so it must be fetched again to show the
    // event just added.
    row = lessonlist_row(plain);
    EXPECT_EQ(row.state, LESSON_COMPLETED);
    EXPECT_EQ(row.status, "Completed");
    EXPECT_FALSE(row.date.empty());
    const struct {
        long state;
        const char *name;
    } names[] = {{0, "Not Started"}, {1, "Started"}, {2, "Completed"}, {3, "In Progress"}, {9, "Not Started"}};
    // State 9 has no name of its own and falls back to the text for 0.
    for (const auto &n : names)
        EXPECT_EQ(lesson_statename(n.state), n.name) << n.state;
}

}

namespace {

// object_method passes pointer-sized arguments and returns a pointer. A long can be narrower than
// that, so values go through t_atom_long both ways, which also keeps the sign of -1.
long bar_state(t_object *browser, long level, long index)
{
    return static_cast<long>(reinterpret_cast<t_atom_long>(object_method(
        browser, gensym("getstate"), reinterpret_cast<void *>(static_cast<t_atom_long>(level)),
        reinterpret_cast<void *>(static_cast<t_atom_long>(index)))));
}

TEST_F(lessonlist_test, the_browser_answers_its_level_bars_with_state_plus_one)
{
    make_file("pack/lessons/a.zovlesson", R"({"metadata": {"title": "Mid", "level": "intermediate"}})");
    make_file("pack/lessons/b.zovlesson", R"({"metadata": {"title": "Mid2", "sequence": 2, "level": "intermediate"}})");
    lesson_checkfolder(folder_id(home / "pack/lessons"));
    t_object *browser = lessonbrowser_new();
    ASSERT_NE(browser, nullptr);
    ASSERT_EQ(lessonbrowser_level(browser, 1)->size(), 2u);
    EXPECT_TRUE(lessonbrowser_level(browser, 0)->empty());
    // Mid2 has sequence 2 and Mid has none, so Mid2 is at index 1.
    t_lesson *done = (*lessonbrowser_level(browser, 1))[1];
    calendar_addevent(lesson_pathname(done).c_str(), "Mid2", gensym("lesson"), gensym("completed_lesson"));
    const struct {
        long level, index, state;
    } cases[] = {{1, 0, 1}, {1, 1, 3}, {1, 2, 1}, {1, -1, 1}, {0, 0, 1}, {3, 0, 1}, {-1, 0, 1}};
    // Not started is state 0 and answers 1; the completed lesson is state 2 and answers 3. An
    // index or level outside the lists, or an empty level, also answers 1, the same as a lesson
    // not started.
    for (const auto &c : cases)
        EXPECT_EQ(bar_state(browser, c.level, c.index), c.state) << c.level << " " << c.index;
    object_free(browser);
}

TEST_F(lessonlist_test, the_browser_shows_the_lessons_collected_afresh_after_a_status_change)
{
    make_file("pack/lessons/a.zovlesson", R"({"metadata": {"title": "One"}})");
    lesson_checkfolder(folder_id(home / "pack/lessons"));
    t_object *browser = lessonbrowser_new();
    ASSERT_NE(browser, nullptr);
    ASSERT_EQ(lessonbrowser_shown(browser)->size(), 1u);
    make_file("pack/lessons/b.zovlesson", R"({"metadata": {"title": "Two"}})");
    // A new collection frees the lessons the browser showed; the headmaster's
    // news replaces them before anything reads them.
    lessonbrowserglobal_cleanup();
    lesson_checkfolder(folder_id(home / "pack/lessons"));
    // Until this call the browser's own list still points at lessons that the cleanup let go, so
    // it must not be read any earlier.
    lesson_notifychanged(nullptr);
    const std::vector<t_lesson *> *shown = lessonbrowser_shown(browser);
    ASSERT_EQ(shown->size(), 2u);
    // Compares pointers, not titles: the browser must hold the very lessons of the new collection.
    EXPECT_EQ(shown->at(0), lessonbrowser_lessons()[0]);
    EXPECT_EQ(shown->at(1), lessonbrowser_lessons()[1]);
    EXPECT_EQ(lessonbrowser_shown(nullptr), nullptr);
    object_free(browser);
}

TEST_F(lessonlist_test, a_cover_found_by_name_goes_with_its_row)
{
    // A 40 by 30 picture in a folder of the search path.
    make_file("pack/pictures/cover.png", "");
    ASSERT_TRUE(write_cover_picture(home / "pack/pictures/cover.png", 40, 30));
    // The lesson gives just a file name, and the picture lies outside the lesson's folder, so the
    // cover can be found only through the search path.
    search_path_set({home / "pack/pictures"});
    make_file("pack/lessons/a.zovlesson",
              R"({"metadata": {"title": "Covered", "sequence": 1}, "files": {"coverimage": "cover.png"}})");
    make_file("pack/lessons/b.zovlesson",
              R"({"metadata": {"title": "Lost", "sequence": 2}, "files": {"coverimage": "nowhere.png"}})");
    lesson("pack/lessons/c.zovlesson", "Bare", 3);
    lesson_checkfolder(folder_id(home / "pack/lessons"));
    ASSERT_EQ(titles(), (std::vector<std::string>{"Covered", "Lost", "Bare"}));
    // A reference to the shared list and not a copy, so its elements may be used only up to the
    // cleanup at the end.
    const std::vector<t_lesson *> &lessons = lessonbrowser_lessons();
    t_jsurface *cover = lessonbrowser_cover(lessons[0]);
    ASSERT_NE(cover, nullptr);
    juce::Image *image = jgraphics_image_from_surface(cover);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getWidth(), 40);
    EXPECT_EQ(image->getHeight(), 30);
    // The row hands out the same surface that the cover lookup returned, not a second picture.
    EXPECT_EQ(lessonlist_row(lessons[0]).picture, cover);
    // A missing picture or none leaves the row's picture area empty.
    EXPECT_EQ(lessonbrowser_cover(lessons[1]), nullptr);
    EXPECT_EQ(lessonlist_row(lessons[1]).picture, nullptr);
    EXPECT_EQ(lessonlist_row(lessons[2]).picture, nullptr);
    // A new collection drops the covers with the lessons.
    lessonbrowserglobal_cleanup();
    EXPECT_TRUE(lessonbrowser_lessons().empty());
}

}
