// What the browser window's files share: owner questions, the rows of the
// current results and the steps of the query road.
#pragma once

#include "browsers/window/patcherbrowser.h"

#include "zov/atom.h"

namespace zov_browsers {

bool owner_answers(t_patcherbrowser *x, const char *message);
t_symbol *owner_sym(t_patcherbrowser *x, const char *attr);
long owner_long(t_patcherbrowser *x, const char *attr);

// The row's result dictionary; none out of range or without results.
t_dictionary *browser_result(t_patcherbrowser *x, long row);
long browser_resultcount(t_patcherbrowser *x);
// A symbol entry of the row's result, or none.
t_symbol *browser_resultsym(t_patcherbrowser *x, long row, const char *key);
// The filter tabs' dictionaries ("tabs"), none without any.
long browser_tabs(t_patcherbrowser *x, t_atom **tabs);

void browser_initfiltertabs(t_patcherbrowser *x);
void browser_initquery(t_patcherbrowser *x);
void browser_sendquery(t_patcherbrowser *x);
void browser_updatefiltertabs(t_patcherbrowser *x);
void browser_refreshquery(t_patcherbrowser *x);
void browser_filtertab_update(t_patcherbrowser *x, long tab, long subcategory);
void browser_saveselectedtab(t_patcherbrowser *x);
// The saved tab and subcategory of this window's key; unchanged when nothing is saved.
void browser_getprefs(t_patcherbrowser *x, long *tab, long *subcategory);
// "patcherbrowser_<name space>_<command>_selectedtab".
t_symbol *browser_tabkey(t_patcherbrowser *x);
t_dictionary *browser_selectedtabs(void);
void browser_updatecategorylabel(t_patcherbrowser *x);
void browser_displayinfo(t_patcherbrowser *x, long row);
void browser_updateviewcontrol(t_patcherbrowser *x);
void browser_layoutviewcontrol(t_patcherbrowser *x, const t_rect *r);
// Makes the results box (and the filter-tab list) as the owner asks.
void browser_constructresults(t_patcherbrowser *x);
// The view switch: list (1) or grid (0).
void browser_setviewcontrol(t_patcherbrowser *x, long list);
void browser_restoreselection(t_patcherbrowser *x);
// The drag source of a row, none when it has no kind.
t_object *browser_dragger(t_patcherbrowser *x, long row);
void browser_register_requests(t_class *c);

}
