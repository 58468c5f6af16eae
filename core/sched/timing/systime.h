// System time, calendar records and date text.
#pragma once

#include "zov/systime.h"

#include <ctime>
#include <string>

// Reads the user's time conventions from the environment now, before the
// program changes it; later reads keep what was read here.
void systime_readlocale();

// Seconds east of Greenwich that the local zone kept at 31 December 2011.
long long systime_zone_offset();

// sysdateformat_formatdatetime with the moment taken for now and the locale's
// date and time formats (D_FMT and T_FMT of the C library) given, so that it
// can be checked apart from the clock and the installed locales. Month names
// and am/pm words still come from the calling thread's locale.
void sysdateformat_format_at(const t_datetime *d, long flags, time_t now, const char *date_format,
                             const char *time_format, char *buf, long size);

// Copies text into buf (size above 0) with its terminating zero, cut to fit
// at the start of a UTF-8 sequence, never inside one.
void sysdateformat_copy_cut(const std::string &text, char *buf, long size);

// The first weekday (1 Sunday to 7 Saturday) of a locale whose list of days
// begins on the date week_1stday (yyyymmdd) and whose week starts at entry
// first_weekday (from 1) of that list. Sunday when they make no sense.
long sysdateformat_firstweekday_from(unsigned int week_1stday, int first_weekday);
