// What the table windows (MIDI setup, file preferences, resolve conflicts)
// share: their locked patcher, attaching to it, and their grid's theme.
#pragma once

#include "zov/jdataview.h"
#include "zov/types.h"

#include <string>

namespace table_window {

// A word of an attribute text, quoted when it holds blanks or separators.
std::string word(const char *s);
// A locked patcher without scroll bars at the rectangle, titled, white, not
// editable, with the toolbar id (empty: "\"\"").
t_object *make_patcher(const t_rect &r, const char *title, const char *toolbarid);
// Attaches x to o; an object not registered yet takes a unique name first.
void attach(t_object *x, t_object *o);
// Links the grid's colours to the inspector's theme colours.
void link_theme(t_jdataview *dv);
// A new grid with the box as its client, sized with the window, in the box's
// font, at the row height, rows not draggable, the theme linked.
t_jdataview *new_grid(t_object *box, double rowheight);

}

#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/jbox.h"

namespace table_window {

// The box messages every table viewer answers alike: its grid in each patcher
// view, its size following the window, the box's notifications. Viewer has
// a t_jbox "box" and a t_jdataview *"dv".
template <typename Viewer>
struct viewer_methods {
    static void newpatcherview(Viewer *x, t_object *pv) { jdataview_patchervis(x->dv, pv, &x->box.b_ob); }
    static void freepatcherview(Viewer *x, t_object *pv) { jdataview_patcherinvis(x->dv, pv); }
    static long containersizechange(Viewer *x, double *width, double *height, long wflag, long hflag, double cwidth,
                                    double cheight)
    {
        return jdataview_containersizechange(&x->box.b_ob, width, height, wflag, hflag, cwidth, cheight);
    }
    static void *notify(Viewer *x, t_symbol *s, t_symbol *msg, void *sender, void *data)
    {
        return jbox_notify(&x->box, s, msg, sender, data);
    }
    static void paint(Viewer *, t_object *) {}

    static void add(t_class *c)
    {
        class_addmethod(c, fn_cast<method>(&newpatcherview), "newpatcherview", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(&freepatcherview), "freepatcherview", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(&containersizechange), "containersizechange", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(&notify), "notify", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(&paint), "paint", ATOM_PRIVATE, 0);
    }
};

}
