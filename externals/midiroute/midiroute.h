// "wv.midiroute": each MIDI event addressed, by its channel, to one voice of
// a multichannel object ("setvalue VOICE midievent BYTES...").
#pragma once

void midiroute_initclass();
