// The registration of the MIDI box classes, run with the built-in objects.
// The input boxes and their scheduler hooks, and the parser and formatter
// boxes, join it in their order (bendin, bendout, ctlin, ctlout, midiformat,
// midiin and xmidiin, notein, noteout, midiout, midiparse, pgmin, pgmout,
// polyin, polyout, rtin, sysexin, touchin, touchout) as they are built.
#include "audio/midi/midi_objects.h"
#include "audio/midi/midiout_objects.h"

extern "C" {

void zov_internals_midi_init(void)
{
    bendout_getclass();
    ctlout_getclass();
    noteout_getclass();
    midiout_getclass();
    pgmout_getclass();
    polyout_getclass();
    touchout_getclass();
}

}
