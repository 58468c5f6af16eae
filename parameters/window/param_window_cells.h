// What the Parameters window's grid shows and takes, cell by cell: the
// column table, the labels of the menu attributes, cell texts, values and
// menus of a record, the values an edit passes on, the order comparison and
// the name filter. Drawing-free; the window's boxes call it.
#pragma once

#include "zov/types.h"

#include <string>
#include <vector>

struct t_param_object;

namespace param_window {

enum class cell_kind { check = 1, text = 2, menu = 5 };

struct column_spec {
    const char *name;  // the record attribute, or "tool"
    const char *shortname;
    const char *header;
    cell_kind kind;
    long width, minwidth, maxwidth; // 0 keeps the grid's default
    bool sortable, hideable, numeric, shown, draggable, colour, autosize;
};

// The columns in creation order.
const std::vector<column_spec> &columns();
const column_spec *column_named(const char *name);
const column_spec *column_by_short(const char *shortname);

// The columns whose cells are enabled per record.
const std::vector<const char *> &enabled_columns();

// Labels (untranslated) of the menu attributes.
const std::vector<const char *> &type_labels();
const std::vector<const char *> &modmode_labels();
const std::vector<const char *> &invisible_labels();
const std::vector<const char *> &unitstyle_labels();

// The atoms a "_setvalue" of the column passes to the controller for the
// cell's atoms: empty when the column takes no edit by value.
std::vector<t_atom> edit_atoms(const char *shortname, long ac, const t_atom *av);

// The cell's text; fine: six decimals instead of two.
std::string cell_text(t_param_object *x, const char *column, bool fine);
// The cell's value into at most room atoms: the count.
long cell_value(t_param_object *x, const char *column, long room, t_atom *out);

struct menu_item {
    std::string label;
    bool enabled;
};
// The cell's menu; none when the cell offers no menu.
std::vector<menu_item> cell_menu(t_param_object *x, const char *column);

// Negative when a comes first by order then long name, for ascending.
int order_compare(const t_param_object *a, const t_param_object *b);

// The records whose long or short name contains the text (all for empty).
std::vector<t_param_object *> filter(const std::vector<t_param_object *> &records, const char *text);

// The label of the menu attribute's value, untranslated; empty when none.
const char *attribute_label(const char *column, long value);

}
