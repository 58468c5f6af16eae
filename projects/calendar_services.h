// The activity calendar as the toolbar's calendar sees it. Until projects
// and lessons keep one, nothing is recorded and no calendar window opens;
// the month grid follows the Gregorian calendar.
#pragma once

#include "zov/object.h"

extern "C" {

// Today's state: 0 nothing recorded, 1 events, 2 a completed lesson.
ZOV_API long calendar_todayisspecial(void);
// The weekday column (0 Sunday) of the month's 1st and the lengths of the
// previous month and of the month (month 1 to 12).
ZOV_API void calendargrid_firstdayofmonth(long year, long month, long *first, long *previousdays, long *days);
// Opens the view's calendar window, or closes it when open.
ZOV_API void calendarwindow_show(t_object *view);
ZOV_API long calendarwindow_isshowing(t_object *view);

}
