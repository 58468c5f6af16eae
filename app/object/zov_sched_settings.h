// Scheduler and display settings that the application object's messages
// hold for the modules that read them (main thread).
#pragma once

#include "zov/types.h"

// Overdrive locks taken and not yet released; the "overdrive" command is
// enabled only at 0.
long zov_overdrive_lockcount();
// Whether the Window menu lists the console command.
bool zov_console_inwindowmenu();
bool zov_cursor_hiddenbymessage();
short zov_defaultpatcherwidth();
short zov_defaultpatcherheight();
// Typing edits the selected box; a click edits a box's text.
bool zov_autoboxedit_get();
void zov_autoboxedit_set(bool on);
bool zov_selecttextonclick_get();
void zov_selecttextonclick_set(bool on);
// Ending a box's edit fixes its width to its text (the preference "autofixwidth").
bool zov_autofixwidth_get();
// New cords take a corner at each click (the preference "segpatchcords").
bool zov_segpatchcords_get();
void zov_segpatchcords_set(bool on);
double zov_importfontscale();
// Cord views made from now on buffer to an image.
bool zov_buffercordstoimage_get();
// A box view is buffered only while both sides are below this.
long zov_maxbuffertoimagesize_get();
// Back to the values at start (tests).
void zov_sched_settings_reset();
