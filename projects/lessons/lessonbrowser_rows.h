// What the lesson browser shows of the collected lessons: the lessons of a
// topic or a level, in list order, and the texts of one list row.
#pragma once

#include "projects/lessons/lesson.h"
#include "zov/jgraphics.h"

#include <string>
#include <vector>

// The collected lessons that list the topic; all of them for the empty
// topic (or null).
std::vector<t_lesson *> lessonbrowser_filter(t_symbol *topic);
// The collected lessons of a level (0 intro, 1 intermediate, 2 advanced).
std::vector<t_lesson *> lessonbrowser_levellessons(long level);
// "Not Started", "Started", "Completed", "In Progress" (translated); any
// other state reads as not started.
std::string lesson_statename(long state);

// One row of the lesson list.
struct t_lessonrow {
    std::string title;
    std::string description; // "%s (%ld minutes)" with an estimated time
    std::string status;      // the state's name
    std::string date;        // the calendar event's date, when the state comes from it
    long state;
    bool isnew;
    t_jsurface *picture; // the cover, the collection's; null for none
};
t_lessonrow lessonlist_row(t_lesson *x);
