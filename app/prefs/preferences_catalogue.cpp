// The application's own preferences, defined on the class "zov" when it is
// made, with the preferences window's answers.
#include "app/prefs/preferences_catalogue.h"
#include "app/prefs/preferences_accessors.h"
#include "app/prefs/preferences_audio.h"
#include "app/prefs/preferences.h"
#include "app/prefs/preferences_options.h"
#include "app/prefs/preferences_oscquery.h"
#include "app/prefs/simple_prefs.h"

#include "core/object/classes/external_load.h"
#include "core/object/messages/dispatch.h"
#include "core/object/messages/outlet.h"
#include "patcher/documents/jpatcher_dictionary.h"
#include "patcher/documents/jpatcher_save.h"
#include "patcher/record/jpatcher_layout.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jgraphics.h"
#include "zov/loader.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/utils.h"
#include "core/path/files/locatefile.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>

// Builds the application's preference list on its class and answers the requests its preferences
// window makes. preferences_zovclass drives it all: it loads the built-in option values into
// g_prefs, publishes the patcher size, turns the rows of s_rows into attributes in table order,
// then adds the audio rows and the window's methods. Option rows work directly on a byte, mostly
// inside g_prefs, while other rows go through attribute values or getter and setter pairs. g_prefs
// must therefore be filled before rows are defined, and must stay at one address afterwards.
t_preference_options g_prefs = {};

namespace {

// NaN stands for "no limit" because every real number, 0 included, could be a genuine bound. NaN
// never compares equal to itself, so it has to be tested with std::isnan and not with ==.
constexpr double kNone = NAN;

// One preference. Type "option" is a byte switch; the others hold their value
// in the attribute, starting at the default text.
struct row {
    // Handed on as the category for both kinds of row. The audio page and the tab-name answer
    // aside, this text is the only grouping a row carries.
    const char *category;
    // The attribute name. define_row also compares it as text for the rows with special handling,
    // so renaming "defaultpatchersize", "oscqueryport" or "default_template" here alone would
    // detach them from their functions.
    const char *key;
    const char *type;
    const char *label;
    // Used by value rows; define_row does not pass it on for options. With "enumindex" the stored
    // number is a position in values counted from 0: setscrollbarmode's default "2" selects
    // "System Default", its third entry.
    const char *style;
    // Always text, even for numbers, and converted when the attribute is made. Option rows leave
    // it null because their starting state is whatever the byte behind option holds. The one value
    // row with null is defaultpatchersize, whose value lives in g_prefs.
    const char *deflt;
    // An initializer_list does not own its strings. It works here because the rows are elements of
    // a static table, which keeps the backing arrays alive; a row built in a temporary and copied
    // out would be left with a dangling list.
    std::initializer_list<const char *> values; // "enumvals", each one entry
    // A row that sets min must set max as well, since define_row tests min alone before using
    // both.
    double min = kNone;
    double max = kNone;
    long flags = 0;     // hidden 1, not saved 2
    // Numbering starts at 1, since 0 writes nothing, and it begins again in each category that
    // uses it: OSC runs from 1 to 12 and Node for Zov from 1 to 5.
    long order = 0;     // 0: none
    // Works as a yes or no: any nonzero number is written as 1.
    long basic = 0;
    // Applies to value rows only. It is used twice, when the attribute is created and again in the
    // preferences_define call, but is not handed to preferences_defineoption.
    long attrflags = 0; // creation flags of the attribute
    // The live byte an option row switches, null in other rows. Its address also selects the
    // notifier in define_row, so two rows must not share a byte that has one.
    char *option = nullptr;
};

// Its value is the default patcher size itself, for modules that know only
// the symbol.
void bind_patchersize(t_atom_long size)
{
    // The number itself is stored in the pointer field: a size of 2 becomes the pointer value 2.
    // Nothing may dereference s_thing of this symbol or send it a message; readers must cast it
    // back to an integer.
    gensym(JPATCHER_DEFAULTSIZE_BINDING)->s_thing =
        reinterpret_cast<t_object *>(static_cast<intptr_t>(size));
}

// Setter for the Default Patcher Size row. It keeps two copies in step, the field in g_prefs and
// the number bound to the symbol, so code changing the size should go through here or repeat both
// steps. The number is stored as received, without a range check.
t_zov_err set_defaultpatchersize(t_object *x, t_object *attr, long ac, t_atom *av)
{
    // An empty set is accepted and leaves the current size as it was.
    if (ac < 1 || !av)
        return ERR_NONE;
    g_prefs.defaultpatchersize = atom_getlong(av);
    // Without this, modules that read only the symbol would keep seeing the previous size.
    bind_patchersize(g_prefs.defaultpatchersize);
    (void)x;
    (void)attr;
    return ERR_NONE;
}

// Getter that reads g_prefs directly, so the attribute always reports the value that the setter
// last stored.
t_zov_err get_defaultpatchersize(t_object *, t_object *, long *ac, t_atom **av)
{
    // atom_alloc reuses the caller's atoms when there are any and allocates one otherwise. The
    // flag tells which happened, but it is not needed here: returned memory belongs to the caller,
    // who frees it.
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != ERR_NONE)
        return ERR_NO_MEMORY;
    atom_setlong(*av, g_prefs.defaultpatchersize);
    return ERR_NONE;
}

// Notifier for the Event Probing option. It copies the switch into the outlet cache, so writing
// g_prefs.eventprobing directly does not by itself reach the outlets.
void eventprobing_changed(t_object *, signed char on)
{
    g_outlet_cache.store(on);
}

// Class loading reads the kernel's switch, not the preference byte.
void prioritizeexterns_changed(t_object *, signed char on)
{
    // Reduces whatever nonzero byte arrives to exactly 1.
    g_zov_externalpriority = on ? 1 : 0;
}

// In definition order, category by category.
const row s_rows[] = {
    {"Interface", "export_dpi", "long", "Export Image Resolution (DPI)", "enum", "72", {"72", "96", "150", "300"}},
    {"Interface", "popupbrowserbar", "option", "Allow Popup Left Sidebar Browsers", "onoff", nullptr, {},
     kNone, kNone, 0, 0, 0, 0, &g_prefs.popupbrowserbar},
    {"Interface", "startuptour", "option", "Show Tour on Startup", "onoff", nullptr, {}, kNone, kNone, 1, 0, 0, 0,
     &g_prefs.startuptour},
    {"Interface", "globalzoomfactor", "long", "Global Zoom Factor (%)", nullptr, "100", {}},
    {"Interface", "setscrollbarmode", "long", "Show Scroll Bars", "enumindex", "2",
     {"Dynamically", "Always", "System Default"}, kNone, kNone, 0, 0, 1},
    {"Interface", "setarrowkeysscrollpatcher", "long", "Arrow Keys Scroll Patcher", "onoff", "0", {}},
    {"Interface", "setnativefontpanel", "long", "Native Font Panel", "onoff", "0", {}},
    {"Interface", "checkforupdates", "option", "Check for Updates", "onoff", nullptr, {}, kNone, kNone, 0, 0, 0, 0,
     &g_prefs.checkforupdates},
    {"Interface", "restorewindows", "option", "Restore Windows on Launch", "onoff", nullptr, {}, kNone, kNone, 0, 0,
     0, 0, &g_prefs.restorewindows},
    {"Interface", "crashrecovery", "symbol", "Recover Edits After Crash", "enum", "Ask", {"Ask", "Always", "Never"}},
    {"Interface", "patcherinspector", "option", "Show Patcher Inspector By Default", "onoff", nullptr, {}, kNone,
     kNone, 0, 0, 0, 0, &g_prefs.patcherinspector},
    {"Interface", "defaultpatchersize", "long", "Default Patcher Size", "enumindex", nullptr,
     {"Small", "Medium", "Large"}},
    {"Interface", "toolbarcluemode", "long", "Clues in Toolbar", "enumindex", "1",
     {"Off", "Enabled", "Enabled (Hide on Mouse Over)"}},
    {"Interface", "showcluebar", "option", "Clue Bar Shown by Default", "onoff", nullptr, {}, kNone, kNone, 0, 0, 0,
     0, &g_prefs.showcluebar},

    {"Scheduler", "overdrive", "option", "Overdrive", "onoff", nullptr, {}, kNone, kNone, 0, 0, 0, 0,
     &g_prefs.overdrive},
    {"Scheduler", "refreshrate", "float64", "Refresh Rate (fps)", nullptr, "30", {}, 1, 120},
    {"Scheduler", "seteventinterval", "long", "Event Interval (ms)", nullptr, "2", {}, 1, 30},
    {"Scheduler", "setslop", "float64", "Scheduler Slop (ms)", nullptr, "25", {}, 5, 50},
    {"Scheduler", "setpollthrottle", "long", "Poll Throttle", nullptr, "40", {}, 5, 150},
    {"Scheduler", "setqueuethrottle", "long", "Queue Throttle", nullptr, "100", {}, 20, 200},
    {"Scheduler", "setsysqelemthrottle", "long", "Redraw Queue Throttle", nullptr, "1000", {}, 100, 2000},
    {"Scheduler", "systimerearlywake", "long", "Prioritize Scheduler Accuracy Over CPU Usage", "onoff", "1", {}},

    {"Text Editing", "autofixwidth", "option", "Auto Fix Width", "onoff", nullptr, {}, kNone, kNone, 1, 0, 0, 0,
     &g_prefs.autofixwidth},
    {"Text Editing", "autoboxedit_patching", "option", "Typing Edits Selected Box", "onoff", nullptr, {}, kNone,
     kNone, 0, 0, 0, 0, &g_prefs.autoboxedit_patching},
    {"Text Editing", "selecttextonclick_patching", "option", "Edit Box Text on Click", "onoff", nullptr, {}, kNone,
     kNone, 0, 0, 0, 0, &g_prefs.selecttextonclick_patching},
    {"Text Editing", "autocompletionspace", "option", "Space Bar Accepts Autocompletion", "onoff", nullptr, {},
     kNone, kNone, 0, 0, 0, 0, &g_prefs.autocompletionspace},
    {"Text Editing", "externaleditor", "symbol", "External Text Editor", "application", "", {}},
    {"Text Editing", "useexternaleditor", "option", "Always Use External Text Editor", "onoff", nullptr, {}, kNone,
     kNone, 0, 0, 0, 0, &g_prefs.useexternaleditor},
    {"Text Editing", "usewebeditor", "option", "Use Monaco Text Editor (Experimental)", "onoff", nullptr, {}, kNone,
     kNone, 0, 0, 0, 0, &g_prefs.usewebeditor},

    {"Patching", "segpatchcords", "option", "Segmented Patch Cords", "onoff", nullptr, {}, kNone, kNone, 0, 0, 0, 0,
     &g_prefs.segpatchcords},
    {"Patching", "snaptopixelbydefault", "option", "Snap to Pixel by Default", "onoff", nullptr, {}, kNone, kNone, 0,
     0, 0, 0, &g_prefs.snaptopixelbydefault},
    {"Patching", "assistance", "option", "Assistance Bubbles", "onoff", nullptr, {}, kNone, kNone, 0, 0, 0, 0,
     &g_prefs.assistance},
    {"Patching", "layoutbubbles", "option", "Layout Bubbles", "onoff", nullptr, {}, kNone, kNone, 0, 0, 0, 0,
     &g_prefs.layoutbubbles},
    {"Patching", "autoconnectusesmouseposition", "option", "Mouse Position Determines Auto-Connection", "onoff",
     nullptr, {}, kNone, kNone, 0, 0, 0, 0, &g_prefs.autoconnectusesmouseposition},
    {"Patching", "patchingmechanics", "option", "Enable Patching Mechanics", "onoff", nullptr, {}, kNone, kNone, 0,
     0, 0, 0, &g_prefs.patchingmechanics},
    {"Patching", "loadbangonpaste", "option", "Edit Operations Trigger Loadbang", "onoff", nullptr, {}, kNone,
     kNone, 0, 0, 0, 0, &g_prefs.loadbangonpaste},
    {"Patching", "wiggletime", "long", "Patch Cord Wiggle Time (ms)", nullptr, "350", {}, 0, 1500},
    {"Patching", "showpatcherstyle", "option", "Show Patcher Style", "onoff", nullptr, {}, kNone, kNone, 1, 0, 0, 0,
     &g_prefs.showpatcherstyle},
    {"Patching", "prioritizepatchlines", "option", "Prioritize Patch Cords", "onoff", nullptr, {}, kNone, kNone, 0,
     0, 0, 0, &g_prefs.prioritizepatchlines},
    {"Patching", "constrainduplicates", "option", "Keep Duplicated Objects in View", "onoff", nullptr, {}, kNone,
     kNone, 0, 0, 0, 0, &g_prefs.constrainduplicates},
    {"Patching", "patchingmargin", "long", "Patching Margin", "enumindex", "2", {"Off", "On", "Last Used"}},
    {"Patching", "patchingmarginpercent", "float64", "Patching Margin Percentage", nullptr, "50", {}, 0, 100},
    {"Patching", "autolockunselected", "long", "Operate While Unlocked", "enumindex", "2",
     {"Off", "On", "Last Used"}},

    {"Windows", "zovatstartup", "option", "Zov Console at Startup", "onoff", nullptr, {}, kNone, kNone, 1, 0, 0, 0,
     &g_prefs.zovatstartup},
    {"Browser", "filebrowseratstartup", "option", "File Browser at Startup", "onoff", nullptr, {}, kNone, kNone, 1,
     0, 0, 0, &g_prefs.filebrowseratstartup},
    {"Assistance", "helpinlockedpatchers", "option", "Help In Locked Patchers", "onoff", nullptr, {}, kNone, kNone,
     1, 0, 0, 0, &g_prefs.helpinlockedpatchers},
    {"Debugger", "debugqueuesize", "long", "Illustration Mode Event Queue Size", nullptr, "0", {}, 0, 100},

    {"Color and Theme", "syntaxcoloring", "long", "Syntax Coloring", "enumindex", "1",
     {"Off", "On", "Default Text Color Only"}},
    {"Color and Theme", "colortitlebar", "option", "Color Titlebar", "onoff", nullptr, {}, kNone, kNone, 0, 0, 0, 0,
     &g_prefs.colortitlebar},

    {"Debugging", "probeenable", "option", "Probing", "onoff", nullptr, {}, kNone, kNone, 1, 0, 0, 0,
     &g_prefs.probeenable},
    {"Debugging", "eventprobing", "option", "Event Probing", "onoff", nullptr, {}, kNone, kNone, 1, 0, 0, 0,
     &g_prefs.eventprobing},
    {"Debugging", "disableschedstop", "option", "Disable Scheduler Stopping", "onoff", nullptr, {}, kNone, kNone, 1,
     0, 0, 0, &g_prefs.disableschedstop},

    {"Mixer", "setmixergbitmode", "long", "Enable Mixer Crossfade (Adds Latency)", "enumindex", "0",
     {"Off", "On", "Auto"}, kNone, kNone, 0, 0, 1},
    {"Mixer", "setmixerlatency", "float64", "Mixer Crossfade Latency", nullptr, "30", {}, 10, 250},
    {"Mixer", "setmixerramptime", "float64", "Mixer Crossfade Ramp Time", nullptr, "10", {}, 1, 150},
    {"Mixer", "setmixerparallel", "long", "Enable Mixer Parallel Processing", "onoff", "0", {}, kNone, kNone, 0, 0,
     1},

    {"Files and Folders", "defaultprojectsfolder", "symbol", "Default Folder for Projects", "filefolder", "", {}},
    {"Files and Folders", "defaultz4ddevicesfolder", "symbol", "Default Folder for Zov for Dova Device Projects",
     "filefolder", "", {}},
    {"Files and Folders", "imprint_setdefaults", "option", "Import Patches Using Default Values", "onoff", nullptr,
     {}, kNone, kNone, 1, 0, 0, 0, &g_jpatcher_imprint_setdefaults},
    {"Files and Folders", "zovurlproxyname", "symbol", "URL Proxy", nullptr, "", {}},
    {"Files and Folders", "default_template", "symbol", "Default Patcher Template", "enum", "", {}, kNone, kNone, 0,
     0, 1},
    {"Files and Folders", "savesingletons", "option", "Add Patchers to Search Path on Save", "onoff", nullptr, {},
     kNone, kNone, 0, 0, 0, 0, &g_jpatcher_savesingletons},
    {"Files and Folders", "savedependencies", "option", "Save Dependency Paths", "onoff", nullptr, {}, kNone, kNone,
     0, 0, 0, 0, &g_prefs.savedependencies},
    {"Files and Folders", "prioritizeexterns", "option", "Prioritize Externals When Resolving Objects", "onoff",
     nullptr, {}, kNone, kNone, 0, 0, 0, 0, &g_prefs.prioritizeexterns},

    {"Vidra", "videoengine", "symbol", "Video Engine", "enum", "avf", {"qt", "zeviza", "avf"}},
    {"Vidra", "defaultcachesize", "float64", "Default Cache Size", nullptr, "1", {}},
    {"Vidra", "glengine", "symbol", "OpenGL Engine", nullptr, "", {}, kNone, kNone, 1, 0, 0, 1},
    {"Vidra", "gfxengine", "symbol", "Graphics Engine", "enum", "glcore", {"gl2"}},
    {"Vidra", "defaultglcontext", "symbol", "Default GL Context", nullptr, "", {}},

    {"Mouse Wheel", "wheelzoomfactor", "float32", "Mouse Wheel Zoom Sensitivity", nullptr, "75", {}, 0, 150},
    {"Mouse Wheel", "wheelzoomdirection", "long", "Mouse Wheel Zoom Direction", "enumindex", "0",
     {"Standard", "Reversed"}},

    {"Plug-ins", "vstscanmode", "long", "Audio Plug-In Scanning", "enumindex", "0",
     {"Minimal/Fast", "Complete/Slow"}},
    {"Plug-ins", "vstscan", "symbol", "Full Scan", "scanbutton", "", {}, kNone, kNone, 2, 0, 0, 2},

    {"Node for Zov", "n4z_debug_log_enabled", "option", "Enable Node for Zov Logging", "onoff", nullptr, {}, kNone,
     kNone, 0, 1, 0, 0, &g_prefs.n4z_debug_log_enabled},
    {"Node for Zov", "n4z_debug_log_name", "symbol", "Debug Log Filename", "text", "", {}, kNone, kNone, 0, 2},
    {"Node for Zov", "n4z_debug_log_folder", "symbol", "Debug Log Folder", "filefolder", "", {}, kNone, kNone, 0, 3},
    {"Node for Zov", "n4z_external_node_binary", "symbol", "External Node Executable", "file", "", {}, kNone, kNone,
     0, 4},
    {"Node for Zov", "n4z_process_manager_path", "symbol", "Process Manager Script", "file", "", {}, kNone, kNone, 0,
     5},

    {"OSC", "oscsendmode", "long", "Send OSC Default", "enumindex", "0", {"Off", "UDP"}, kNone, kNone, 0, 1},
    {"OSC", "oscsendudpaddr", "symbol", "Default Remote UDP Address", nullptr, "127.0.0.1", {}, kNone, kNone, 0, 2},
    {"OSC", "oscsendudpport", "long", "Default Remote UDP Port", nullptr, "30337", {}, 0, 65535, 0, 3},
    {"OSC", "oscreceivemode", "long", "Receive OSC Default", "enumindex", "0", {"Off", "UDP"}, kNone, kNone, 0, 4},
    {"OSC", "oscreceiveudpport", "long", "Default Local UDP Port", nullptr, "30338", {}, 0, 65535, 0, 5},
    {"OSC", "oscqueryenable", "option", "Enable OSCQuery Server", "onoff", nullptr, {}, kNone, kNone, 0, 6, 0, 0,
     &g_prefs.oscqueryenable},
    {"OSC", "oscqueryport", "long", "OSCQuery Port", nullptr, "30339", {}, 0, 65535, 0, 7},
    {"OSC", "oscprefixmode", "long", "OSC Address Prefix Type", "enumindex", "1",
     {"None", "Patcher Name", "Custom"}, kNone, kNone, 0, 8},
    {"OSC", "oscprefix", "symbol", "OSC Address Prefix", nullptr, "", {}, kNone, kNone, 0, 9},
    {"OSC", "oscvaluemode", "long", "OSC Value To Send", "enumindex", "0",
     {"Raw Only", "Raw With Suffix", "Normalized Only", "Normalized With Suffix", "Raw & Normalized"}, kNone, kNone,
     0, 10},
    {"OSC", "oscuseparamprefix", "option", "Use /param Prefix For Parameters", "onoff", nullptr, {}, kNone, kNone, 0,
     11, 0, 0, &g_prefs.oscuseparamprefix},
    {"OSC", "oscparamenableddefault", "option", "OSC Enabled Default", "onoff", nullptr, {}, kNone, kNone, 0, 12, 0,
     0, &g_prefs.oscparamenableddefault},

    {"Veza", "jwebremotedebuggingport", "long", "Remote Debugging Port", nullptr, "0", {}},
    {"Veza", "forcejwebrendermode", "long", "Force veza Render Mode", "enumindex", "0",
     {"Don't Force", "Offscreen", "Onscreen"}},

    {"Pexo", "pexo_server_autostart", "option", "Start Pexo Server on Launch", "onoff", nullptr, {}, kNone, kNone,
     1, 1, 0, 0, &g_prefs.pexo_server_autostart},
    {"Pexo", "pexo_log_file", "symbol", "Pexo Log Filename", "text", "", {}, kNone, kNone, 1, 2, 0, 1},
    {"Pexo", "pexo_log_folder", "symbol", "Pexo Log Folder", "filefolder", "", {}, kNone, kNone, 1, 3, 0, 1},
    {"Pexo", "pexo_log_level", "long", "Pexo Log Level", "enumindex", "1", {"Debug", "Info", "Warn", "Error"}, kNone,
     kNone, 1, 4, 0, 1},

    {"Recording", "toolbarquickrecord_format", "long", "Global Record Format (WAV)", "enumindex", "0",
     {"16 bit int", "24 bit int", "32 bit int", "32 bit float"}},
    {"Recording", "toolbarquickrecord_redbutton", "option", "Global Record Red Button", "onoff", nullptr, {}, kNone,
     kNone, 0, 0, 0, 0, &g_prefs.toolbarquickrecord_redbutton},

    {"Logging", "loglevel", "long", "Logging Level", "enumindex", "0",
     {"Default", "Trace", "Debug", "Info", "Warn", "Error", "Critical", "Disable Runtime Logging"}},
    {"Logging", "logtosystemconsole", "long", "Log to System Console", "onoff", "0", {}},
};

// Creates the attribute for a value row in one of three ways, depending on whether there is
// default text and whether the type is "symbol". The caller must handle a null result.
t_object *make_value_attr(const row &r)
{
    // Taken by defaultpatchersize, which gets no default here because its getter reports the
    // g_prefs field.
    if (!r.deflt)
        return attribute_new(r.key, gensym(r.type), r.attrflags, nullptr, nullptr);
    // A symbol default is taken whole as one symbol, spaces and all, and an empty string is a
    // valid default. std::string is needed because comparing the two char pointers would compare
    // addresses, not text.
    if (std::string(r.type) == "symbol")
        return attribute_new_sym(r.key, _sym_symbol, r.attrflags, gensym(r.deflt));
    // Numeric defaults are read from their text according to the type, so "25" for setslop becomes
    // a float64 and "40" for setpollthrottle a long.
    return attribute_new_parse(r.key, gensym(r.type), r.attrflags, r.deflt);
}

// Attaches a row's menu entries to its attribute as "enumvals". The attribute is looked up by key
// on the class, so it has to be defined before this runs.
void set_enumvals(t_class *c, const row &r)
{
    // Rows without a fixed list must get no "enumvals" at all; default_template relies on this,
    // since define_row gives it a computed one afterwards.
    if (r.values.size() == 0)
        return;
    // Eight is the most entries a row may have, and loglevel already uses all of them. The loop
    // below does not check, so a longer list needs a larger array.
    t_atom values[8];
    long n = 0;
    for (const char *v : r.values)
        atom_setsym(values + n++, gensym_tr(v));
    // The entries are symbols even when the attribute is a number: export_dpi is a long, but its
    // menu holds the symbols "72", "96", "150" and "300".
    class_attr_addattr_atoms(c, gensym(r.key), "enumvals", _sym_atom, 0, n, values);
}

// Turns one row into a preference in two stages. First the attribute is made, through
// preferences_defineoption for byte switches or through class_addattr and preferences_define for
// the rest; then the range, menu, order and basic mark are added to it. The second stage finds the
// attribute by key, so the stages cannot be swapped.
void define_row(t_class *c, const row &r)
{
    t_object *attr = nullptr;
    if (std::string(r.type) == "option") {
        // The notifier is chosen by the address of the byte, not by the key. An option that
        // matches none of these gets null, meaning that its change has no side effect beyond the
        // byte. A new option with a side effect needs a line here.
        preferences_notifier notifier = r.option == &g_prefs.eventprobing        ? eventprobing_changed
                                        : r.option == &g_prefs.oscqueryenable    ? preferences_attr_oscqueryenable
                                        : r.option == &g_prefs.overdrive         ? preferences_preempt
                                        : r.option == &g_prefs.colortitlebar     ? preferences_colortitlebar
                                        : r.option == &g_prefs.prioritizeexterns ? prioritizeexterns_changed
                                                                                 : nullptr;
        // The row's style, default text and attrflags are not passed, so setting them on an option
        // row has no effect.
        attr = preferences_defineoption(r.key, r.label, r.category, r.option, notifier, r.flags);
    } else {
        // An attribute already on the class under this key is kept, and the row's default is then
        // not used to create it. The row still goes on to preferences_define, which supplies
        // label, style and accessors.
        if (!class_attr_get(c, gensym(r.key))) {
            t_object *made = make_value_attr(r);
            if (made && class_addattr(c, made) != ERR_NONE)
                made = nullptr;
        }
        const std::string key = r.key;
        // Two rows bring their own access functions because their values are kept elsewhere: the
        // patcher size in g_prefs, and the port with the OSCQuery code.
        method getter = key == "defaultpatchersize" ? fn_cast<method>(get_defaultpatchersize)
                        : key == "oscqueryport"     ? fn_cast<method>(preferences_oscqueryport_get)
                                                    : nullptr;
        // Must name the same keys as the getter choice above. The next test looks at the getter
        // alone, so a key given only a setter here would still enter the general lookup, which is
        // handed the address of setter too.
        method setter = key == "defaultpatchersize" ? fn_cast<method>(set_defaultpatchersize)
                        : key == "oscqueryport"     ? fn_cast<method>(preferences_oscqueryport_set)
                                                    : nullptr;
        // The general lookup is tried for every other value row, and the default text is seeded
        // only when it finds accessors. The getter test comes first, so oscqueryport's "30339" is
        // used in creating the attribute but never seeded here.
        if (!getter && preferences_accessors_find(r.key, &getter, &setter))
            preferences_accessors_seed(r.key, r.type, r.deflt);
        // Getter and setter may both still be null here, when neither the special cases nor the
        // lookup supplied any.
        attr = preferences_define(r.key, r.type, r.label, r.style, r.category, r.attrflags, getter, setter, r.flags);
    }
    // A row that could not be defined is skipped quietly, and the remaining rows of the table are
    // still processed.
    if (!attr)
        return;
    // Only the lower bound is tested, and 0 counts as a real one: wiggletime has 0 to 1500, while
    // globalzoomfactor leaves both bounds at NaN and gets no filter.
    if (!std::isnan(r.min))
        attr_addfilterset_clip(attr, 1, 1, r.min, r.max);
    set_enumvals(c, r);
    // Adds the position as an attribute of the attribute. With 0 it is left off entirely rather
    // than written as 0.
    if (r.order) {
        t_atom a;
        atom_setlong(&a, r.order);
        class_attr_addattr_atoms(c, gensym(r.key), "order", _sym_long, 0, 1, &a);
    }
    if (r.basic) {
        t_atom a;
        atom_setlong(&a, 1);
        class_attr_addattr_atoms(c, gensym(r.key), "basic", _sym_long, 0, 1, &a);
    }
    // The template names are listed each time the menu is shown.
    if (std::string(r.key) == "default_template")
        if (t_object *enumvals = attribute_new("enumvals", _sym_atom, 0,
                                               fn_cast<method>(preferences_attr_gettemplate_enum), nullptr))
            if (class_attr_addattr(c, gensym(r.key), enumvals) != ERR_NONE)
                object_free(enumvals);
}

// The preferences window is the inspector showing the application object.
void inspector_rect(t_object *, double *x, double *y, double *width, double *height)
{
    // Each output is tested separately, so a caller may pass null for the parts it does not want.
    // The answer is a rectangle at 40, 40 that is 640 wide and 500 high.
    if (x)
        *x = 40;
    if (y)
        *y = 40;
    if (width)
        *width = 640;
    if (height)
        *height = 500;
}

// Adjusts the inspector when it is about to show the preferences, and brings the audio rows up to
// date at the same time.
void inspector_customize(t_object *, t_object *inspector)
{
    if (!inspector)
        return;
    object_attr_setlong(inspector, gensym("name_width"), 266);
    object_attr_setlong(inspector, gensym("cluelookupattr"), 1);
    // The audio rows take their labels and enabled state from the engine's options, which can
    // differ from what they were when the class was made, so they are refreshed here.
    audiopreferences_setoptions();
}

void inspector_title(t_object *, t_symbol **out)
{
    if (out)
        *out = gensym_tr("Preferences");
}

// Names the class whose clues apply, the same "zov" class that the rows are defined on.
void inspector_clueclass(t_object *, t_symbol **out)
{
    if (out)
        *out = gensym("zov");
}

// Returns the names of attributes, not font values; the caller has to read the attributes to learn
// the font itself. None of the three is defined in s_rows.
void inspector_fontattr(t_object *, t_symbol **name, t_symbol **size, t_symbol **face)
{
    if (name)
        *name = gensym("default_fontname");
    if (size)
        *size = gensym("default_fontsize");
    if (face)
        *face = gensym("default_fontface");
}

void inspector_toolbarid(t_object *, t_symbol **out)
{
    if (out)
        *out = gensym("preferenceswindow_group");
}

// The text matches the "Patching" category in s_rows, so the two should be kept in step if the
// category is renamed.
void inspector_getcommontabname(t_object *, t_symbol **out)
{
    if (out)
        *out = gensym_tr("Patching");
}

void inspector_layout(t_object *, t_object *inspector)
{
    if (!inspector)
        return;
    object_attr_setlong(inspector, gensym("tabposition"), 1);
    object_attr_setlong(inspector, gensym("tabwidth"), 120);
}

// Reports 1 for the listed commands and 0 for any other, so a new command handled by this class
// has to be added to this list as well as to add_window_hooks.
long command_enable(t_object *, t_symbol *command)
{
    // Comparing pointers is enough because gensym returns the same symbol for the same name every
    // time.
    for (const char *name : {"showprefsfolder", "openiomappings", "audiosetup", "audiopowerenabler"})
        if (command == gensym(name))
            return 1;
    return 0;
}

// Reveals the preferences folder through a short-lived workspace object. When the folder or the
// object cannot be had it does nothing and still returns ERR_NONE, so the caller cannot tell from
// the result.
t_zov_err showprefsfolder(t_object *, t_symbol *, long, t_atom *, t_atom *)
{
    short path = 0;
    // A nonzero result means failure; path is used only after a zero.
    if (preferences_path("", 1, &path))
        return ERR_NONE;
    auto *workspace = static_cast<t_object *>(object_new(_sym_nobox, gensym("workspace")));
    if (!workspace)
        return ERR_NONE;
    // object_method passes untyped, pointer-sized arguments, so the short path number is widened
    // to intptr_t before it is cast to a pointer.
    object_method(workspace, gensym("revealinfinder"), reinterpret_cast<void *>(static_cast<intptr_t>(path)),
                  const_cast<char *>(""));
    // The object was made only for this call and is owned here, so it must be released on this
    // path.
    object_free(workspace);
    return ERR_NONE;
}

// Finds the IO mappings patcher by name in the search path, loads it and brings its window up. A
// file that is not found or does not load ends the command without an error.
t_zov_err openiomappings(t_object *, t_symbol *, long, t_atom *, t_atom *)
{
    // A writable array of full path length, not a string literal, because locatefile_extended can
    // write the name it found back into it.
    char name[MAX_PATH_CHARS] = "IO Mappings.zovpat";
    short path = 0;
    uint32_t type = 0;
    if (locatefile_extended(name, &path, &type, nullptr, 0))
        return ERR_NONE;
    // Uses the name, path and type filled in by the search, so it must come after it. The "vis"
    // message is sent only to a patcher that actually loaded.
    if (auto *patcher = static_cast<t_object *>(fileload_unique(name, path, type, 1)))
        object_method(patcher, gensym("vis"));
    return ERR_NONE;
}

// Asks the audio engine to open its setup by sending it "driver" with the single argument "setup".
t_zov_err audiosetup(t_object *, t_symbol *, long, t_atom *, t_atom *)
{
    // With no object bound to "dsp" the command quietly does nothing.
    if (auto *dsp = static_cast<t_object *>(gensym("dsp")->s_thing)) {
        t_atom a;
        atom_setsym(&a, gensym("setup"));
        object_method_typed(dsp, gensym("driver"), 1, &a, nullptr);
    }
    return ERR_NONE;
}

// Registers two kinds of method. fn_cast removes the function's type, so the compiler cannot check
// that a signature fits the argument type given here; both have to be changed together.
void add_window_hooks(t_class *c)
{
    const struct {
        method m;
        const char *name;
    } hooks[] = {
        {fn_cast<method>(inspector_rect), "inspector_rect"},
        {fn_cast<method>(inspector_customize), "inspector_customize"},
        {fn_cast<method>(inspector_title), "inspector_title"},
        {fn_cast<method>(inspector_clueclass), "inspector_clueclass"},
        {fn_cast<method>(inspector_fontattr), "inspector_fontattr"},
        {fn_cast<method>(inspector_toolbarid), "inspector_toolbarid"},
        {fn_cast<method>(inspector_getcommontabname), "inspector_getcommontabname"},
        {fn_cast<method>(inspector_layout), "inspector_layout"},
        {fn_cast<method>(command_enable), "command_enable"},
    };
    // These hooks are private: they are called from code with plain C arguments such as double
    // pointers, and cannot be sent as ordinary messages.
    for (const auto &h : hooks)
        class_addmethod(c, h.m, h.name, ATOM_PRIVATE, 0);
    // The three commands share the signature of symbol, count, atoms and result atom that
    // ATOM_VARARGS_RESULT calls for.
    class_addmethod(c, fn_cast<method>(showprefsfolder), "showprefsfolder", ATOM_VARARGS_RESULT, 0);
    class_addmethod(c, fn_cast<method>(openiomappings), "openiomappings", ATOM_VARARGS_RESULT, 0);
    class_addmethod(c, fn_cast<method>(audiosetup), "audiosetup", ATOM_VARARGS_RESULT, 0);
}

}

extern "C" {

// Adds the audio rows separately from s_rows, because their definitions live with the audio page.
void preferences_audio_define(void)
{
    audiopreferences_setup();
}

// Entry point, run while the class is being made. Calling it again would put the g_prefs options
// back to their built-in values.
void preferences_zovclass(t_class *c)
{
    // Copies values into the existing struct, so the byte addresses stored in s_rows stay valid.
    // The two options whose bytes lie outside g_prefs, imprint_setdefaults and savesingletons, are
    // not touched by it.
    g_prefs = preferences_builtin_options();
    // The assignment above bypasses the setter, so the symbol has to be bound by hand to match.
    bind_patchersize(g_prefs.defaultpatchersize);
    for (const row &r : s_rows)
        define_row(c, r);
    preferences_audio_define();
    add_window_hooks(c);
}

}
