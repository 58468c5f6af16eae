// The lesson window's record, shared by its files: the object and boxes,
// the layout, and the step logic driven by the clock and the buttons.
#pragma once

#include "projects/lessons/lessonwindow.h"

#include "zov/clock.h"
#include "zov/jpatcher_api.h"
#include "zov/qelem.h"

#include <cstdint>

struct t_lessonwindow {
    t_object ob;
    t_lesson *lesson; // retained while the window lives
    t_object *patcher; // owned
    t_object *view;
    t_rect rect;
    t_object *heading;
    t_object *scrubrange;
    t_object *scrubber;
    t_object *prevbutton;
    t_object *nextbutton;
    t_object *playbutton;
    t_object *replaybutton;
    t_object *media;
    t_object *steplabel;
    t_object *commentlabel;
    t_object *timelabel;
    long stepindex;
    bool autostop;
    double position; // ms
    double duration; // ms; 100 without video
    bool playing;
    uint8_t shownplaying; // 255: nothing shown yet
    double shownposition;
    bool wasplaying;
    bool completed;
    bool notstarted;
    t_object *workpatcher;
    t_object *ownerview;
    t_clock *ticker;
    t_qelem *poller;
    t_object *steppopup;
};

// The object inside a box, or null.
t_object *lessonwindow_boxobject(t_object *box);

// "set" with the text as one symbol.
void lessonwindow_settext(t_object *box, const char *text);
// Sends the box the message with v v v 1 and the theme colour: v 0 maps the
// black of its picture (fromblack), 1 the white.
void lessonwindow_remap(t_object *box, const char *message, bool fromblack, const char *colour);

// Step logic (lessonwindow_steps.cpp).
void lessonwindow_readplaystate(t_lessonwindow *x);
void lessonwindow_updateplaystate(t_lessonwindow *x);
void lessonwindow_updatetime(t_lessonwindow *x);
void lessonwindow_updateforstep(t_lessonwindow *x);
void lessonwindow_checkautostop(t_lessonwindow *x);
void lessonwindow_prev(t_lessonwindow *x);
void lessonwindow_playpause(t_lessonwindow *x);
void lessonwindow_next(t_lessonwindow *x);
void lessonwindow_replay(t_lessonwindow *x);
void lessonwindow_scrub(t_lessonwindow *x, t_symbol *msg);
void lessonwindow_startstep(t_lessonwindow *x, bool resume);
// The first step with start <= t < stop, or -1.
long lessonwindow_stepat(const t_lessonwindow *x, double t);
