// The single-object inspector: a window inspecting the one object (its
// client) that asked for it, shaped by the client through a small message
// protocol, with a tab bar above or a list of the client's categories at
// its side. One window per client. Main thread only.
#pragma once

#include "ui/inspector/gui/inspector_box.h"

#include "zov/objectlist.h"
#include "zov/types.h"

#include <vector>

struct t_singleinspector {
    t_object ob;
    t_object *client;     // "inspectee"; attached both ways
    t_object *patcher;    // "inspector_patcher"; owned
    t_object *ownview;    // attached
    t_jinspector *inspector;
    t_object *chooser;    // tab bar or category list; attached
    t_object *line;
    t_symbol *currentcategory;
    t_objectlist *clientlist;
    double barheight;
    double tabwidth;
    char canshowattrs;
    char tabposition;
    t_symbol *fontname_attr, *fontsize_attr, *fontface_attr;  // overrides
    std::vector<t_symbol *> *categories;  // made on first use
    t_symbol *bound;  // the name the category list finds the window by
    void *obex;       // the font-client attributes live here
};

extern "C" {

// Registers "singleinspector", once (the inspector classes do).
void singleinspector_initclass(void);
// Opens the client's window, or brings its window forward.
void *singleinspector_new(t_object *client);
// The client's window, or null.
t_singleinspector *singleinspector_forclient(t_object *client);
void singleinspector_restorestate(t_singleinspector *x);
// The font link: the window's font from the client's named attributes; 1
// when a plain font attribute changed that the client does not name.
long singleinspector_fontupdate(t_singleinspector *x, t_symbol *attr);

}

// The client's window rectangle kept from its last closing (x, y, width,
// height); false when none.
bool singleinspector_savedrect(t_object *client, double *rect);
// Chooses the view or category by name.
void singleinspector_tab(t_singleinspector *x, t_symbol *name);
// The category list of the side chooser, sorted, with "All" (empty without
// categories); made once.
const std::vector<t_symbol *> &singleinspector_categories(t_singleinspector *x);
// Adds the window's commands to its class.
void singleinspector_addcommands(t_class *c);
// The selected row of the window's inspector, or null.
t_attreditor *singleinspector_selectedrow(t_singleinspector *x);
