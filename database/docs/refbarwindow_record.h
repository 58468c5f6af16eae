// The reference side bar's record and the steps its object and its commands
// share. Main thread.
#pragma once

#include "zov/object.h"

#include <vector>

namespace refbarwindow {

// One step of the side bar's history: the name shown and its page name.
struct history_entry {
    t_symbol *name;
    t_symbol *refpage;
};

// Newest first; no length limit.
struct history {
    std::vector<history_entry> back, forward;
};

}

struct t_refbarwindow {
    t_object ob;
    t_object *patcher;  // owned
    t_object *view;     // "view": owned, freed when replaced
    t_object *listbox;  // the reference list; replaced when the list is rebuilt
    t_object *app;      // attached for its "activewindow"
    t_object *current;  // the owner's current tab view; attached unless the owner
    t_object *holder;   // the owner's window holder
    t_object *heading;  // made once and kept, as are the panel and the details
    t_object *panel;
    t_object *details;
    char dragging;
    char showdetails;
    t_symbol *objectname; // null for none
    t_symbol *refpagename;
    t_symbol *classnamespace;
    double rect[4];
    refbarwindow::history *steps; // owned
    char goingback;
    char goingforward;
    t_object *owner; // "ownerpatcherview": attached
};

namespace refbarwindow {

/** "box" for a null or empty name space. */
t_symbol *namespace_or_box(t_symbol *s);
/** The class name space of the current tab view's patcher, else the owner's. */
t_symbol *current_namespace(t_refbarwindow *x);
/** Places the boxes in the view's rectangle and shows or hides the details. */
void layout(t_refbarwindow *x);
/** Shows the object (does nothing when it is shown already). */
void show_object(t_refbarwindow *x, t_symbol *name, t_symbol *refpage);
/** Records a step, forgets the object and shows the operators. */
void leave_for_operators(t_refbarwindow *x);
/** Takes the first entry of the back list (or, forward, of the forward list). */
void step(t_refbarwindow *x, bool forward);
/** Sends "showdoc" to the application object for the key and value pairs. */
void showdoc(t_refbarwindow *x, long ac, t_atom *av);
/** Adds the commands of the side bar's toolbar and menus to the class. */
void add_commands(t_class *c);

}
