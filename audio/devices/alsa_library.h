// libasound, opened the first time a device or the sequencer is asked for:
// the toolkit's ALSA and MIDI code and the MIDI driver call it by name, and
// the definitions beside these functions forward each call to the library
// once it is open. A start that scans no device never loads it. Without the
// library every call fails as for a system without sound cards.
#pragma once

// True once the library is open (opening it if it is not).
bool alsa_library();
