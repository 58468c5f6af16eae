// The inspector box and its rows: records shared by the inspector's files.
#pragma once

#include "zov/jbox.h"
#include "zov/jdataview.h"
#include "zov/objectlist.h"
#include "zov/types.h"

#include <cstdint>
#include <vector>

struct hashtab;
struct dictionary;

struct t_jinspector;

// One row: an attribute name over the objects it edits.
struct t_attreditor {
    t_object ob;
    t_object *attr;  // the first object's attribute record
    t_jinspector *inspector;
    t_objectlist *objects;
    t_symbol *name;
    t_symbol *dragrole;
    long revertcount;
    t_atom *revert;  // the value before the first change; owned
    t_symbol *fileeditortype;
    char hasclassdefault;
    char shown;
    char fromcontained;
    char boxattr;
    char basic;
    // The first object's order, label and category for this attribute, read
    // when first asked and forgotten when the attribute's record or the
    // objects change (attreditor_forgetkey).
    char keyed;
    t_atom_long keyorder;
    t_symbol *keylabel;
    t_symbol *keycategory;
};

// A category's section in the current view.
struct t_jinspector_category {
    t_jsection *section;
    char marked;
    long item;
};

struct t_jinspector {
    t_jbox box;
    t_jrgba brgba, frgba, selectcolor;
    t_jdataview *dv;
    t_objectlist *inspectees;
    t_objectlist *contained;
    hashtab *rows;  // name to row; owns the rows
    double name_width, name_minwidth, name_maxwidth;
    double attrname_width, attrname_minwidth, attrname_maxwidth;
    double value_width, value_minwidth, value_maxwidth;
    double rowheight;
    char autosize, boxtarget, attrvisible, cluelookupattr, showsaveable, sectionheaders;
    t_atom_long untitled;
    t_symbol *clueclass;
    char objtype, modal, justify;
    int32_t top_inset, bottom_inset;
    char savelasttab;
    char changing;
    t_object *controller;
    t_object *changelistener;
    t_symbol *currentview;
    hashtab *categories;  // name to t_jinspector_category; owns the records
    t_symbol *filtertext;
    t_atom_ulong lastpopup;
    dictionary *disclosure;
};

extern "C" {

void jinspector_initclass(void);
// A row for the list's attribute, stored under its name (replacing a row
// already there).
t_attreditor *attreditor_new(t_jinspector *x, t_objectlist *objects, t_symbol *name, long shown, long contained);
void jinspector_makedataview(t_jinspector *x);
void jinspector_show(t_jinspector *x);
void jinspector_initialize(t_jinspector *x);
void jinspector_analyzeattributes(t_jinspector *x);
void jinspector_selectview(t_jinspector *x, long index, t_symbol *name);
void jinspector_selectcategory(t_jinspector *x, t_symbol *name);
// Whether the row passes each view's filter.
long jinspector_basic_filter(t_jinspector *x, t_attreditor *row);
long jinspector_common_filter(t_jinspector *x, t_attreditor *row);
long jinspector_color_filter(t_jinspector *x, t_attreditor *row);
long jinspector_recent_filter(t_jinspector *x, t_attreditor *row);
long jinspector_all_filter(t_jinspector *x, t_attreditor *row);
long jinspector_category_filter(t_jinspector *x, t_attreditor *row);
// The row's category name.
t_symbol *attreditor_category(t_attreditor *row);
// The row's order, label and category are read again when next asked.
void attreditor_forgetkey(t_attreditor *row);
// The section that holds the row, or null.
t_jsection *jinspector_sectionfromattreditor(t_jinspector *x, t_attreditor *row);
// The name shown in a title: the "description" with the flag, else the
// object's help name, else its class name.
t_symbol *jinspector_objectname(t_object *x, long description);
// A row made or removed as the attribute of the object (in either list)
// became showable or not.
void jinspector_setinvisibleattr(t_jinspector *x, t_symbol *name, t_object *o);
// Enables or disables the shown row of the attribute to match the first
// inspectee, when the class is that of its box or of the inspectee.
void jinspector_checkattrdisabled(t_jinspector *x, t_symbol *classname, t_symbol *name);
// Takes the row out of the data view (its section when shown) and frees it.
void jinspector_removerow(t_jinspector *x, t_attreditor *row);
// Whether the inspector still exists.
bool jinspector_alive(t_jinspector *x);
// The view a class's inspectors showed last, or null.
t_symbol *jinspector_classtab(t_symbol *classname);
// The icon of a category named for an SVG file on the search path, made
// once; null for other categories and files that cannot be read.
t_jsurface *jinspector_categoryicon(t_symbol *category);
// Opens the category's section alone and scrolls it into view.
void jinspector_scrolltonamedcategory(t_jinspector *x, t_symbol *name);
// Sets the row's value as one value change and redraws its value cell.
void jinspector_setrowvalue(t_jinspector *x, t_attreditor *row, long ac, t_atom *av);
// The tab bar's drag callback: over the all-tab it pops up the categories.
void jinspector_tabdrag(void *inspector, t_object *tab, t_symbol *name, double offset);

}

// The value cell's editor kind and options for the row's attribute; file-like
// editors are kept in the row.
long jinspector_editorchoice(t_attreditor *row, long *options);
// Adds the cell and editing messages to the inspector class.
void jinspector_addcellmethods(t_class *c);
// Tracks which inspectors are alive.
void jinspector_cells_register(t_jinspector *x, bool alive);

// The tools: back to the default (the class's, the style's or the theme's),
// to the named default, to the frozen value; each one value change.
void jinspector_tool_default(t_jinspector *x, t_attreditor *row);
void jinspector_tool_settonamedvalue(t_jinspector *x, t_attreditor *row);
void jinspector_tool_settofrozenvalue(t_jinspector *x, t_attreditor *row);

// The selected row's value as an "attributes" dictionary on the clipboard;
// the cell editor's text instead while text is selected.
void jinspector_copy(t_jinspector *x);
// The dictionary copying makes for a row (null without a value); owned by the caller.
struct dictionary *jinspector_copydictionary(t_attreditor *row);
// Every object of the list takes the pasted attribute, as one undoable step
// where the objects' patcher is edited.
void objectlist_apply(t_objectlist *list, t_symbol *attrname, struct dictionary *attributes);

// The row's reference clue: the label, the description (or the fallback
// text) and the digest; 0 when a description was found, else -1.
long attreditor_cluefromobjref(t_attreditor *row, t_symbol **title, t_symbol **description, t_symbol **digest);
// The cell and column-header clue answers; the texts are new blocks.
void jinspector_cell_clue(t_jinspector *x, t_symbol *col, t_attreditor *row, char **headline, char **text,
                          char *ismessage, char *textflag);
void jinspector_columnheaderclue(t_jinspector *x, t_jcolumn *col, void *unused, char **headline, char **text,
                                 char *ismessage);

// Adds the row class's messages.
void attreditor_addmethods(t_class *c);

// Adds the view and sorting messages to the inspector class.
void jinspector_addviewmethods(t_class *c);

// The list's objects, in order.
std::vector<t_object *> inspector_objects(t_objectlist *list);

// The row order, for sorting rows outside the data view.
bool attreditor_before(t_attreditor *a, t_attreditor *b);
void attreditor_sortrows(std::vector<t_attreditor *> &rows);
// The inspector's rows, in no order.
std::vector<t_attreditor *> jinspector_rows(t_jinspector *x);
