#include "projects/calendar/calendarwindow.h"

// The popup is not built yet: the toolbar item toggles nothing.
extern "C" long calendarwindow_show(t_object *)
{
    return 0;
}

extern "C" long calendarwindow_isshowing(t_object *)
{
    return 0;
}
