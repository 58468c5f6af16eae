// The calendar popup of a patcher view: the month grid or the calendar
// stream, toggled by the toolbar's calendar item; a tinted day's menu
// reopens that day's files.
#pragma once

#include "projects/calendar/calendar.h"

#include "zov/jpopupmenu.h"

#include <map>
#include <string>
#include <vector>

extern "C" {

// Registers the class "calendarwindow" (box name space).
ZOV_API void calendarwindow_initclass(void);
// Opens the view's calendar window and answers 1, or closes the open one
// and answers 0.
ZOV_API long calendarwindow_show(t_object *view);
ZOV_API long calendarwindow_isshowing(t_object *view);

}

// One line of a day's menu: a header (no event), or an event with its id.
struct t_calendarmenuline {
    std::string text;
    t_datedevent *event; // null for a header
    long id;             // from 1 across the menu; 0 for a header
};

// The day's menu: kinds "completed_lesson", "lesson", "document", "project",
// "helpfile" in that order, each under its header; empty when the day has
// none of them.
std::vector<t_calendarmenuline> calendarwindow_menulines(long year, long month, long day);
// The popup menu of those lines (null when empty), the ids' events in items.
t_jpopupmenu *calendarwindow_calendarmenu(long year, long month, long day, std::map<long, t_datedevent *> &items);

// For tests: the window open for an owner view (null), its patcher and the
// view type the windows share (0 grid, 1 stream).
t_object *calendarwindow_of(t_object *owner);
t_object *calendarwindow_patcher(t_object *window);
char calendarwindow_viewtype(void);
