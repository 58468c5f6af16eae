// The records of grids, columns and sections, shared by the grid's files.
#pragma once

#include "ui/dataview/dataview_target.h"
#include "zov/hashtab.h"
#include "zov/indexmap.h"
#include "zov/jdataview.h"
#include "zov/linklist.h"
#include "zov/qelem.h"

#include <string>
#include <unordered_map>
#include <vector>

struct _jsection {
    t_symbol *name;
    char open;
    char headervisible;
    t_indexmap *rows;
    void *assoc;
    t_jsurface *icon;
};

struct _jcolumn {
    t_object ob;
    t_symbol *name;
    t_jdataview *owner;
    long id;
    long width;
    long maxwidth;
    long minwidth;
    char autosize;
    char alignmenu; // set at creation, read by the view
    t_symbol *font;
    t_atom_long fontsize;
    short fontface;
    t_symbol *headerstyle;
    t_symbol *label;
    t_symbol *sortmsg;
    char overridesort;
    t_symbol *paintmsg;
    t_symbol *valuemsg;
    t_symbol *beginchangemsg;
    t_symbol *endchangemsg;
    t_symbol *rowcomponentmsg;
    t_symbol *custommenu_setmsg;
    t_symbol *custommenu_resultmsg;
    char sortable;
    t_atom_long initiallysorted;
    t_atom_long editflags; // second byte 1 at creation, read by the view
    t_atom_long sortdirection;
    char checkbox;
    char hideable;
    char hidden;
    char numeric;
    char draggable;
    char casesensitive;
    char showinfobutton;
    void *reference;
    double indentspacing;
    int justification;
    t_symbol *insertbefore;
    t_symbol *cluemsg;
    t_symbol *textcolormsg;
    t_symbol *textstylemsg;
    t_symbol *entermsg;
    t_symbol *exitmsg;
    t_symbol *movedmsg;
    t_symbol *clickmsg;
};

// Navigation entry: the first 31 bytes of the row's search text, upper-cased.
struct jdataview_navigation_entry {
    char text[32];
    t_rowref row;
};

// The grid's C++ containers, beside its plain record.
struct jdataview_state {
    std::vector<DataViewTarget *> views;
    std::unordered_map<t_symbol *, t_jcolumn *> columns_by_name;
    std::unordered_map<long, t_jcolumn *> columns_by_id;
    std::vector<t_jcolumn *> column_order;
    // Deleted but not yet freed by their callers: freed with the grid.
    std::vector<t_jcolumn *> deleted_columns;
    std::vector<t_jsection *> sections;
    bool has_sections = true; // false after deleting every section
    std::vector<jdataview_navigation_entry> navigation;
    bool has_navigation = false;
};

struct _jdataview {
    t_object ob;
    jdataview_state *state;
    t_object *client;
    t_atom_long numcolumns;
    double rowheight;
    t_jrgba rowcolor1;
    t_jrgba rowcolor2;
    t_jrgba selectcolor;
    t_jrgba bordercolor;
    char bordercolorset;
    char canselectmultiple;
    char cancopy;
    char canpaste;
    t_atom_long inset;
    char autosizeright;
    char autosizebottom;
    char dragenabled;
    t_symbol *fontname;
    double fontsize;
    t_symbol *columnheadercluemsg;
    char autosizerightcolumn;
    char customselectcolor;
    t_qelem *redraw;
    double columnheaderheight;
    char drawgrid;
    t_atom_long rowinsettop;
    t_atom_long rowinsetbottom;
    t_atom_long borderthickness;
    char keyfocusable;
    char enabledeletekey;
    char usegradient;
    char inchange;
    char hscroll;
    char vscroll;
    char scrollvisset;
    char overridefocus;
    char usesystemfont;
    t_jcolumn *searchcolumn;
    t_jcolumn *returnkeycolumn;
    t_symbol *returnkeymsg;
    char usecharheight;
    char paintcellseparator;
    t_jcolumn *pendingsortcolumn;
    char headersolidcolor;
    t_jrgba headerbgcolor;
    t_jrgba headertextcolor;
    void *context;
    char drawheadertopline;
    char drawheaderbottomline;
    t_jrgba headerlinecolor;
    char showcolumnheadercaptions;
    char nonotify;
    char syncing;
    t_atom_long activeview;
};

// Shared by the grid's files.
DataViewTarget *jdataview_firstview(t_jdataview *x);
DataViewTarget *jdataview_activeview(t_jdataview *x);
t_jsection *jdataview_firstsection(t_jdataview *x);
// The column at a header position of the first view (hidden columns
// counted), else at that place of the column order.
t_jcolumn *jdataview_headercolumn(t_jdataview *x, long index);
// Whether the client answers a message (the null method counts as none).
bool jdataview_client_answers(t_jdataview *x, t_symbol *msg);
// The client's function for a direct call, null when it does not answer.
method jdataview_client_direct(t_jdataview *x, t_symbol *msg);
void jdataview_freenavigation(t_jdataview *x);
// Clears the shared sort record when it names the column.
void jdataview_forgetsortcolumn(t_jcolumn *col);
void jcolumn_initclass(void);
t_jcolumn *jcolumn_new(t_jdataview *owner, t_symbol *name, t_symbol *before);
