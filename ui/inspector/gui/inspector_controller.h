// The inspector controller: aims an inspector at a patcher view's selection
// (or its patcher) in a small locked patcher of its own, shown as the
// inspector window (the shared controller) or in a patcher window's sidebar
// (one controller per window). Also the building, layout and state-keeping
// routines the single-object inspector window reuses. Main thread only.
#pragma once

#include "ui/inspector/gui/inspector_box.h"

#include "zov/objectlist.h"
#include "zov/types.h"

struct dictionary;

struct t_inspectorcontroller {
    t_object ob;
    t_objectlist *inspectees;  // owned; replaced on every change
    t_object *patcher;         // the inspector patcher; owned, attached
    t_object *ownview;         // attached
    t_jinspector *inspector;
    t_object *app;         // attached, for "activewindow"
    t_object *targetview;  // attached
    t_object *holder;      // the target view's holder: the sidebar table's key
    t_object *tab;         // attached
    char dragging, intransaction, pending, showpatcher;
    t_object *inspectedpatcher;  // set while the target view's patcher is inspected
    long currentview;
    double barheight;
    dictionary *columnwidths;  // kept while the own view is hidden
    long sidebar;
    t_object *line;
};

// The saved preference values: the rectangle of the last inspector patcher
// freed (width 0: none yet), the last tab (-1: none) and two switches.
struct inspector_globals {
    double rect[4];
    long lasttab;
    long showattrs;
    long showheader;
};
inspector_globals &inspector_prefs();

extern "C" {

// Registers "inspectorcontroller" and makes the shared controller, once.
void inspectorcontroller_initclass(void);
t_inspectorcontroller *inspectorcontroller_shared(void);
// The sidebar controller of the holder, or null.
t_inspectorcontroller *inspectorcontroller_forholder(t_object *holder);

ZOV_API t_object *inspectorcontroller_open(t_object *view, long editname, long sidebar);
t_inspectorcontroller *inspectorcontroller_setup(t_object *view, long count, t_atom *atoms, long sidebar);
t_object *inspectorcontroller_vis(t_inspectorcontroller *x, long editname);
void inspectorcontroller_checkselection(t_inspectorcontroller *x, long force);
void inspectorcontroller_forcecheckselection(t_inspectorcontroller *x);
// The forced check, from the low-priority queue.
void inspectorcontroller_deferforcecheck(t_inspectorcontroller *x);
void inspectorcontroller_setactiveview(t_inspectorcontroller *x, void *ignored, long flag, t_atom *view);
void inspectorcontroller_change_view(t_inspectorcontroller *x, long index);
void inspectorcontroller_resized(t_inspectorcontroller *x);
void inspectorcontroller_restorestate(t_inspectorcontroller *x);
void inspectorcontroller_settitle(t_inspectorcontroller *x);
void inspectorcontroller_activewindow(t_inspectorcontroller *x, t_object *window);

// Shown in the patchers that hold them ("vis" to each patcher).
ZOV_API void objectlist_show(t_objectlist *x);

// The locked patcher holding an inspector: at the rectangle (x, y, width,
// height), with the toolbar id; the owner attached to it.
t_object *inspector_makepatcher(t_object *owner, const double *rect, const char *toolbarid);
// The inspector box for the atoms in the patcher; null (with an error) when
// it cannot be made.
t_jinspector *inspector_makeinspector(t_object *owner, t_object *patcher, long count, t_atom *atoms,
                                      const t_jrgba *colour1, const t_jrgba *colour2, double barheight,
                                      long boxtarget, long secondbar, long attrvisible, long barabove,
                                      long sectionheaders, long justify);
// The tab bar (and, with line non-null, the separator line) of the views.
t_object *inspector_maketab(t_object *controller, t_object *patcher, t_jinspector *inspector, t_object **line,
                            const char *extra, double barheight);
// Lays out the header (may be null), the chooser above (side 0) or at the
// side (side 1), the line and the inspector in the patcher's first view.
void inspector_resized(t_object *patcher, t_jinspector *inspector, t_object *header, t_object *chooser,
                       t_object *line, double barheight, double chooserwidth, long side);

// Open states of the sections, per view name.
void jinspector_updatedisclosurestates(t_jinspector *x);
void jinspector_mergedisclosurestates(t_jinspector *x, dictionary *states);
void jinspector_restoredisclosurestates(t_jinspector *x);
// The state of a single inspectee (null otherwise): filter, sections,
// scroll, header, columns and sorting.
dictionary *jinspector_getcachestate(t_jinspector *x);
void jinspector_restorecachestate(t_jinspector *x, dictionary *state);

}

// Adds the menu and toolbar commands to the controller class.
void inspectorcontroller_addcommands(t_class *c);
// The selected row of the controller's inspector, or null.
t_attreditor *inspectorcontroller_selectedrow(t_inspectorcontroller *x);
// Whether the row's first object now differs from its revert values.
bool inspector_revertdiffers(t_attreditor *row);
// Whether some object of the row has a named default other than its value.
bool inspector_hasnameddefault(t_attreditor *row);
// The data view's vertical scroll start; false when it cannot be read.
bool inspector_scrollvalue(t_jdataview *dv, double *start);
void inspector_setscrollvalue(t_jdataview *dv, double start);
