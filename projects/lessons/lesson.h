// Lessons: step-by-step tutorials read from ".zovlesson" files. Showing one
// loads an untitled copy of its start patcher (the work patcher) with the
// lesson window in its side bar, and records the opening in the activity
// calendar. The headmaster broadcasts every change of a lesson's status.
#pragma once

#include "zov/jcolor.h"
#include "zov/object.h"
#include "zov/systime.h"

#include <string>
#include <vector>

struct t_lessonstep {
    double start; // ms into the video
    double stop;  // ms; -1 for a last step without "stop"
    std::string description;
    std::string comment;
    t_symbol *name; // the step's page, for a lesson without video
};

struct t_lesson {
    t_object ob;
    long stepcount;
    bool hasmovie;
    std::vector<t_lessonstep> *steps;
    std::string *description;
    long estimatedtime; // minutes
    long level;         // 0 intro, 1 intermediate, 2 advanced
    long sequence;      // -1: no place in the sequence
    t_symbol *filename;
    short path;
    t_symbol *coverimage;
    t_symbol *id;
    t_symbol *title;
    t_symbol *startpatcher;
    t_symbol *endpatcher;
    t_symbol *movie;
    t_object *workpatcher;
    t_object *workview;
    t_object *window;
    t_symbol *htmlfolder;
    short htmlpath;
    t_symbol *htmlintro;
    long minwidth;
    long maxwidth;
    bool isnew;
};

// Lesson states.
enum : long {
    LESSON_NOTSTARTED = 0,
    LESSON_STARTED = 1,
    LESSON_COMPLETED = 2,
    LESSON_INPROGRESS = 3,
};

struct dictionary;

extern "C" {

// Start-up: the "lesson" and "headmaster" classes, the topic index, the
// headmaster and the drawer width.
ZOV_API void lesson_initclass(void);
// Reads a lesson file; shows it when asked. Null (and "lesson %s: can't
// open" on the console) when the file cannot be read.
ZOV_API t_lesson *lesson_open(const char *filename, short path, long show);
ZOV_API void lesson_fromdictionary(t_lesson *x, struct dictionary *d);
// Opens the lesson, or brings its open work patcher forward.
ZOV_API void lesson_show(t_lesson *x);
ZOV_API void lesson_makeworkpatcher(t_lesson *x);
ZOV_API void lesson_makeuntitled(t_lesson *x, t_object *patcher);
// The state; true when it comes from the calendar, with that event's date.
ZOV_API bool lesson_status(t_lesson *x, t_datetime *date, long *state);
ZOV_API void lesson_colorforstate(long state, t_jrgba *color);
// A time value in ms: a number, or "minutes:seconds:hundredths".
ZOV_API double lesson_gettime(struct dictionary *d, t_symbol *key);
ZOV_API void lesson_addtopics(t_lesson *x, long argc, t_atom *argv);
// Every topic, sorted; the caller frees the block with sysmem_freeptr.
ZOV_API void lesson_gettopics(long *count, t_symbol ***topics);
ZOV_API bool lesson_hastopic(t_lesson *x, t_symbol *topic);
ZOV_API t_object *lesson_getheadmaster(void);
// "lesson_status_changed" to the headmaster's listeners (lesson or null).
ZOV_API void lesson_notifychanged(t_lesson *x);
// The side-bar width of a lesson window.
ZOV_API long lesson_drawerwidth(void);

}

// The lessons under a topic, in reading order.
ZOV_API std::vector<t_lesson *> lesson_topiclessons(t_symbol *topic);
// The full path name of the lesson's file; empty when it has none.
ZOV_API std::string lesson_pathname(const t_lesson *x);
