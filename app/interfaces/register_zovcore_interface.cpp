/*
 * Passes the application's static tables to the kernel, one setter call for each, so that calls
 * made through a table reach the application's code. The pointers come from the accessor
 * functions, and nothing here allocates or frees a table. One extra step starts the editing
 * services part of the way through the sequence.
 */
#include "app/interfaces/interfaces.h"

#include "app/interface/editing_labels.h"

#include "core/object/interfaces/debug_interface.h"
#include "core/object/interfaces/dialog_interface.h"
#include "core/object/interfaces/input_state_interface.h"
#include "core/object/interfaces/jboxview_interface.h"
#include "core/object/interfaces/jed_interface.h"
#include "core/object/interfaces/jfont_interface.h"
#include "core/object/interfaces/jpatcher_interface.h"
#include "core/object/interfaces/jpatchercontroller_interface.h"
#include "core/object/interfaces/preferences_interface.h"
#include "core/object/interfaces/project_interface.h"
#include "core/object/interfaces/textfield_interface.h"
#include "core/object/interfaces/wind_interface.h"
#include "core/object/interfaces/xpcoll_interface.h"
#include "core/object/interfaces/zovcore_interface.h"
#include "core/object/interfaces/zovdb_interface.h"
#include "core/object/interfaces/zovpatcher_interface.h"

extern "C" {

// Straight-line code with no condition and no result, so a caller gets no sign of failure from
// here. A new table needs its accessor declared in interfaces.h and its setter call added here.
void register_zovcore_interface(void)
{
    zovcore_set_interface(zovapp_zovcore_interface_table());
    zovpatcher_set_interface(zovapp_zovpatcher_interface_table());
    set_dialog_interface(zovapp_dialog_table());
    set_input_state_interface(zovapp_input_state_table());
    set_jboxview_interface(zovapp_jboxview_table());
    set_jed_interface(zovapp_jed_table());
    set_jfont_interface(zovapp_jfont_table());
    set_jpatcher_interface(zovapp_jpatcher_table());
    set_jpatchercontroller_interface(zovapp_jpatchercontroller_table());
    // The one step that hands over no table. It runs after the patcher and controller tables are
    // set and before the last seven.
    zovapp_editing_services_init();
    set_zovdb_interface(zovapp_zovdb_table());
    set_preferences_interface(zovapp_prefs_table());
    set_project_interface(zovapp_project_table());
    set_textfield_interface(zovapp_textfield_table());
    set_wind_interface(zovapp_wind_table());
    set_xpcoll_interface(zovapp_xpcoll_table());
    set_debug_interface(zovapp_debug_table());
}

}
