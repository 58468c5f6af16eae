// The inspector's rules for which rows it shows and in what order: row and
// category order, the basic analysis, the text filter and the recent
// attribute lists. Main thread only.
#pragma once

#include "zov/types.h"

#include <vector>

struct _objectlist;

// What the row order reads of one row: the attribute-attribute "order"
// (0 when absent) and the text that breaks ties (the name or the label).
struct jinspector_sortkey {
    t_atom_long order;
    const char *text;
};

// Negative when a comes first, positive when b does, 0 for equal keys; with
// ascending 0 the whole order is reversed.
int jinspector_roworder_compare(const jinspector_sortkey &a, const jinspector_sortkey &b, bool ascending);

// Category names: those without a leading "#" first, then the "#" ones by
// the text after it; both byte by byte.
int jinspector_category_compare(const char *a, const char *b);

// The section title of a category: without a leading "#", without ".svg".
t_symbol *jinspector_category_title(t_symbol *category);

// The attribute's label when set and not empty, else its name.
t_symbol *jinspector_attrlabel(t_object *x, t_symbol *name);

// The category of a row: the "category" attribute-attribute, else the class
// name when the objects share a class, else "Uncategorized".
t_symbol *jinspector_rowcategory(struct _objectlist *objects, t_symbol *name);

// One row as the basic analysis sees it, in row order.
struct jinspector_basicrow {
    t_symbol *name;
    bool boxattr;
    bool basic;
};

// Marks rows basic when the objects' own declarations leave too few.
void jinspector_analyzerows(std::vector<jinspector_basicrow> &rows);

// One row as the text filter sees it; label and category may be null.
struct jinspector_filterrow {
    const char *name;
    const char *label;
    const char *category;
};

// Whether the view's rows may match through their category name: the basic,
// common, recent and all views.
bool jinspector_view_matchescategory(t_symbol *view);

// Whether the row passes the filter text (null or empty passes everything).
bool jinspector_textfilter_match(const char *filter, const jinspector_filterrow &row, bool bycategory);

// The all-tab label: "All", a blank and a small down triangle.
t_symbol *jinspector_alltablabel(void);

extern "C" {

// Records a changed attribute the object can show as the newest recent one:
// box attributes in one short shared list, others per class.
void jinspector_addrecent(t_object *x, t_symbol *name, long isboxattr);
// Whether the row counts as recent; "patching_rect" never does.
long jinspector_isrecent(t_symbol *classname, t_symbol *name, long isboxattr);
// The preferences client's halves: the lists in "inspector_recent.zovpref"
// of the given folder.
void jinspector_saverecent(short path);
void jinspector_loadrecent(short path);

}
