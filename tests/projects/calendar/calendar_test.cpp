// The activity calendar: events recorded by day and written at once (read
// back by Python's json), files read with their edge cases, date ranges,
// day states and the last-use search.
#include "tests/projects/calendar/calendar_fixture.h"

#include "support/notify_listener.h"
#include "support/python_json.h"
#include "zov/registration.h"
#include "zov/sysmem.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace zov_test;

// Drives the calendar through its calls and compares what it keeps in memory with what it writes
// to disk. Each test starts at noon of 9 March 2021 with the calendar closed. Moving "now" with
// calendar_setnow before calendar_addevent chooses the day an event is recorded under, so a
// history is built by stepping the clock. Results are read back as the events of a day, as ranges
// counted back from "now", as searches by file name, or by Python from the saved file.
const int64_t k_day = 86400;

// The kinds of the day's events, in list order.
std::string kinds_of(long year, long month, long day)
{
    std::string out;
    for (t_datedevent *e : calendar_dayevents(year, month, day))
        out += (out.empty() ? "" : " ") + std::string(e->kind->s_name) + "@" + e->name;
    return out;
}

TEST_F(calendar_test, one_event_per_file_and_type_a_day_the_newer_at_the_end)
{
    const std::string a = make_file("lessons/a.zovlesson"), b = make_file("lessons/b.zovlesson");
    calendar_addevent(a.c_str(), "A", gensym("lesson"), gensym("lesson"));
    calendar_addevent(b.c_str(), "B", gensym("lesson"), gensym("lesson"));
    calendar_addevent(a.c_str(), "A", gensym("lesson"), gensym("completed_lesson"));
    // The kind isn't part of what makes two events the same: completing A takes the place of its
    // opening, and the new event moves behind B.
    EXPECT_EQ(kinds_of(2021, 3, 9), "lesson@B completed_lesson@A");
    // Reopening the completed lesson that day leaves the opening.
    calendar_addevent(a.c_str(), "A", gensym("lesson"), gensym("lesson"));
    EXPECT_EQ(kinds_of(2021, 3, 9), "lesson@B lesson@A");
    // Another type of the same file is another event.
    calendar_addevent(a.c_str(), "A2", gensym("JSON"), gensym("lesson"));
    EXPECT_EQ(kinds_of(2021, 3, 9), "lesson@B lesson@A lesson@A2");

    // The file holds local seconds while noon() gives the program's own, so the expected text goes
    // through the same conversion.
    const std::string expected_time = std::to_string(systime_seconds_to_localseconds(noon(2021, 3, 9)));
    // The quote marks joined in after the calendar's path end one argument and start another,
    // which is how the path of a arrives as sys.argv[2]. Entry 1 is the second event, lesson@A;
    // the key lists also fix the order of the fields.
    EXPECT_EQ(python("print(list(d.keys()))\n"
                     "for e in d['2021-03-09']: print(list(e.keys()))\n"
                     "e = d['2021-03-09'][1]\n"
                     "print(e['timestring'], e['name'], e['kind'], e['type'], e['pathname'] == sys.argv[2])",
                     calendar_file() + "' '" + a),
              "['2021-03-09']\n"
              "['timestring', 'pathname', 'name', 'kind', 'type']\n"
              "['timestring', 'pathname', 'name', 'kind', 'type']\n"
              "['timestring', 'pathname', 'name', 'kind', 'type']\n" +
                  expected_time + " A lesson lesson True");
}

TEST_F(calendar_test, records_nothing_for_a_path_that_does_not_resolve)
{
    calendar_addevent("Disk:/no/such/place.zovlesson", "X", gensym("lesson"), gensym("lesson"));
    EXPECT_TRUE(calendar_dayevents(2021, 3, 9).empty());
    EXPECT_FALSE(std::filesystem::exists(calendar_file()));
}

TEST_F(calendar_test, day_keys_have_two_digit_months_and_days)
{
    // Padding with zeros gives the keys of four-digit years one length, so sorting them as text
    // also sorts them by date.
    EXPECT_STREQ(calendar_datekey(2021, 3, 9)->s_name, "2021-03-09");
    calendar_setnow(noon(2021, 1, 2));
    const std::string a = make_file("a.zovlesson");
    calendar_addevent(a.c_str(), "A", gensym("lesson"), gensym("lesson"));
    EXPECT_EQ(python("print(list(d.keys()))", calendar_file()), "['2021-01-02']");
}

TEST_F(calendar_test, reading_a_file_keeps_events_of_files_that_exist)
{
    const std::string a = make_file("a.zovlesson"), b = make_file("b.zovlesson");
    const auto local = [](uint64_t s) { return std::to_string(systime_seconds_to_localseconds(s)); };
    const uint64_t eight_am = noon(2021, 3, 1) - 4 * 3600;
    // SetUp closed the calendar, so this text is in place before calendar_open reads it. The first
    // day has an event with both time fields and one with "0", the second an event with only
    // "time" and no name, and the third names a file that isn't there.
    write_file(calendar_file(),
               "{\"2021-03-01\": [{\"timestring\": \"" + local(eight_am) + "\", \"time\": 5, \"pathname\": \"" + a +
                   "\", \"name\": \"A\", \"kind\": \"lesson\", \"type\": \"lesson\"},"
                   " {\"timestring\": \"0\", \"pathname\": \"" + b +
                   "\", \"name\": \"B\", \"kind\": \"completed_lesson\", \"type\": \"lesson\"}],"
                   " \"2021-03-02\": [{\"time\": " + local(noon(2021, 3, 2) + 60) + ", \"pathname\": \"" + a +
                   "\", \"kind\": \"lesson\", \"type\": \"lesson\"}],"
                   " \"2021-03-03\": [{\"timestring\": \"0\", \"pathname\": \"Disk:/gone/c.zovlesson\","
                   " \"name\": \"C\", \"kind\": \"completed_lesson\", \"type\": \"lesson\"}]}");
    calendar_open();
    const std::vector<t_datedevent *> first = calendar_dayevents(2021, 3, 1);
    ASSERT_EQ(first.size(), 2u);
    // "timestring" wins over "time"; "0" stands for noon of the day.
    EXPECT_EQ(first[0]->time, static_cast<int64_t>(eight_am));
    EXPECT_EQ(first[1]->time, static_cast<int64_t>(noon(2021, 3, 1)));
    EXPECT_EQ(first[1]->name, "B");
    const std::vector<t_datedevent *> second = calendar_dayevents(2021, 3, 2);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0]->time, static_cast<int64_t>(noon(2021, 3, 2) + 60));
    EXPECT_EQ(second[0]->name, "");

    long state = -1;
    calendarwindow_getdaystate(nullptr, 2021, 3, 1, &state);
    // The day has an opened and a completed lesson; the completed one decides, giving 2 rather
    // than 1.
    EXPECT_EQ(state, 2);
    calendarwindow_getdaystate(nullptr, 2021, 3, 2, &state);
    EXPECT_EQ(state, 1);
    // The day whose only event names a missing file reads as empty, and
    // the next save drops it.
    calendarwindow_getdaystate(nullptr, 2021, 3, 3, &state);
    EXPECT_EQ(state, 0);
    // Recording an event is what triggers the save. b already has an event on 1 March, which
    // stays, because one event replaces another only within a day.
    calendar_addevent(b.c_str(), "B", gensym("lesson"), gensym("lesson"));
    EXPECT_EQ(python("print(sorted(d.keys()))", calendar_file()), "['2021-03-01', '2021-03-02', '2021-03-09']");
}

TEST_F(calendar_test, a_malformed_file_gives_an_empty_calendar)
{
    write_file(calendar_file(), "{\"2021-03-01\": [1, \"x\"], \"2021-03-02\": 3, broken");
    calendar_open();
    ASSERT_NE(calendar_get(), nullptr);
    EXPECT_TRUE(calendar_dayevents(2021, 3, 1).empty());
    // This text is valid JSON of the wrong shape: a number, a string and an object without a path
    // in a day's list, and a day that is a number instead of a list.
    write_file(calendar_file(), "{\"2021-03-01\": [1, \"x\", {\"kind\": \"lesson\"}], \"2021-03-02\": 3}");
    calendar_close();
    calendar_open();
    EXPECT_TRUE(calendar_dayevents(2021, 3, 1).empty());
    EXPECT_TRUE(calendar_dayevents(2021, 3, 2).empty());
}

TEST_F(calendar_test, ranges_count_the_days_of_their_table)
{
    // One event on each of the days 0 to 35 back.
    const uint64_t now = noon(2021, 3, 9);
    std::vector<std::string> files;
    for (int d = 0; d <= 35; ++d) {
        // Noon is twelve hours from either midnight, so a clock change of an hour within the span
        // can't push an event into a neighbouring day. With d = 7 the event falls on 2 March.
        calendar_setnow(now - static_cast<uint64_t>(d * k_day));
        files.push_back(make_file("f" + std::to_string(d) + ".zovlesson"));
        // The name is the number of days back, so the checks below can tell which day an item came
        // from.
        calendar_addevent(files.back().c_str(), std::to_string(d).c_str(), gensym("lesson"), gensym("lesson"));
    }
    calendar_setnow(now);
    // last2weeks covers the days 7 to 13 back and last30days the days 14 to 29, so the two share
    // no day. The days 30 to 35 have events as well, yet morethan30days counts none.
    const struct {
        const char *range;
        long count;
        const char *first;
    } cases[] = {
        {"today", 1, "0"},      {"yesterday", 1, "1"},   {"2daysago", 1, "2"},   {"6daysago", 1, "6"},
        {"7daysago", 1, "7"},   {"last2weeks", 7, "7"},  {"last30days", 16, "14"},
        {"morethan30days", 0, nullptr}, {"lastyear", 0, nullptr},
    };
    t_object *cal = calendar_get();
    for (const auto &c : cases) {
        EXPECT_EQ(calendar_numitemsinrange(cal, gensym(c.range)), c.count) << c.range;
        // The method form answers the same.
        EXPECT_EQ(reinterpret_cast<t_atom_long>(object_method(cal, gensym("numitemsinrange"), gensym(c.range))),
                  c.count)
            << c.range;
        t_datedevent *e = nullptr;
        calendar_getnthiteminrange(cal, gensym(c.range), 0, &e);
        EXPECT_EQ(e ? e->name : std::string("none"), c.first ? c.first : "none") << c.range;
        // n equal to the count leaves the out value alone.
        t_datedevent sentinel{};
        t_datedevent *out = &sentinel;
        calendar_getnthiteminrange(cal, gensym(c.range), c.count, &out);
        EXPECT_EQ(out, &sentinel) << c.range;
    }
    t_datedevent *last = nullptr;
    // Items count from 0, so 15 is the last of 16, and 14 + 15 = 29 days back.
    calendar_getnthiteminrange(cal, gensym("last30days"), 15, &last);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->name, "29");

    long count = 0;
    t_datetime *dates = nullptr;
    calendar_rangetodatetimes(cal, gensym("last2weeks"), &count, &dates);
    ASSERT_EQ(count, 7);
    // The dates run from newest to oldest: 9 March less 7 days is 2 March, and less 13 days is 24
    // February.
    EXPECT_EQ(dates[0].day, 2u);
    EXPECT_EQ(dates[6].month, 2u);
    EXPECT_EQ(dates[6].day, 24u);
    // The call allocates the array and the caller frees it. dates keeps the old address
    // afterwards, so the null found below was set by the next call.
    sysmem_freeptr(dates);
    calendar_rangetodatetimes(cal, gensym("morethan30days"), &count, &dates);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(dates, nullptr);
}

TEST_F(calendar_test, today_is_special_by_its_events)
{
    const std::string a = make_file("a.zovlesson");
    EXPECT_EQ(calendar_todayisspecial(), 0);
    calendar_addevent(a.c_str(), "A", gensym("lesson"), gensym("lesson"));
    EXPECT_EQ(calendar_todayisspecial(), 1);
    calendar_addevent(a.c_str(), "A", gensym("lesson"), gensym("completed_lesson"));
    EXPECT_EQ(calendar_todayisspecial(), 2);
    calendar_setnow(noon(2021, 3, 10));
    EXPECT_EQ(calendar_todayisspecial(), 0);
}

TEST_F(calendar_test, search_finds_the_newest_or_oldest_use_and_looks_on_for_a_kind)
{
    // The file lies in a folder, but the searches below give the bare file name, so the name is
    // matched and not the path.
    const std::string a = make_file("lessons/a.zovlesson");
    const auto add_on = [&](uint32_t day, const char *kind) {
        calendar_setnow(noon(2021, 3, day));
        calendar_addevent(a.c_str(), "A", gensym("lesson"), gensym(kind));
    };
    add_on(2, "lesson");
    add_on(3, "completed_lesson");
    add_on(5, "lesson");
    add_on(6, "lesson");

    // Looking for completed_lesson from the newest end passes 6 and 5 March and stops at 3 March;
    // from the oldest end it passes 2 March and stops at the same day.
    const struct {
        long flags;
        const char *wanted;
        const char *kind;
        uint32_t day;
    } cases[] = {
        {0, nullptr, "lesson", 6},
        {CALENDAR_SEARCH_OLDEST, nullptr, "lesson", 2},
        {CALENDAR_SEARCH_WANTKIND, "completed_lesson", "completed_lesson", 3},
        {CALENDAR_SEARCH_WANTKIND | CALENDAR_SEARCH_OLDEST, "completed_lesson", "completed_lesson", 3},
        // Never found: the kind of the last day looked at, the oldest.
        {CALENDAR_SEARCH_WANTKIND, "document", "lesson", 2},
    };
    for (const auto &c : cases) {
        t_datetime date{};
        // kind goes both ways: with WANTKIND it carries the kind to look for, and on return it
        // holds the kind found. The symbol "ignored" shows that without the flag its value on
        // entry plays no part.
        t_symbol *kind = c.wanted ? gensym(c.wanted) : gensym("ignored");
        calendar_search("a.zovlesson", gensym("lesson"), c.flags, &date, &kind);
        ASSERT_NE(kind, nullptr) << c.flags;
        EXPECT_STREQ(kind->s_name, c.kind) << c.flags;
        EXPECT_EQ(date.day, c.day) << c.flags;
    }

    // Another name or type finds nothing and clears the date.
    t_datetime date{2021, 1, 1, 1, 1, 1, 1};
    t_symbol *kind = gensym("x");
    calendar_search("b.zovlesson", gensym("lesson"), 0, &date, &kind);
    EXPECT_EQ(kind, nullptr);
    EXPECT_EQ(date.year, 0u);
    kind = gensym("x");
    calendar_search("a.zovlesson", gensym("JSON"), 0, nullptr, &kind);
    EXPECT_EQ(kind, nullptr);
}

TEST_F(calendar_test, every_save_notifies_modified)
{
    const std::string a = make_file("a.zovlesson");
    calendar_open();
    t_object *cal = calendar_get();
    ASSERT_NE(cal, nullptr);
    notify_listener *rx = notify_listener_new();
    object_attach_byptr(rx, cal);
    calendar_addevent(a.c_str(), "A", gensym("lesson"), gensym("lesson"));
    calendar_addevent(a.c_str(), "A", gensym("lesson"), gensym("completed_lesson"));
    EXPECT_EQ(notify_count(rx, "modified"), 2);
    // The listener goes before the calendar, which TearDown closes, so it is detached while both
    // exist.
    object_detach_byptr(rx, cal);
    object_free(rx);
}

TEST_F(calendar_test, without_a_preferences_folder_nothing_is_recorded)
{
    // A file where the application's folder would be.
    const std::filesystem::path app = std::filesystem::path(preferences_folder()).parent_path();
    // The folder and its contents must go first, or no file could take its name.
    std::filesystem::remove_all(app);
    write_file(app, "not a folder");
    const std::string a = make_file("a.zovlesson");
    calendar_addevent(a.c_str(), "A", gensym("lesson"), gensym("lesson"));
    EXPECT_EQ(calendar_get(), nullptr);
    EXPECT_EQ(calendar_todayisspecial(), 0);
    EXPECT_EQ(calendar_numitemsinrange(calendar_get(), gensym("today")), 0);
    t_symbol *kind = nullptr;
    calendar_search("a.zovlesson", gensym("lesson"), 0, nullptr, &kind);
    EXPECT_EQ(kind, nullptr);
}

}
