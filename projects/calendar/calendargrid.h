// The month grid of the calendar window: 42 day cells below a header band,
// tinted by the activity calendar's day states.
#pragma once

#include "zov/object.h"

extern "C" {

// The weekday column (0 Sunday) of the month's 1st and the lengths of the
// previous month and of the month (month 1 to 12), Gregorian calendar.
ZOV_API void calendargrid_firstdayofmonth(long year, long month, long *first, long *previousdays, long *days);

}
