// Start-up step of the MIDI file class.
#pragma once

extern "C" {

// Registers the internal class "jmidifile" once; until MIDI files can be
// read and written there is no class to register.
void jmidifile_initclass(void);

}
