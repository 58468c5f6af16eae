/*
 * Checks the conversions between seconds, local date fields and text, plus the running clocks.
 * Seconds count from 1 January 1904 in universal time, while time_t counts from 1970, and k1970
 * bridges the two. The conversions depend on the process-wide TZ setting, so tests that need a
 * zone hold a scoped_tz before their first call. Fixed moments are compared exactly; readings of
 * the real clock are bracketed between two others, because time passes between the calls.
 */
#include "core/sched/timing/systime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

namespace {

// Zones as POSIX rules, so that no zone files are needed.
constexpr const char *kUtc = "UTC0";
// In these rules the number after the name counts hours west of Greenwich, so EST5 is UTC-5 and
// CET-1 is UTC+1. M3.2.0 is the second Sunday of March, and week 5 means the last one.
constexpr const char *kNewYork = "EST5EDT,M3.2.0,M11.1.0";
constexpr const char *kBerlin = "CET-1CEST,M3.5.0,M10.5.0/3";
constexpr const char *kSydney = "AEST-10AEDT,M10.1.0,M4.1.0/3"; // summer time at the turn of the year

// Seconds from the start of 1904 to the start of 1970: 66 years with 17 leap days are 24107 days,
// times 86400.
constexpr uint64_t k1970 = 2082844800ull;

// Sets the local zone for the life of the object.
class scoped_tz {
public:
    explicit scoped_tz(const char *zone)
    {
        // had_ keeps an unset TZ apart from an empty one, and the value is copied because the
        // setenv below may invalidate the pointer from getenv.
        if (const char *old = std::getenv("TZ")) {
            had_ = true;
            old_ = old;
        }
        setenv("TZ", zone, 1);
        // The C library keeps the zone it last read, so a changed TZ is applied explicitly here
        // and again in the destructor.
        tzset();
    }
    ~scoped_tz()
    {
        if (had_)
            setenv("TZ", old_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    scoped_tz(const scoped_tz &) = delete;
    scoped_tz &operator=(const scoped_tz &) = delete;

private:
    bool had_ = false;
    std::string old_;
};

std::vector<uint32_t> fields(const t_datetime &d)
{
    return {d.year, d.month, d.day, d.hour, d.minute, d.second, d.millisecond};
}

t_datetime date(uint32_t y, uint32_t mo, uint32_t d, uint32_t h = 0, uint32_t mi = 0, uint32_t s = 0, uint32_t ms = 0)
{
    return t_datetime{y, mo, d, h, mi, s, ms};
}

TEST(SystimeDates, secondstodate_gives_the_local_fields_of_the_moment)
{
    struct row {
        const char *zone;
        uint64_t seconds;
        t_datetime want;
    };
    // The same second gives different fields by zone and season: 3802680000 is 12:00 universal on
    // 1 July 2024, so 14:00 in Berlin (+2) and 08:00 in New York (-4).
    const row rows[] = {
        {kUtc, k1970, date(1970, 1, 1)},
        {kUtc, 0, date(1904, 1, 1)},
        {kUtc, 86400, date(1904, 1, 2)},
        {kUtc, 3802680000ull + 3661, date(2024, 7, 1, 13, 1, 1)},
        {kBerlin, 3802680000ull, date(2024, 7, 1, 14, 0, 0)},  // 12:00 universal, summer time
        {kBerlin, 3788164800ull, date(2024, 1, 15, 13, 0, 0)}, // 12:00 universal, winter
        {kNewYork, 3788164800ull, date(2024, 1, 15, 7, 0, 0)},
        {kNewYork, 3802680000ull, date(2024, 7, 1, 8, 0, 0)},
        {kSydney, 3802636800ull, date(2024, 7, 1, 10, 0, 0)}, // 00:00 universal, winter there
    };
    for (const row &r : rows) {
        SCOPED_TRACE(testing::Message() << r.zone << " " << r.seconds);
        scoped_tz tz(r.zone);
        t_datetime d = date(1, 2, 3, 4, 5, 6, 789); // every field is written
        systime_secondstodate(r.seconds, &d);
        EXPECT_EQ(fields(d), fields(r.want));
    }
}

TEST(SystimeDates, datetoseconds_reads_local_fields_and_inverts_secondstodate)
{
    struct row {
        const char *zone;
        t_datetime date;
        uint64_t want;
    };
    const row rows[] = {
        {kUtc, date(1904, 1, 1), 0},
        {kUtc, date(1904, 1, 2), 86400},
        {kUtc, date(1970, 1, 1), k1970},
        {kUtc, date(1970, 1, 1, 0, 0, 0, 999), k1970}, // milliseconds are not read
        {kUtc, date(2023, 13, 1), 3786912000ull},       // month 13 is January of the next year
        {kBerlin, date(2024, 7, 1, 14, 0, 0), 3802680000ull},
        {kBerlin, date(2024, 1, 15, 13, 0, 0), 3788164800ull},
        {kNewYork, date(2024, 1, 15, 7, 0, 0), 3788164800ull},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(testing::Message() << r.zone << " " << r.want);
        scoped_tz tz(r.zone);
        EXPECT_EQ(systime_datetoseconds(&r.date), r.want);
    }

    // Whole seconds through the year, away from the hour a clock repeats.
    for (const char *zone : {kUtc, kNewYork, kBerlin, kSydney}) {
        scoped_tz tz(zone);
        // The step of 7 days, 1 hour and 7 seconds moves the time of day on at each sample, so the
        // 52 samples run through the hours of the day about twice while crossing both seasons.
        for (uint64_t s = 3786912000ull; s < 3786912000ull + 366 * 86400ull; s += 86400 * 7 + 3607) {
            t_datetime d;
            systime_secondstodate(s, &d);
            ASSERT_EQ(systime_datetoseconds(&d), s) << zone << " " << s;
        }
    }
}

TEST(SystimeDates, fields_the_calendar_cannot_hold_give_zero)
{
    scoped_tz tz(kUtc);
    t_datetime huge = date(0xFFFFFFFFu, 1, 1);
    // 0 is also the answer for 1 January 1904, so a caller cannot tell that date from a failure by
    // the result alone.
    EXPECT_EQ(systime_datetoseconds(&huge), 0u);
    t_datetime huge_month = date(2024, 0xFFFFFFFFu, 1);
    EXPECT_EQ(systime_datetoseconds(&huge_month), 0u);
    EXPECT_EQ(systime_datetoseconds(nullptr), 0u);
    t_datetime d = date(1, 2, 3, 4, 5, 6, 7);
    systime_secondstodate(0xFFFFFFFFFFFFFFFFull / 2, &d); // past any year the C library holds
    EXPECT_EQ(fields(d), fields(t_datetime{}));
    systime_secondstodate(0, nullptr);
}

// The offset of 31 December 2011 applies at every date.
TEST(SystimeDates, local_seconds_add_the_zone_offset_of_the_end_of_2011)
{
    struct row {
        const char *zone;
        long long offset;
    };
    // At the end of December Sydney has summer time, so 10 + 1 hours give 39600, while New York
    // and Berlin have winter time.
    const row rows[] = {{kUtc, 0}, {kNewYork, -18000}, {kBerlin, 3600}, {kSydney, 39600}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.zone);
        scoped_tz tz(r.zone);
        EXPECT_EQ(systime_zone_offset(), r.offset);
        for (uint64_t s : {3802680000ull, 3788164800ull, 0ull}) {
            uint64_t local = systime_seconds_to_localseconds(s);
            // The offset does not follow the season of s: the July moment in Berlin gets 3600, not
            // 7200. For s = 0 in New York the sum wraps below zero modulo 2^64, and the inverse
            // wraps it back to 0.
            EXPECT_EQ(local, s + static_cast<uint64_t>(r.offset));
            EXPECT_EQ(systime_localseconds_to_seconds(local), s);
        }
    }
}

TEST(SystimeNow, seconds_and_milliseconds_name_the_same_moment)
{
    scoped_tz tz(kBerlin);
    uint64_t before = systime_seconds();
    int64_t ms = systime_datetime_milliseconds();
    uint64_t local = systime_seconds_local();
    uint64_t after = systime_seconds();
    EXPECT_LE(before, static_cast<uint64_t>(ms / 1000) + k1970);
    EXPECT_GE(after, static_cast<uint64_t>(ms / 1000) + k1970);
    // 3600 holds here even when the test runs in summer, since the local seconds use the offset of
    // the end of 2011.
    EXPECT_GE(local, before + 3600);
    EXPECT_LE(local, after + 3600);
    EXPECT_GT(before, 3786912000ull); // after 2024 began
}

TEST(SystimeNow, datetime_is_the_local_date_of_now)
{
    scoped_tz tz(kNewYork);
    t_datetime now, want_before, want_after;
    uint64_t before = systime_seconds();
    systime_datetime(&now);
    uint64_t after = systime_seconds();
    systime_secondstodate(before, &want_before);
    systime_secondstodate(after, &want_after);
    EXPECT_LT(now.millisecond, 1000u);
    now.millisecond = 0;
    EXPECT_TRUE(fields(now) == fields(want_before) || fields(now) == fields(want_after))
        << now.year << "-" << now.month << "-" << now.day << " " << now.hour << ":" << now.minute << ":"
        << now.second;
    systime_datetime(nullptr);
}

TEST(SystimeNow, millisecond_counter_advances_and_ticks_follow_it)
{
    uint32_t start = systime_ms();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Unsigned subtraction stays right when the counter wraps: a start of 0xFFFFFFF0 and a later
    // 0x10 give 32.
    uint32_t elapsed = systime_ms() - start; // modulo 2^32, as callers compare
    EXPECT_GE(elapsed, 20u);
    EXPECT_LT(elapsed, 60000u);

    uint32_t ms_before = systime_ms();
    uint32_t ticks = systime_ticks();
    uint32_t ms_after = systime_ms();
    // A tick is 1/60 second, or 0.06 per millisecond: 1000 ms give 60, and 999 ms give 59 after
    // the cut to a whole number.
    EXPECT_GE(ticks, static_cast<uint32_t>(ms_before * 0.06));
    EXPECT_LE(ticks, static_cast<uint32_t>(ms_after * 0.06));
}

TEST(SysdateformatParse, reads_year_month_day_hour_minute_second)
{
    struct row {
        const char *text;
        t_datetime want;
    };
    // Reading stops at the first thing that does not fit, and the fields after it are 0: a space
    // before the hyphen leaves just the year, and a T after the date leaves no time. Numbers are
    // read signed, so -5 is stored as 0xFFFFFFFB.
    const row rows[] = {
        {"2024-05-06 07:08:09", date(2024, 5, 6, 7, 8, 9)},
        {"2024-05-06   7:8:9", date(2024, 5, 6, 7, 8, 9)},
        {"2024-05-06", date(2024, 5, 6)},
        {"2024-05", date(2024, 5, 0)},
        {"2024-05-06T07:08:09", date(2024, 5, 6)},
        {"2024 -05-06", date(2024, 0, 0)},
        {"  2024-5-6 1:2", date(2024, 5, 6, 1, 2)},
        {"", date(0, 0, 0)},
        {"noon", date(0, 0, 0)},
        {"-5-1-1", date(0xFFFFFFFBu, 1, 1)},
        {"99999999999-1-1", date(0x7FFFFFFFu, 1, 1)}, // beyond an int: the nearest int
        {"-99999999999-1-1", date(0x80000000u, 1, 1)},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.text);
        // Starts from nines so that a field the parser left alone would show.
        t_datetime d = date(9, 9, 9, 9, 9, 9, 9);
        sysdateformat_strftimetodatetime(r.text, &d);
        EXPECT_EQ(fields(d), fields(r.want));
    }
    t_datetime d = date(9, 9, 9, 9, 9, 9, 9);
    sysdateformat_strftimetodatetime(nullptr, &d);
    EXPECT_EQ(fields(d), fields(t_datetime{}));
    sysdateformat_strftimetodatetime("2024-05-06", nullptr);
}

// The C library's locale formats shape the text; month names here are those
// of the C locale the tests run in. Now is 1 April 2024, 10:00 in Berlin:
// 31 March had 23 hours.
TEST(SysdateformatFormat, medium_date_and_short_time_with_relative_days)
{
    scoped_tz tz(kBerlin);
    t_datetime now_fields = date(2024, 4, 1, 10, 0, 0);
    time_t now = static_cast<time_t>(systime_datetoseconds(&now_fields) - k1970);
    constexpr const char *kUs = "%m/%d/%y"; // the C locale's date format
    constexpr const char *kH24 = "%H:%M:%S";
    struct row {
        const char *name;
        t_datetime date;
        long flags;
        const char *date_format, *time_format;
        const char *want;
    };
    // Relative days follow the calendar, not 24-hour spans: 30 March 23:59 lies 23 hours and 1
    // minute before the midnight that starts 1 April and still is not yesterday. Fields are
    // normalised first, so 14:07:30 plus 60000 ms reads 14:08. The date format decides only the
    // order of day, month and year; %m/%d/%y still prints a named month and a four-digit year. The
    // time format decides between 12 and 24 hours.
    const row rows[] = {
        {"another day", date(2024, 3, 5, 14, 7, 9), 0, kUs, kH24, "Mar 5, 2024, 14:07"},
        {"another day, relative", date(2024, 3, 5, 14, 7, 9), 0x10, kUs, kH24, "Mar 5, 2024, 14:07"},
        {"an hour ago", date(2024, 4, 1, 9, 0), 0x10, kUs, kH24, "Today 09:00"},
        {"an hour ago, not relative", date(2024, 4, 1, 9, 0), 0, kUs, kH24, "Apr 1, 2024, 09:00"},
        {"later today", date(2024, 4, 1, 23, 59), 0x10, kUs, kH24, "Today 23:59"},
        {"yesterday, a short day", date(2024, 3, 31, 23, 30), 0x10, kUs, kH24, "Yesterday 23:30"},
        {"start of yesterday", date(2024, 3, 31, 0, 0), 0x10, kUs, kH24, "Yesterday 00:00"},
        {"two days ago", date(2024, 3, 30, 23, 59), 0x10, kUs, kH24, "Mar 30, 2024, 23:59"},
        {"tomorrow", date(2024, 4, 2, 8, 0), 0x10, kUs, kH24, "Apr 2, 2024, 08:00"},
        {"hour 24 is the next day", date(2024, 3, 31, 24, 0), 0x10, kUs, kH24, "Today 00:00"},
        {"milliseconds carry", date(2024, 3, 5, 14, 7, 30, 60000), 0, kUs, kH24, "Mar 5, 2024, 14:08"},
        {"12-hour clock", date(2024, 3, 5, 14, 7), 0, "%m/%d/%Y", "%r", "Mar 5, 2024, 2:07 PM"},
        {"12-hour clock after midnight", date(2024, 3, 5, 0, 5), 0x10, kUs, "%I:%M:%S %p",
         "Mar 5, 2024, 12:05 AM"},
        {"12-hour clock, today", date(2024, 4, 1, 0, 5), 0x10, kUs, "%l:%M %p", "Today 12:05 AM"},
        {"day first", date(2024, 3, 5, 14, 7), 0, "%d.%m.%Y", "%T", "5 Mar 2024, 14:07"},
        {"day first, padded", date(2024, 3, 5, 14, 7), 0, "%e/%m/%y", "%H.%M", "5 Mar 2024, 14:07"},
        {"year first", date(2024, 3, 5, 14, 7), 0, "%F", "%R", "2024 Mar 5, 14:07"},
        {"year first with modifiers", date(2024, 3, 5, 14, 7), 0, "%Ey/%Om/%d", "%T", "2024 Mar 5, 14:07"},
        {"composite month first", date(2024, 3, 5, 14, 7), 0, "%D", "%T", "Mar 5, 2024, 14:07"},
        {"a literal percent is text", date(2024, 3, 5, 14, 7), 0, "%%d %m/%d/%y", "%T", "Mar 5, 2024, 14:07"},
        {"no format", date(2024, 3, 5, 14, 7), 0, nullptr, nullptr, "Mar 5, 2024, 14:07"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        char buf[64];
        sysdateformat_format_at(&r.date, r.flags, now, r.date_format, r.time_format, buf, sizeof buf);
        EXPECT_STREQ(buf, r.want);
    }
}

TEST(SysdateformatFormat, text_is_cut_to_the_buffer)
{
    scoped_tz tz(kUtc);
    t_datetime now_fields = date(2024, 4, 1, 10, 0, 0);
    time_t now = static_cast<time_t>(systime_datetoseconds(&now_fields) - k1970);
    t_datetime d = date(2024, 4, 1, 9, 0);
    struct row {
        long size;
        const char *want;
    };
    // The size includes the closing null: "Today 09:00" has 11 characters and needs 12 bytes, so
    // 11 loses the last digit and 1 leaves just the null.
    const row rows[] = {{12, "Today 09:00"}, {11, "Today 09:0"}, {8, "Today 0"}, {1, ""}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.size);
        char buf[16];
        std::memset(buf, 'x', sizeof buf);
        sysdateformat_format_at(&d, 0x10, now, "%D", "%T", buf, r.size);
        EXPECT_STREQ(buf, r.want);
        EXPECT_EQ(buf[r.size], 'x'); // nothing written past the size
    }
    char buf[4] = "abc";
    // Size 0 leaves no room even for the null, so the buffer stays as it was; with room, a null or
    // unconvertible date gives empty text.
    sysdateformat_format_at(&d, 0x10, now, "%D", "%T", buf, 0);
    EXPECT_STREQ(buf, "abc");
    sysdateformat_format_at(nullptr, 0x10, now, "%D", "%T", buf, sizeof buf);
    EXPECT_STREQ(buf, "");
    sysdateformat_format_at(&d, 0x10, now, "%D", "%T", nullptr, 16);
    t_datetime huge = date(0xFFFFFFFFu, 1, 1);
    std::strcpy(buf, "abc");
    sysdateformat_format_at(&huge, 0, now, "%D", "%T", buf, sizeof buf);
    EXPECT_STREQ(buf, "");
}

TEST(SysdateformatFormat, cutting_never_splits_a_utf8_sequence)
{
    struct row {
        long size;
        const char *want;
    };
    const std::string text = "5 m\xC3\xA4r \xF0\x9F\x8E\xB5"; // "5 mär" and a four-byte note
    // A size leaves size - 1 bytes for text. Size 11 leaves 10, which would hold 3 of the note's 4
    // bytes, so the cut goes back to byte 7; size 5 likewise drops the first half of the two-byte
    // letter.
    const row rows[] = {
        {5, "5 m"}, {6, "5 m\xC3\xA4"}, {7, "5 m\xC3\xA4r"}, {9, "5 m\xC3\xA4r "},
        {11, "5 m\xC3\xA4r "}, {12, "5 m\xC3\xA4r \xF0\x9F\x8E\xB5"}, {1, ""},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.size);
        char buf[16];
        sysdateformat_copy_cut(text, buf, r.size);
        EXPECT_STREQ(buf, r.want);
    }
}

// The exported call formats with the C locale's own formats.
TEST(SysdateformatFormat, exported_call_uses_the_locale_and_the_clock)
{
    scoped_tz tz(kUtc);
    char buf[64];
    t_datetime d = date(2024, 3, 5, 14, 7, 9);
    sysdateformat_formatdatetime(&d, 0x10, 12345, buf, sizeof buf);
    EXPECT_STREQ(buf, "Mar 5, 2024, 14:07");

    // Midnight may fall between reading the date and formatting it, so a result counts only if the
    // day is the same afterwards; otherwise the try is repeated, three tries at most.
    for (int attempt = 0; attempt < 3; ++attempt) {
        t_datetime today, check;
        systime_datetime(&today);
        today.hour = 14;
        today.minute = 7;
        sysdateformat_formatdatetime(&today, 0x10, 0, buf, sizeof buf);
        systime_datetime(&check);
        if (check.day == today.day) { // not across midnight
            EXPECT_STREQ(buf, "Today 14:07");
            return;
        }
    }
    ADD_FAILURE() << "the day kept changing";
}

TEST(SysdateformatWeekday, first_weekday_of_the_locale_week)
{
    struct row {
        unsigned int week_1stday;
        int first_weekday;
        long want;
    };
    // first_weekday is a 1-based place in a week that begins on the weekday of the given date, and
    // the answer counts Sunday as 1. 19971201 is a Monday (2), so place 7 is 2 + 6 = 8, which
    // wraps to 1, Sunday.
    const row rows[] = {
        {19971130, 1, 1}, // list from Sunday, week from Sunday
        {19971130, 2, 2}, // from Sunday, week from Monday
        {19971130, 7, 7}, // from Sunday, week from Saturday
        {19971201, 1, 2}, // list from Monday
        {19971201, 7, 1},
        {19971130, 0, 1}, // nonsense falls back to Sunday
        {19971130, 8, 1},
        {19971332, 1, 1},
        {0, 1, 1},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(testing::Message() << r.week_1stday << " " << r.first_weekday);
        EXPECT_EQ(sysdateformat_firstweekday_from(r.week_1stday, r.first_weekday), r.want);
    }
    EXPECT_EQ(sysdateformat_getfirstweekday(), 1); // the C locale's week starts on Sunday
}

}
