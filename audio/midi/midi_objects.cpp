// The registration of the MIDI box classes, run with the built-in objects.
#include "audio/midi/midi_objects.h"
#include "audio/midi/midiin_objects.h"
#include "audio/midi/midiout_objects.h"
#include "audio/midi/midiparse_objects.h"

extern "C" {

// Registers the MIDI box classes by calling their getclass functions one after another, then, in
// the full start-up, installs the MIDI input hooks. No result is looked at here, and a new box
// class needs its own call in the list.
void zov_internals_midi_classes(void)
{
    bendin_getclass();
    bendout_getclass();
    ctlin_getclass();
    ctlout_getclass();
    midiformat_getclass();
    midiin_getclass();
    xmidiin_getclass();
    notein_getclass();
    noteout_getclass();
    midiout_getclass();
    midiparse_getclass();
    pgmin_getclass();
    pgmout_getclass();
    polyin_getclass();
    polyout_getclass();
    rtin_getclass();
    sysexin_getclass();
    touchin_getclass();
    touchout_getclass();
}

void zov_internals_midi_init(void)
{
    zov_internals_midi_classes();
    midiin_installhooks();
}

}
