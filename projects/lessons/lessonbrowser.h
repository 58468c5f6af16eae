// The lesson browser: the side-bar panel that shows the collected lessons
// by level (one bar segment each) and by topic (the list box), kept current
// by the headmaster's "lesson_status_changed".
#pragma once

#include "projects/lessons/lesson.h"

#include <vector>

extern "C" {

// Registers "lessonbrowser" and "lessonlist" and installs the quit task
// that drops the collected lessons.
ZOV_API void lessonbrowser_initclass(void);
// A new browser (collecting the lessons when none are collected yet).
ZOV_API t_object *lessonbrowser_new(void);
// A browser with its panel's patcher and boxes; "makepatcherview" gives the
// view that the owner's side bar shows. The browser goes with the patcher.
ZOV_API t_object *lessonbrowser_newpanel(void);

}

// The lessons of the selected topic, in list order.
const std::vector<t_lesson *> *lessonbrowser_shown(t_object *browser);
// The lessons a level bar shows (0 intro, 1 intermediate, 2 advanced).
const std::vector<t_lesson *> *lessonbrowser_level(t_object *browser, long level);
