// What the Parameter Banks window's grid shows and takes: a bank record's
// cells in encoder or button mode, the slot menu of a hub's parameters and
// the bank an edit makes. Drawing-free; the window's boxes call it.
#pragma once

#include "zov/param_banks.h"
#include "zov/types.h"

#include <string>
#include <vector>

namespace param_banks_window_cells {

// The slot number of a column "param%ld", or 0.
long slot_of(const char *column);
std::string cell_text(const t_param_bank_info *bank, const char *column, long mode);
// The cell's value (one atom).
t_atom cell_value(const t_param_bank_info *bank, const char *column, bool numeric, long mode);
// The slot menu: "--", then the long names of the hub's records by host
// index (at most 511); none when the hub has not gathered.
std::vector<std::string> slot_menu(t_object *hub);
// The bank an edit of the column makes from the atoms; false when the edit
// is ignored.
bool edited(const t_param_bank_info *bank, const char *column, long mode, long ac, const t_atom *av,
            t_param_bank_info *out);

}

extern "C" {

// Opens the hub's Parameter Banks window, or brings it forward; a hub
// without banks opens none.
ZOV_API void param_banks_showbankswindow(t_object *hub);
// The saved tab index selected on a tab box and the window's mode from it:
// 0 "Encoders", 1 "Buttons" (with button support), 2 leaves both.
ZOV_API long param_banks_window_setactivetabidx(t_object *tab, long index, long buttonsupport);

}
