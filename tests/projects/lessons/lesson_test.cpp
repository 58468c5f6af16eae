// Lesson files: time values, steps and metadata as read, the topic index,
// the status from the calendar and the headmaster's notifications.
#include "projects/lessons/lesson.h"

#include "tests/projects/calendar/calendar_fixture.h"

#include "app/object/zov_handlers.h"
#include "support/console_capture.h"
#include "support/search_path.h"
#include "support/notify_listener.h"
#include "zov/atom.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/registration.h"
#include "zov/sysmem.h"

#include <string>
#include <vector>

namespace {

using namespace zov_test;

// Tests write lesson files below the temporary home, open them through read() and leave the
// freeing to TearDown. The calendar fixture underneath supplies the home, the file helpers and a
// clock that tests can set.
class lesson_test : public calendar_test {
protected:
    // This hides the base class's function of the same name and googletest calls just this one, so
    // the base setup has to be called by hand.
    static void SetUpTestSuite()
    {
        calendar_test::SetUpTestSuite();
        lesson_initclass();
    }
    // Lessons go before the calendar fixture they were made in is torn down. A test that frees a
    // lesson itself must also take it out of made, or it is freed twice.
    void TearDown() override
    {
        for (t_lesson *x : made)
            object_free(x);
        calendar_test::TearDown();
    }
    // A lesson file in the home's "lessons" folder, read without showing.
    t_lesson *read(const std::string &file, const std::string &json)
    {
        make_file("lessons/" + file, json);
        // The final 0 asks for reading without showing, so no window or work patcher comes up and
        // no opening is recorded.
        t_lesson *x = lesson_open(file.c_str(), folder_id(home / "lessons"), 0);
        // A file that gives no lesson is handed back as null and not kept, so made holds real
        // lessons only.
        if (x)
            made.push_back(x);
        return x;
    }

    // In the order they were read; some tests rely on it and use the index of their case.
    std::vector<t_lesson *> made;
};

// Two fields are minutes and seconds, a third adds hundredths, and a plain number is taken as
// milliseconds. "1:30:50" is 60000 + 30000 + 500 = 90500, "2:05" is 120000 + 5000 = 125000, and
// "0:00:07" is 7 hundredths, 70.
TEST_F(lesson_test, time_values_are_milliseconds_or_minutes_seconds_hundredths)
{
    t_dictionary *d = dictionary_fromjson(R"({"a": "1:30:50", "b": "2:05", "c": 1500, "d": 1500.0,
        "e": "later", "f": [1, 2], "g": "0:00:07"})");
    ASSERT_NE(d, nullptr);
    const struct {
        const char *key;
        // Text that is no time and a key that is absent both give 0, so a caller cannot tell them
        // from a real start at 0.
        double ms;
    } cases[] = {{"a", 90500}, {"b", 125000}, {"c", 1500}, {"d", 1500}, {"e", 0}, {"g", 70}, {"missing", 0}};
    for (const auto &c : cases)
        EXPECT_EQ(lesson_gettime(d, gensym(c.key)), c.ms) << c.key;
    object_free(d);
}

// One file that fills nearly every field, with the three ways a step can end: its own stop, the
// start of the next step, and the end of the list.
TEST_F(lesson_test, reads_metadata_files_and_steps)
{
    t_lesson *x = read("video.zovlesson", R"({
        "metadata": {"title": "Cords", "estimated_time": 12, "description": "Join boxes", "level": "advanced",
                     "sequence": 3, "id": "cords-1", "minwidth": 900, "maxwidth": 1200},
        "files": {"start_patcher": "cords_start.zovpat", "end_patcher": "cords_end.zovpat", "movie": "cords.mov",
                  "coverimage": "cords.png"},
        "steps": [{"start": 0, "stop": "0:10", "description": "one", "comment": "first", "name": "p.html"},
                  {"start": "0:20", "description": "two"},
                  {"start": "0:30"}]})");
    ASSERT_NE(x, nullptr);
    EXPECT_STREQ(x->title->s_name, "Cords");
    EXPECT_EQ(x->estimatedtime, 12);
    EXPECT_EQ(*x->description, "Join boxes");
    // Levels are kept as numbers: "advanced" is 2, "intermediate" is 1, and an unknown or absent
    // level is 0, as the next test shows.
    EXPECT_EQ(x->level, 2);
    EXPECT_EQ(x->sequence, 3);
    EXPECT_STREQ(x->id->s_name, "cords-1");
    EXPECT_EQ(x->minwidth, 900);
    EXPECT_EQ(x->maxwidth, 1200);
    EXPECT_STREQ(x->startpatcher->s_name, "cords_start.zovpat");
    EXPECT_STREQ(x->endpatcher->s_name, "cords_end.zovpat");
    EXPECT_STREQ(x->coverimage->s_name, "cords.png");
    EXPECT_TRUE(x->hasmovie);
    EXPECT_STREQ(x->filename->s_name, "video.zovlesson");
    // An ASSERT, because the checks below index the steps directly.
    ASSERT_EQ(x->stepcount, 3);
    const std::vector<t_lessonstep> &s = *x->steps;
    EXPECT_EQ(s[0].start, 0);
    // "0:10" is ten seconds, 10000 milliseconds.
    EXPECT_EQ(s[0].stop, 10000);
    // A middle step without "stop" ends where the next begins; the last one
    // gets -1.
    EXPECT_EQ(s[1].stop, 30000);
    EXPECT_EQ(s[2].stop, -1);
    EXPECT_EQ(s[0].description, "one");
    EXPECT_EQ(s[0].comment, "first");
    EXPECT_EQ(s[1].comment, "");
    // Page names are read only without a video.
    EXPECT_STREQ(s[0].name->s_name, "");
    // Reading alone opens nothing: the patcher and the window stay null until the lesson is shown.
    EXPECT_EQ(x->workpatcher, nullptr);
    EXPECT_EQ(x->window, nullptr);
}

// The same file name is rewritten for each case. The earlier lessons stay open meanwhile, so
// made[i] belongs to case i when the loop is done.
TEST_F(lesson_test, missing_parts_keep_their_defaults)
{
    const struct {
        const char *json;
        long level;
    } cases[] = {
        {R"({"metadata": {"level": "expert"}})", 0},
        {R"({"metadata": {"level": "intermediate"}, "files": {"html": "pages", "htmlintro": "intro.html"},
            "steps": [{"start": 0, "name": "a.html"}]})", 1},
        {R"({"steps": []})", 0},
    };
    for (const auto &c : cases) {
        t_lesson *x = read("d.zovlesson", c.json);
        ASSERT_NE(x, nullptr) << c.json;
        EXPECT_EQ(x->level, c.level) << c.json;
        EXPECT_STREQ(x->title->s_name, "") << c.json;
        EXPECT_STREQ(x->id->s_name, "") << c.json;
        // Absent patcher and cover names are null pointers, while an absent title or id is the
        // empty symbol and can be read without a null check.
        EXPECT_EQ(x->startpatcher, nullptr) << c.json;
        EXPECT_EQ(x->coverimage, nullptr) << c.json;
        EXPECT_FALSE(x->hasmovie) << c.json;
        EXPECT_EQ(x->sequence, 0) << c.json;
        // This stays 0 for the second case too: it names the folder "pages", but the test does not
        // create one.
        EXPECT_EQ(x->htmlpath, 0) << c.json;
    }
    t_lesson *pages = made[1];
    EXPECT_STREQ(pages->htmlfolder->s_name, "pages");
    EXPECT_STREQ(pages->htmlintro->s_name, "intro.html");
    ASSERT_EQ(pages->stepcount, 1);
    EXPECT_STREQ((*pages->steps)[0].name->s_name, "a.html");
    // The only step is also the last one, so it has no following start to end at.
    EXPECT_EQ((*pages->steps)[0].stop, -1);
    EXPECT_EQ(made[2]->stepcount, 0);
}

// Broken JSON and an absent file look the same to the caller: a null lesson and one console line
// with the file's name.
TEST_F(lesson_test, an_unreadable_file_is_reported_and_gives_no_lesson)
{
    make_file("lessons/broken.zovlesson", "{ not json");
    console_capture console;
    EXPECT_EQ(lesson_open("broken.zovlesson", folder_id(home / "lessons"), 1), nullptr);
    EXPECT_EQ(lesson_open("absent.zovlesson", folder_id(home / "lessons"), 1), nullptr);
    const std::vector<std::string> texts = console.texts();
    // Exactly one line for each failed open; the size is checked first because the texts are
    // indexed next.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "lesson broken.zovlesson: can't open");
    EXPECT_EQ(texts[1], "lesson absent.zovlesson: can't open");
}

// The topic list is compared whole, so no lesson of another test may still be in the index;
// TearDown frees them after each test.
TEST_F(lesson_test, a_topic_listed_twice_is_one_topic_with_both_lessons_in_reading_order)
{
    t_lesson *a = read("a.zovlesson", R"({"metadata": {"topics": ["zz-audio", "zz-midi"]}})");
    t_lesson *b = read("b.zovlesson", R"({"metadata": {"topics": ["zz-audio"]}})");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(lesson_topiclessons(gensym("zz-audio")), (std::vector<t_lesson *>{a, b}));
    EXPECT_TRUE(lesson_hastopic(a, gensym("zz-midi")));
    EXPECT_FALSE(lesson_hastopic(b, gensym("zz-midi")));
    long n = 0;
    t_symbol **topics = nullptr;
    // The call hands over a newly allocated array, which the caller releases with sysmem_freeptr.
    // The symbols in it are shared and are not freed.
    lesson_gettopics(&n, &topics);
    std::vector<std::string> names;
    for (long i = 0; i < n; ++i)
        names.push_back(topics[i]->s_name);
    sysmem_freeptr(topics);
    EXPECT_EQ(names, (std::vector<std::string>{"zz-audio", "zz-midi"}));
    // A freed lesson leaves the index.
    object_free(a);
    // The lesson is already freed, so its pointer has to leave made before TearDown walks the
    // list.
    std::erase(made, a);
    EXPECT_EQ(lesson_topiclessons(gensym("zz-audio")), (std::vector<t_lesson *>{b}));
    lesson_gettopics(&n, &topics);
    // "zz-midi" was listed by the freed lesson alone and goes with it; "zz-audio" stays because b
    // still has it.
    EXPECT_EQ(n, 1);
    sysmem_freeptr(topics);
}

// The states build on each other in one lesson: 0 untouched, 1 opened, 2 completed, 3 work patcher
// open.
TEST_F(lesson_test, status_follows_the_calendar_and_the_open_work_patcher)
{
    t_lesson *x = read("s.zovlesson", R"({"metadata": {"title": "S"}})");
    ASSERT_NE(x, nullptr);
    const std::string path = lesson_pathname(x);
    // Packs state and date into one text: "1@2" is state 1 dated the 2nd, and a bare "0" means
    // that no date was given.
    const auto state = [&] {
        long s = -1;
        t_datetime d{};
        const bool dated = lesson_status(x, &d, &s);
        return std::to_string(s) + (dated ? "@" + std::to_string(d.day) : "");
    };
    EXPECT_EQ(state(), "0");
    // Events are recorded under the day set here, so the day number in the expected text tells
    // which event the status was taken from.
    calendar_setnow(noon(2021, 3, 2));
    calendar_addevent(path.c_str(), "S", gensym("lesson"), gensym("lesson"));
    calendar_setnow(noon(2021, 3, 4));
    calendar_addevent(path.c_str(), "S", gensym("lesson"), gensym("lesson"));
    // Opened only: the oldest opening.
    EXPECT_EQ(state(), "1@2");
    calendar_setnow(noon(2021, 3, 5));
    // The last argument is what sets a completion apart from an opening; the path ties both to the
    // same lesson.
    calendar_addevent(path.c_str(), "S", gensym("lesson"), gensym("completed_lesson"));
    EXPECT_EQ(state(), "2@5");
    // Completed stays so when opened again on a later day.
    calendar_setnow(noon(2021, 3, 8));
    calendar_addevent(path.c_str(), "S", gensym("lesson"), gensym("lesson"));
    EXPECT_EQ(state(), "2@5");
    // Only its address matters: a work patcher that is not null makes the lesson count as in
    // progress, ahead of the completion and without a date.
    t_object stand_in{};
    x->workpatcher = &stand_in;
    EXPECT_EQ(state(), "3");
    // The lesson outlives this local object and is freed in TearDown, so the pointer must be
    // cleared before the test returns.
    x->workpatcher = nullptr;
}

// Numbers outside 0 to 3, here 7 and -1, fall back to the colour of state 0. The expected values
// are looked up by name, so a changed palette does not break the test.
TEST_F(lesson_test, each_state_has_its_colour)
{
    const struct {
        long state;
        const char *colour;
    } cases[] = {{0, "lesson_todo"},        {1, "lesson_step_circle"}, {2, "calendar_success"},
                 {3, "lesson_inprogress"}, {7, "lesson_todo"},        {-1, "lesson_todo"}};
    for (const auto &c : cases) {
        t_jrgba got{}, want{};
        lesson_colorforstate(c.state, &got);
        jcolor_getcolor(gensym(c.colour), &want, nullptr);
        EXPECT_EQ(got.red, want.red) << c.state;
        EXPECT_EQ(got.green, want.green) << c.state;
        EXPECT_EQ(got.blue, want.blue) << c.state;
        EXPECT_EQ(got.alpha, want.alpha) << c.state;
    }
}

// Showing has two effects that do not depend on the start patcher being found: the calendar gets
// an event and the headmaster's listeners hear of it.
TEST_F(lesson_test, showing_records_the_opening_and_tells_the_headmaster)
{
    t_lesson *x = read("show.zovlesson", R"({"metadata": {"title": "Show"},
        "files": {"start_patcher": "no_such_start.zovpat"}})");
    ASSERT_NE(x, nullptr);
    notify_listener *rx = notify_listener_new();
    // Attached before lesson_show, since a listener hears only what is sent after it is attached.
    object_attach_byptr(rx, lesson_getheadmaster());
    lesson_show(x);
    ASSERT_EQ(rx->heard->size(), 1u);
    EXPECT_EQ((*rx->heard)[0], (std::pair<std::string, void *>{"lesson_status_changed", x}));
    // The start patcher is missing: no work patcher, the opening is kept.
    EXPECT_EQ(x->workpatcher, nullptr);
    // The clock is not set in this test, so the event falls on the fixture's own day, 9 March
    // 2021.
    const std::vector<t_datedevent *> today = calendar_dayevents(2021, 3, 9);
    ASSERT_EQ(today.size(), 1u);
    EXPECT_STREQ(today[0]->kind->s_name, "lesson");
    EXPECT_EQ(today[0]->name, "Show");
    EXPECT_EQ(today[0]->pathname, lesson_pathname(x));
    // Detached first, so that the headmaster, which lives on, keeps no link to a freed listener.
    object_detach_byptr(rx, lesson_getheadmaster());
    object_free(rx);
}

}

namespace {

// Counts add up over the cases: the first three must leave the day empty, and the found lesson
// then adds its one event.
TEST_F(lesson_test, openlesson_shows_a_lesson_found_in_the_search_path_and_ignores_the_rest)
{
    make_file("lessons/found.zovlesson", R"({"metadata": {"title": "Found"}})");
    search_path_set({home / "lessons"});
    console_capture console;
    t_atom a[2];
    // Longer than any file name on Linux may be, so the handler has to turn it down without
    // overrunning a path buffer.
    const std::string long_name(2048, 'x');
    const struct {
        long argc;
        const char *name;
        long events;
    } cases[] = {
        {0, nullptr, 0},
        {1, "nowhere.zovlesson", 0},
        {1, long_name.c_str(), 0},
        {1, "found.zovlesson", 1},
    };
    for (const auto &c : cases) {
        // Without a name the atom stays unset, so the handler must go by the argument count before
        // it reads the atom.
        if (c.name)
            atom_setsym(a, gensym(c.name));
        zov_openlesson(nullptr, gensym("openlesson"), c.argc, a);
        EXPECT_EQ(static_cast<long>(calendar_dayevents(2021, 3, 9).size()), c.events) << (c.name ? c.name : "none");
    }
    // A number in place of a name opens nothing, so the count stays at 1.
    atom_setlong(a, 3);
    zov_openlesson(nullptr, gensym("openlesson"), 1, a);
    EXPECT_EQ(calendar_dayevents(2021, 3, 9).size(), 1u);
    // Names that cannot be found are passed over silently; nothing reaches the console in any of
    // the cases.
    EXPECT_TRUE(console.texts().empty());
    ASSERT_EQ(calendar_dayevents(2021, 3, 9).size(), 1u);
    EXPECT_EQ(calendar_dayevents(2021, 3, 9)[0]->name, "Found");
}

}
