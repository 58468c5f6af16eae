// The font panel object: the objects whose font the font window edits, the
// window they came from, and the recent and favourite font lists.
#pragma once

#include "ui/editing/fontpanel_least.h"
#include "zov/class.h"
#include "zov/types.h"

extern "C" {

t_object *fontpanel_new(long count, t_atom *targets, t_object *client);
// Shows the targets' font in the font window again when one is visible.
void fontpanel_refresh(void);
// The name when the font is fixed-width, else the default fixed-width font.
t_symbol *fontpanel_enforce_fixedwidth(t_symbol *name);
// At quit: writes both font files to the preferences folder.
void fontpanel_shutdown(void);
// The font files of a folder, read into or written from the shared panel.
void fontpanel_readfiles(short path);
void fontpanel_writefiles(short path);
// Adds a font the targets now use: see the panel's rule for browsing.
void fontpanel_addrecent(t_symbol *name);
// What the font window gets: the first target's font and, for the others, a
// mask of 1 (other name), 2 (other face) and 4 (other size).
struct fontpanel_selection {
    t_symbol *name;
    long face;
    double size;
    long fixedwidth;
    long mixed;
};
fontpanel_selection fontpanel_targetsfont(void);
// Sets a font attribute on the targets, as one undoable step for boxes in
// an edited patcher; whether anything was set.
long fontpanel_setattr(t_symbol *attrname, long ac, t_atom *av);
// Whether the object is the panel's one and only target.
long fontpanel_onlytarget(t_object *o);

// Windows that are their own font clients: the attributes and the commands
// "showfontpanel" and "hidefontpanel" of a window class (its objects need
// extra data), and the window's font.
void fontpanel_clientwindow_initclass(t_class *c);
void fontpanel_clientwindow_setfontinfo(t_object *x, t_symbol *name, long face, double size);
void fontpanel_clientwindow_getfontinfo(t_object *x, t_symbol **name, double *size, long *face);

}
