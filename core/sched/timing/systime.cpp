#include "core/sched/timing/systime.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <locale.h>
#include <string>

namespace {

// Seconds from 1 January 1904 to 1 January 1970.
constexpr long long kEpochDelta = 2082844800LL;
constexpr long kRelativeDay = 0x10;

timespec clock_now(clockid_t id)
{
    timespec ts{};
    clock_gettime(id, &ts);
    return ts;
}

void datetime_from_tm(const tm &t, uint32_t ms, t_datetime *d)
{
    d->year = static_cast<uint32_t>(t.tm_year + 1900LL);
    d->month = static_cast<uint32_t>(t.tm_mon + 1);
    d->day = static_cast<uint32_t>(t.tm_mday);
    d->hour = static_cast<uint32_t>(t.tm_hour);
    d->minute = static_cast<uint32_t>(t.tm_min);
    d->second = static_cast<uint32_t>(t.tm_sec);
    d->millisecond = ms;
}

bool fits_int(long long v)
{
    return v >= INT_MIN && v <= INT_MAX;
}

// The moment that the record's local fields name; false when the fields do
// not fit the C library's calendar. Out-of-range fields carry over.
bool datetime_to_time(const t_datetime *d, long long extra_seconds, time_t *out)
{
    long long year = d->year - 1900LL, month = d->month - 1LL, sec = d->second + extra_seconds;
    if (!fits_int(year) || !fits_int(month) || !fits_int(d->day) || !fits_int(d->hour) || !fits_int(d->minute) || !fits_int(sec))
        return false;
    tm t{};
    t.tm_year = static_cast<int>(year);
    t.tm_mon = static_cast<int>(month);
    t.tm_mday = static_cast<int>(d->day);
    t.tm_hour = static_cast<int>(d->hour);
    t.tm_min = static_cast<int>(d->minute);
    t.tm_sec = static_cast<int>(sec);
    t.tm_isdst = -1;
    t.tm_wday = -1; // left alone by a failing mktime: -1 is also a valid moment
    time_t when = mktime(&t);
    if (when == static_cast<time_t>(-1) && t.tm_wday == -1)
        return false;
    *out = when;
    return true;
}

// Days since 1 January 1970 of the calendar day of t: differences of these
// count calendar days even across days of 23 or 25 hours.
long long civil_day(const tm &t)
{
    tm midnight{};
    midnight.tm_year = t.tm_year;
    midnight.tm_mon = t.tm_mon;
    midnight.tm_mday = t.tm_mday;
    return static_cast<long long>(timegm(&midnight)) / 86400;
}

// The conversion letters of a strftime format in order, with flags, widths
// and the E and O modifiers dropped, and the composite dates spelled out.
std::string conversions(const char *format)
{
    std::string out;
    for (const char *p = format; p && *p; ++p) {
        if (*p != '%')
            continue;
        ++p;
        while (*p && std::strchr("-_0^#", *p))
            ++p;
        while (*p >= '0' && *p <= '9')
            ++p;
        if (*p == 'E' || *p == 'O')
            ++p;
        if (!*p)
            break;
        if (*p == 'D')
            out += "mdy";
        else if (*p == 'F')
            out += "Ymd";
        else if (*p != '%')
            out += *p;
    }
    return out;
}

// The locale's date order, with the month's short name and a four-digit year.
std::string medium_date_format(const char *date_format)
{
    std::string c = conversions(date_format);
    size_t day = c.find_first_of("de");
    size_t month = c.find_first_of("mbBh");
    size_t year = c.find_first_of("yYCGg");
    if (year < month && year < day)
        return "%Y %b %-d";
    if (day < month)
        return "%-d %b %Y";
    return "%b %-d, %Y";
}

// Hours and minutes, on the locale's 12- or 24-hour clock.
const char *short_time_format(const char *time_format)
{
    std::string c = conversions(time_format);
    return c.find_first_of("rIlpP") != std::string::npos ? "%-I:%M %p" : "%H:%M";
}

// The user's time conventions (LC_TIME from the environment), whatever
// locale the program has set globally; "C" when the environment names a
// locale this system does not have.
locale_t user_time_locale()
{
    static const locale_t loc = [] {
        locale_t l = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
        return l ? l : newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(0));
    }();
    return loc;
}

const char *user_langinfo(nl_item item)
{
    locale_t loc = user_time_locale();
    return loc ? nl_langinfo_l(item, loc) : nl_langinfo(item);
}

std::string format_tm(const std::string &format, const tm &t)
{
    char text[256];
    locale_t loc = user_time_locale();
    size_t n = loc ? strftime_l(text, sizeof text, format.c_str(), &t, loc)
                   : strftime(text, sizeof text, format.c_str(), &t);
    return std::string(text, n);
}

} // namespace

void sysdateformat_copy_cut(const std::string &text, char *buf, long size)
{
    size_t n = text.size();
    if (n >= static_cast<size_t>(size)) {
        n = static_cast<size_t>(size) - 1;
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
    }
    std::memcpy(buf, text.data(), n);
    buf[n] = 0;
}

void systime_readlocale()
{
    user_time_locale();
}

long long systime_zone_offset()
{
    tm reference{};
    reference.tm_year = 111;
    reference.tm_mon = 11;
    reference.tm_mday = 31;
    time_t t = timegm(&reference);
    tm local{};
    if (!localtime_r(&t, &local))
        return 0;
    return local.tm_gmtoff;
}

void sysdateformat_format_at(const t_datetime *d, long flags, time_t now, const char *date_format,
                             const char *time_format, char *buf, long size)
{
    if (!buf || size <= 0)
        return;
    buf[0] = 0;
    time_t when;
    tm local{};
    if (!d || !datetime_to_time(d, d->millisecond / 1000, &when) || !localtime_r(&when, &local))
        return;
    const char *prefix = nullptr;
    if (flags & kRelativeDay) {
        tm today{};
        if (localtime_r(&now, &today)) {
            long long days = civil_day(today) - civil_day(local);
            if (days == 0)
                prefix = "Today ";
            else if (days == 1)
                prefix = "Yesterday ";
        }
    }
    std::string time_text = format_tm(short_time_format(time_format), local);
    if (prefix)
        sysdateformat_copy_cut(prefix + time_text, buf, size);
    else
        sysdateformat_copy_cut(format_tm(medium_date_format(date_format), local) + ", " + time_text, buf, size);
}

long sysdateformat_firstweekday_from(unsigned int week_1stday, int first_weekday)
{
    unsigned int month = week_1stday / 100 % 100, day = week_1stday % 100;
    if (first_weekday < 1 || first_weekday > 7 || month < 1 || month > 12 || day < 1 || day > 31)
        return 1;
    tm t{};
    t.tm_year = static_cast<int>(week_1stday / 10000) - 1900;
    t.tm_mon = static_cast<int>(month) - 1;
    t.tm_mday = static_cast<int>(day);
    timegm(&t); // fills tm_wday, 0 for Sunday
    return (t.tm_wday + first_weekday - 1) % 7 + 1;
}

extern "C" {

uint32_t systime_ms(void)
{
    timespec ts = clock_now(CLOCK_MONOTONIC);
    auto ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
}

uint32_t systime_ticks(void)
{
    return static_cast<uint32_t>(systime_ms() * 0.06);
}

int64_t systime_datetime_milliseconds(void)
{
    timespec ts = clock_now(CLOCK_REALTIME);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void systime_datetime(t_datetime *d)
{
    if (!d)
        return;
    timespec ts = clock_now(CLOCK_REALTIME);
    tm local{};
    if (!localtime_r(&ts.tv_sec, &local)) {
        *d = t_datetime{};
        return;
    }
    datetime_from_tm(local, static_cast<uint32_t>(ts.tv_nsec / 1000000), d);
}

uint64_t systime_seconds(void)
{
    return static_cast<uint64_t>(systime_datetime_milliseconds() / 1000 + kEpochDelta);
}

uint64_t systime_seconds_local(void)
{
    return systime_seconds_to_localseconds(systime_seconds());
}

uint64_t systime_seconds_to_localseconds(uint64_t secs)
{
    return secs + static_cast<uint64_t>(systime_zone_offset());
}

uint64_t systime_localseconds_to_seconds(uint64_t secs)
{
    return secs - static_cast<uint64_t>(systime_zone_offset());
}

void systime_secondstodate(uint64_t secs, t_datetime *d)
{
    if (!d)
        return;
    auto t = static_cast<time_t>(static_cast<int64_t>(secs - static_cast<uint64_t>(kEpochDelta)));
    tm local{};
    if (!localtime_r(&t, &local)) {
        *d = t_datetime{};
        return;
    }
    datetime_from_tm(local, 0, d);
}

uint64_t systime_datetoseconds(const t_datetime *d)
{
    time_t t;
    if (!d || !datetime_to_time(d, 0, &t))
        return 0;
    return static_cast<uint64_t>(static_cast<int64_t>(t) + kEpochDelta);
}

void sysdateformat_formatdatetime(const t_datetime *d, long flags, long ignored, char *buf, long size)
{
    (void)ignored;
    sysdateformat_format_at(d, flags, time(nullptr), user_langinfo(D_FMT), user_langinfo(T_FMT), buf, size);
}

// Numbers are read as sscanf's %d reads them (leading blanks, a sign,
// digits), but clamped to an int where %d would be undefined.
void sysdateformat_strftimetodatetime(const char *text, t_datetime *d)
{
    if (!d)
        return;
    *d = t_datetime{};
    if (!text)
        return;
    uint32_t *fields[] = {&d->year, &d->month, &d->day, &d->hour, &d->minute, &d->second};
    const char separators[] = {'-', '-', 0, ':', ':', 0}; // after each field; 0 needs none
    const char *p = text;
    for (int i = 0; i < 6; ++i) {
        char *end;
        long v = std::strtol(p, &end, 10);
        if (end == p)
            return;
        *fields[i] = static_cast<uint32_t>(static_cast<int>(std::clamp<long>(v, INT_MIN, INT_MAX)));
        p = end;
        if (separators[i]) {
            if (*p != separators[i])
                return;
            ++p;
        }
    }
}

// glibc keeps the week's layout as words behind nl_langinfo.
long sysdateformat_getfirstweekday(void)
{
    union {
        const char *string;
        unsigned int word;
    } week_1stday;
    week_1stday.string = user_langinfo(_NL_TIME_WEEK_1STDAY);
    const char *first = user_langinfo(_NL_TIME_FIRST_WEEKDAY);
    return sysdateformat_firstweekday_from(week_1stday.word, first ? first[0] : 0);
}

} // extern "C"
