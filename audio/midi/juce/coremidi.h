// The default MIDI driver "coremidi": the system's MIDI devices through the
// toolkit (ALSA sequencer ports here), one port per device.
#pragma once

extern "C" {

// Registers the "nobox" class "coremidi" (once); before the drivers load.
// The program's own start-up calls it: not part of what the program
// exports, which the plug-in library, without the system's devices, matches.
void coremidi_initclass(void);

}
