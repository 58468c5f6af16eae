// The MIDI setup window: a locked patcher holding one "deviceviewer" box,
// a grid of the MIDI manager's ports (one "devdisplay" row each) with their
// switches, letters and channel offsets.
#pragma once

#include "audio/midi/sysmidi.h"
#include "zov/jbox.h"
#include "zov/jdataview.h"
#include "zov/linklist.h"

extern "C" {

// Registers "devdisplay", "deviceviewer" and "midisetup" (once).
ZOV_API void midisetup_initclass(void);
// Makes the window when there is none and brings it to the front.
ZOV_API void *midisetup_show(void);
// Redraws the viewer of the window, when there is one.
ZOV_API void midisetup_invalidate(void);

}

// A row: the port it shows (not owned) and its direction.
struct t_devdisplay {
    t_object ob;
    t_midiportinfo *port;
    t_object *viewer;
    char input;
    char italic; // the driver's flag bit 2 when the row was made
};

struct t_deviceviewer {
    t_jbox box;
    t_jdataview *dv;
    t_jsection *inputs;
    t_jsection *outputs;
    linklist *inrows; // own their rows
    linklist *outrows;
    double rowheight;
    t_object *manager;
    linklist *inports; // the manager's
    linklist *outports;
};

namespace midisetup_gui {

void deviceviewer_initclass();
// Empties both sections and fills them again from the manager's lists.
void deviceviewer_refill(t_deviceviewer *x);
// The window of the process, or null; its viewer box, or null.
t_object *window();
t_object *window_viewer(t_object *window);
t_object *window_patcher(t_object *window);
// The rectangle the next window opens at.
t_rect saved_rect();

}
