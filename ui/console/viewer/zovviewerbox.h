// "zovviewerbox": the box that shows a console's rows. It follows the global
// console (attribute "globalzovwindow") or a console of its own, into which
// its inlet posts; it holds the filters and answers the rows' colours.
#pragma once

#include "ui/console/postrow.h"

#include "zov/types.h"

#include <vector>

struct zovwindow;
class ZovWindowEventViewerModel;
class EventViewerComponent;

extern "C" {

void zovviewerbox_initclass(void);

}

// A new name or size (0 or less: kept) for the rows; the list follows.
void zovviewerbox_setfont(t_object *box, t_symbol *name, double size);
// Forgets the hovered row, remeasures the last row and updates the list.
void zovviewerbox_refresh(t_object *box);
// Shows the object of the selected row with the lowest index.
void zovviewerbox_reveal(t_object *box);
// Shown rows: the selected ones, those of an object (null: those without
// one) and those of a device, in display order.
void zovviewerbox_makeselectedarray(t_object *box, std::vector<Postrow *> &rows);
void zovviewerbox_selectbyreferent(t_object *box, t_object *object, std::vector<Postrow *> &rows);
void zovviewerbox_selectbydevice(t_object *box, t_object *device, std::vector<Postrow *> &rows);
// The rows' text on the system clipboard, when there is any.
void zovviewerbox_copyfromrows(t_object *box, const std::vector<Postrow *> &rows);
// Empties the patcher, class, object and device lists.
void zovviewerbox_clearfilterlist(t_object *box);
// The rows that pass the filters rebuilt, the selection kept, the list refreshed.
void zovviewerbox_rebuild(t_object *box);

ZovWindowEventViewerModel *zovviewerbox_model(t_object *box);
// The component last handed to a view, or null.
EventViewerComponent *zovviewerbox_component(t_object *box);
zovwindow *zovviewerbox_console(t_object *box);
// The console controller that placed the box (its commands and settings).
void zovviewerbox_setcontroller(t_object *box, t_object *controller);
