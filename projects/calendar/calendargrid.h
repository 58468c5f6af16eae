// The month grid of the calendar window: 42 day cells below a header band,
// tinted by the activity calendar's day states.
#pragma once

#include "zov/object.h"

// One cell of a displayed month.
struct t_calendarcell {
    long day;     // day of month
    long year;    // the cell's own year and month (the month before or after
    long month;   // for the cells outside the displayed one)
    bool inmonth; // in the displayed month
};

extern "C" {

// The weekday column (0 Sunday) of the month's 1st and the lengths of the
// previous month and of the month (month 1 to 12), Gregorian calendar.
ZOV_API void calendargrid_firstdayofmonth(long year, long month, long *first, long *previousdays, long *days);
// Registers the box class "calendargrid"; its "model" answers "getdaystate",
// "calendarmenu" and "menuresult".
ZOV_API void calendargrid_initclass(void);

}

// Cell i (0 to 41) of the month, laid out from Monday when firstweekday is
// 2 (Monday), from Sunday otherwise.
t_calendarcell calendargrid_cell(long year, long month, long firstweekday, long i);
// Whether the month before the displayed one can be shown: not before
// January 2009.
bool calendargrid_prevenabled(long year, long month);
// Whether the month after can be shown: not after the limit month.
bool calendargrid_nextenabled(long year, long month, long limityear, long limitmonth);
// For tests: the displayed month and the cell whose menu is open (-1).
void calendargrid_shown(t_object *grid, long *year, long *month, long *selected);
