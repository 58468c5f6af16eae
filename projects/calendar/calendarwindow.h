// The calendar popup of a patcher view: the month grid or the calendar
// stream, toggled by the toolbar's calendar item.
#pragma once

#include "zov/object.h"

extern "C" {

// Opens the view's calendar window and answers 1, or closes the open one
// and answers 0.
ZOV_API long calendarwindow_show(t_object *view);
ZOV_API long calendarwindow_isshowing(t_object *view);

}
