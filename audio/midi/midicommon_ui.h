/* The editor's side of the MIDI boxes: the port popup of a double click and
   the port list of their context menu, installed on each MIDI class when
   the editor starts. Valid C. */
#ifndef ZOV_AUDIO_MIDI_MIDICOMMON_UI_H
#define ZOV_AUDIO_MIDI_MIDICOMMON_UI_H

#include "audio/midi/sysmidi.h"
#include "zov/atom.h"
#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* Option flags of the port popup and the port list. */
enum {
    SYSMIDI_PORTMENU_SINGLEPORT = 1, /* no all-devices item */
    SYSMIDI_PORTMENU_NONE = 2,       /* offer None */
    SYSMIDI_PORTMENU_NONECURRENT = 4 /* None is the current choice */
};

/* The port popup at the mouse: 0 cancelled, -1 None chosen, 1 a port or all
   devices chosen (*port is then the port, or null for all devices). */
ZOV_API long sysmidi_inputdialog(t_symbol *classname, long flags, t_midiportinfo **port);
ZOV_API long sysmidi_outputdialog(t_symbol *classname, long flags, t_midiportinfo **port);
/* The port items of a context menu as a new array of symbols
   (sysmem_freeptr), the current choice marked with a leading "!". */
ZOV_API void sysmidi_listportitems(long flags, t_midiportinfo *current, long input, long *count, t_atom **names);

/* Installs the port menus on the MIDI class of that name, if it is loaded. */
ZOV_API void midicommon_ui_initclass(const char *classname);

ZOV_EXTERN_C_END

#endif
