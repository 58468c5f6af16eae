// What the Mappings window's grid shows and takes: a mapping record's cells
// by column, which of them are editable, and the copy an edit makes.
// Drawing-free; the window's grid box calls it.
#pragma once

#include "zov/parameter_map.h"
#include "zov/types.h"

#include <string>
#include <vector>

namespace param_map_cells {

// What an edit of a column asks of the mapping store.
enum class edit_kind {
    none,   // ignored
    source, // a new source name (updatesrcdst, which 0)
    target, // a new parameter name (updatesrcdst, which 1)
    active, // switched on or off, not undoable
    update  // an undoable change of the record's values
};

// The labels of a mode column's menu, in order; none for other columns.
const std::vector<const char *> &mode_labels(const char *column);
// The cell's text; "INVALID" where there is none.
std::string cell_text(const t_parameter_mapinfo *r, const char *column);
// The cell's value (one atom); the symbol "INVALID" where there is none.
t_atom cell_value(const t_parameter_mapinfo *r, const char *column);
// Whether the cell takes edits.
bool editable(const t_parameter_mapinfo *r, const char *column);
// Whether the cell is drawn in the disabled colour: a value its source lacks.
bool disabled(const t_parameter_mapinfo *r, const char *column);
// What an edit of the column with the atoms does; for "update" the copy
// holds the new value, for "source", "target" and "active" the name or the
// flag is in *name or *on.
edit_kind edited(const t_parameter_mapinfo *r, const char *column, long ac, const t_atom *av,
                 t_parameter_mapinfo *copy, t_symbol **name, long *on);

}
