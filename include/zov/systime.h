/* The current time in the engine's units (a millisecond counter, 60 ticks
   a second, seconds since 1 January 1904 00:00 universal time), calendar
   records of local time, and dates as text. Any thread. Valid C and C++. */
#ifndef ZOV_SYSTIME_H
#define ZOV_SYSTIME_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* Local date and time. */
typedef struct _datetime {
    uint32_t year;
    uint32_t month; /* 1 to 12 */
    uint32_t day;   /* 1 to 31 */
    uint32_t hour;  /* 0 to 23 */
    uint32_t minute;
    uint32_t second;
    uint32_t millisecond;
} t_datetime;

/* Milliseconds since system start; wraps after about 49.7 days. */
ZOV_API uint32_t systime_ms(void);
/* systime_ms() * 0.06, truncated. */
ZOV_API uint32_t systime_ticks(void);
/* Milliseconds since 1 January 1970, universal time. */
ZOV_API int64_t systime_datetime_milliseconds(void);
ZOV_API void systime_datetime(t_datetime *d);

/* Local seconds are seconds plus the zone's offset east of Greenwich, the
   one that held at 31 December 2011: no daylight-saving change applies. */
ZOV_API uint64_t systime_seconds(void);
ZOV_API uint64_t systime_seconds_local(void);
ZOV_API uint64_t systime_seconds_to_localseconds(uint64_t secs);
ZOV_API uint64_t systime_localseconds_to_seconds(uint64_t secs);

/* The local calendar fields of a moment; milliseconds 0. */
ZOV_API void systime_secondstodate(uint64_t secs, t_datetime *d);
/* The moment that local fields name; milliseconds are not read. */
ZOV_API uint64_t systime_datetoseconds(const t_datetime *d);

/* A medium date and a short time in the locale, as UTF-8, cut to size bytes
   with its terminating zero. With flag 0x10, today's and yesterday's dates
   read "Today " and "Yesterday " before the time instead. The third
   argument is not read. */
ZOV_API void sysdateformat_formatdatetime(const t_datetime *d, long flags, long ignored, char *buf,
                                          long size);
/* Reads "%d-%d-%d %d:%d:%d" as year, month, day, hour, minute, second; fields
   the text does not supply, and the milliseconds, are 0. */
ZOV_API void sysdateformat_strftimetodatetime(const char *text, t_datetime *d);
/* The locale's first day of the week: 1 Sunday to 7 Saturday. */
ZOV_API long sysdateformat_getfirstweekday(void);

ZOV_EXTERN_C_END

#endif
