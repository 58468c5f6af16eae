// The collected lessons: every lesson of the packages' "lessons" folders,
// sorted for the lesson browser, with the ids of the lessons seen in
// earlier runs ("knownlessons" of the simple preferences).
#pragma once

#include "projects/lessons/lesson.h"
#include "zov/jgraphics.h"

#include <vector>

extern "C" {

// Collects the lessons of the packages' "lessons" folders afresh.
ZOV_API void lessonbrowser_findlessons(void);
// A fresh collection on the main thread, then "lesson_status_changed"
// with no lesson from the headmaster.
ZOV_API void lessonbrowser_harvestlessons(void);
// Reads the lessons of a folder and its sub-folders, depth first.
ZOV_API void lesson_checkfolder(short folder);
// Adds a collected lesson (the list holds it) and sorts the list.
ZOV_API void lesson_add(t_lesson *x);
// Stores the ids of the collected lessons as seen (at quit).
ZOV_API void lessonbrowser_saveknownlessons(void);
// Drops the list's hold on every collected lesson and frees their covers.
ZOV_API void lessonbrowserglobal_cleanup(void);
// The collected lesson's cover picture (the list's), null when it has none.
ZOV_API t_jsurface *lessonbrowser_cover(const t_lesson *x);
// Whether a comes before b in the list.
ZOV_API bool lessonbrowser_sort(const t_lesson *a, const t_lesson *b);

}

// The collected lessons, in list order.
const std::vector<t_lesson *> &lessonbrowser_lessons();
// The seen lessons' ids as read at the last collection.
bool lessonbrowser_isknown(t_symbol *id);
