// The lesson window: heading, video or page, step counter, time, transport,
// scrub bar and comment of an open lesson, shown in the side bar of its work
// patcher's window. A 100 ms clock polls the video; the step logic runs on
// the main thread.
#pragma once

#include "projects/lessons/lesson.h"

extern "C" {

// Registers "lessonwindow" and the "scrubber" box class.
ZOV_API void lessonwindow_initclass(void);
// Builds the window for the lesson beside the work patcher's first view.
ZOV_API t_object *lessonwindow_new(t_lesson *lesson, t_object *firstview);
// Places the boxes in the view's current rectangle.
ZOV_API void lessonwindow_resized(t_object *window);
// Closes the work patcher without asking to save.
ZOV_API void lessonwindow_closeworkpatcher(t_object *window);
// The work patcher's save-as dialog.
ZOV_API void lessonwindow_saveworkpatcher(t_object *window);
// Restarts the video from its beginning.
ZOV_API void lessonwindow_replaylessonvideo(t_object *window);
// Loads a page into the web view: a web address, or a file of the lesson's
// html folder.
ZOV_API void lessonwindow_loadurl(t_object *window, t_symbol *page);

// The scrub bar's box class: one value 0..1 set by the pointer.
ZOV_API void scrubber_initclass(void);

}
