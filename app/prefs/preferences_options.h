// The one-byte switches behind the application's option preferences, read
// by the modules that use them.
#pragma once

#include "zov/types.h"

struct t_preference_options {
    char popupbrowserbar, startuptour, checkforupdates, restorewindows, patcherinspector, showcluebar;
    char overdrive;
    char autofixwidth, autoboxedit_patching, selecttextonclick_patching, autocompletionspace, useexternaleditor,
        usewebeditor;
    char segpatchcords, snaptopixelbydefault, assistance, layoutbubbles, autoconnectusesmouseposition,
        patchingmechanics, loadbangonpaste, showpatcherstyle, prioritizepatchlines, constrainduplicates;
    char zovatstartup, filebrowseratstartup, helpinlockedpatchers;
    char colortitlebar, probeenable, eventprobing, disableschedstop;
    char savedependencies, prioritizeexterns;
    char n4z_debug_log_enabled, oscqueryenable, oscuseparamprefix, oscparamenableddefault;
    char pexo_server_autostart, toolbarquickrecord_redbutton;
    // Not a byte: the size menu's index, also bound for modules that know
    // only its symbol.
    t_atom_long defaultpatchersize;
};

extern t_preference_options g_prefs;

// The values before any preferences file is applied.
inline t_preference_options preferences_builtin_options()
{
    t_preference_options o = {};
    o.popupbrowserbar = 1;
    o.startuptour = 1;
    o.checkforupdates = 1;
    o.restorewindows = 1;
    o.autofixwidth = 1;
    o.autocompletionspace = 1;
    o.assistance = 1;
    o.patchingmechanics = 1;
    o.zovatstartup = 1;
    o.colortitlebar = 1;
    o.savedependencies = 1;
    o.prioritizeexterns = 1;
    o.oscuseparamprefix = 1;
    o.oscparamenableddefault = 1;
    o.pexo_server_autostart = 1;
    o.defaultpatchersize = 1;
    return o;
}
