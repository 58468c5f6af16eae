/*
 * Reads the lesson collection on demand: the two filters walk lessonbrowser_lessons() and keep its
 * order, and lessonlist_row joins a lesson's own fields with its reported state and its cover.
 * Nothing is cached here, so a result is a snapshot whose lesson pointers last only as long as the
 * collected lessons do.
 */
#include "projects/lessons/lessonbrowser_rows.h"

#include "projects/lessons/lessonlist.h"

#include "zov/symbol.h"
#include "zov/systime.h"
#include "zov/utils.h"

#include <juce_core/juce_core.h>

#include <cstdio>

std::vector<t_lesson *> lessonbrowser_filter(t_symbol *topic)
{
    std::vector<t_lesson *> out;
    for (t_lesson *x : lessonbrowser_lessons())
        if (!topic || !topic->s_name[0] || lesson_hastopic(x, topic))
            out.push_back(x);
    return out;
}

std::vector<t_lesson *> lessonbrowser_levellessons(long level)
{
    std::vector<t_lesson *> out;
    for (t_lesson *x : lessonbrowser_lessons())
        if (x->level == level)
            out.push_back(x);
    return out;
}

std::string lesson_statename(long state)
{
    const char *name = "Not Started";
    if (state == LESSON_STARTED)
        name = "Started";
    else if (state == LESSON_COMPLETED)
        name = "Completed";
    else if (state == LESSON_INPROGRESS)
        name = "In Progress";
    return str_tr(name);
}

t_lessonrow lessonlist_row(t_lesson *x)
{
    t_lessonrow row{};
    row.title = x->title->s_name;
    row.description = *x->description;
    if (x->estimatedtime != 0) {
        char text[500];
        // A description "Basics" with an estimate of 15 becomes "Basics (15 minutes)"; longer text
        // is cut to 499 characters.
        std::snprintf(text, sizeof text, "%s (%ld minutes)", x->description->c_str(), x->estimatedtime);
        row.description = text;
    }
    t_datetime date{};
    long state = 0;
    // The date stays empty unless this returns true.
    if (lesson_status(x, &date, &state)) {
        char text[512] = "";
        sysdateformat_formatdatetime(&date, 0, 0, text, sizeof text);
        row.date = text;
    }
    row.state = state;
    row.status = lesson_statename(state);
    row.isnew = x->isnew;
    row.picture = lessonbrowser_cover(x);
    return row;
}
