// "searchrow" (nobox): one row of a console's search stack, reading
// criterion, "is", value (Class is metro). It owns nothing but places
// ordinary boxes in its controller's patcher (labels, click areas, icons, a
// background and a separator), offers the criteria and value menus and
// tells the controller "searchchanged", "insertsearchrow" and
// "deletesearchrow".
#pragma once

#include "zov/jpopupmenu.h"
#include "zov/types.h"

#include <vector>

enum {
    SEARCHROW_CLASS = 1,
    SEARCHROW_PATCHER = 2,
    SEARCHROW_OBJECT = 3,
    SEARCHROW_DEVICE = 4,
};

struct t_searchrow {
    t_object ob;
    t_object *criterialabel;
    t_object *criteriaclick;
    t_object *islabel;
    t_object *valueclick;
    t_object *valuelabel;
    t_object *deleteicon;
    t_object *deleteclick;
    t_object *addicon;
    t_object *addclick;
    t_object *background;
    t_object *separator;
    long type;       // SEARCHROW_...
    t_atom value;    // the long -1 for Any, a class-name symbol, or an object
    t_object *controller;
};

extern "C" {

void searchrow_initclass(void);

}

// A row of type Class, value Any, its boxes made in the controller's patcher.
t_searchrow *searchrow_new(t_object *controller);
// The boxes out of the controller's patcher; the row itself stays.
void searchrow_freeboxes(t_searchrow *x);
void searchrow_setvalue_any(t_searchrow *x);
bool searchrow_isany(const t_searchrow *x);
// Tells the controller "searchchanged", then shows type and value.
void searchrow_update(t_searchrow *x);
// Places the boxes for row `index` of a view `width` wide.
void searchrow_resized(t_searchrow *x, long index, double width);

// The menus: criteria 1 to 3 (4 with a host of version 11 or later); the
// value menu's item n >= 2 stands for values[n - 2].
t_jpopupmenu *searchrow_createcriteriamenu(t_searchrow *x);
t_jpopupmenu *searchrow_createvaluemenu(t_searchrow *x, t_object *current, std::vector<t_atom> &values);
void searchrow_enumeratepatchers(t_searchrow *x, t_jpopupmenu *menu, t_object *current, std::vector<t_atom> &values);

// The nine widths of a row fitted into a view `width` wide: criteria, gap,
// "is", gap, value, stretch, delete icon, gap, add icon.
std::vector<double> searchrow_layout_widths(double width, bool version11);
