// The file browser window ("patcherbrowser"): a small locked patcher of
// ordinary boxes (title, search field, filter tabs, results list or
// thumbnail grid, details, image, view switch) shown beside a patcher view
// as a popup or in its window's browser bar, and driven by one category
// owner. Its controller (patcherbrowsercontroller) makes it; queries run
// through the shared query model, which answers with "displayresults".
#pragma once

#include "zov/dictionary.h"
#include "zov/hashtab.h"
#include "zov/jgraphics.h"
#include "zov/linklist.h"
#include "zov/types.h"

extern "C" {

typedef struct _patcherbrowser {
    t_object ob;
    t_object *windowpatcher;
    t_object *windowview;
    t_object *targetview;
    t_object *title;
    t_object *resultsbox;
    t_object *filtertabs;
    t_object *search;
    t_object *details;
    t_object *image;
    t_symbol *command;
    t_symbol *searchtext;
    t_object *separator;
    t_symbol *classnamespace;
    t_object *dblistener;
    t_object *previewlabel, *gridicon, *gridclick, *namelabel, *listicon, *listclick;
    t_object *categorylabel, *categoryclick;
    struct _patcherbrowser *previous;
    t_dictionary *resultsdict;
    t_dictionary *filterdict;
    t_object *categoryowner;
    t_dictionary *tabsdict;
    long savedcount;
    t_atom *savedselection;
    long subcategory;
    long pendingsubcategory;
    long listview;
    char shrunk, viewcontrol, menuopen, inbar, freeing;
    linklist *draggers; // the drag sources handed out, freed with the results they came from
} t_patcherbrowser;

// Registers "patcherbrowser", "browserdragger" and the shared tables (once).
ZOV_API void patcherbrowser_initclass(void);
// An empty window: the controller fills command, classnamespace,
// categoryowner and previous, moves it to its view, then builds it.
t_patcherbrowser *patcherbrowser_new(void);
void patcherbrowser_updatetargetview(t_patcherbrowser *x, t_object *view);
void patcherbrowser_createwindow(t_patcherbrowser *x);
// Lays the boxes out in the window view's rectangle (x, y, width, height).
void patcherbrowser_layout(t_patcherbrowser *x, const t_rect *r);
// Target patcher view -> its window (not owned).
hashtab *patcherbrowser_instances(void);
// Class name space -> the command last shown for it.
hashtab *patcherbrowser_lastcommands(void);
// The shared query model, made by the first window.
t_object *patcherbrowser_model(void);

}
