// The application's side of the core-to-application interface: one
// implementation class per table, each a static object of the program,
// registered once at the start of early start-up. A slot whose service is
// not linked into the program gives the kernel's built-in answer.
#pragma once

class zovcore_interface;
class zovpatcher_interface;
class interface_dialog;
class input_state_interface;
class interface_jboxview;
class interface_jed;
class interface_jfont;
class interface_jpatcher;
class interface_jpatchercontroller;
class interface_zovdb;
class interface_preferences;
class interface_project;
class interface_textfield;
class interface_wind;
class interface_xpcoll;
class debug_interface;

extern "C" {

// Registers the sixteen tables, in their fixed order.
void register_zovcore_interface(void);

}

// The application's table instances, for registration and for tests.
zovcore_interface *zovapp_zovcore_interface_table();
zovpatcher_interface *zovapp_zovpatcher_interface_table();
debug_interface *zovapp_debug_table();
interface_dialog *zovapp_dialog_table();
input_state_interface *zovapp_input_state_table();
interface_jboxview *zovapp_jboxview_table();
interface_jed *zovapp_jed_table();
interface_jfont *zovapp_jfont_table();
interface_jpatcher *zovapp_jpatcher_table();
interface_jpatchercontroller *zovapp_jpatchercontroller_table();
interface_zovdb *zovapp_zovdb_table();
interface_preferences *zovapp_prefs_table();
interface_project *zovapp_project_table();
interface_textfield *zovapp_textfield_table();
interface_wind *zovapp_wind_table();
interface_xpcoll *zovapp_xpcoll_table();
