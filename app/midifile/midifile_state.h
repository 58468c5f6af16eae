// What a "jmidifile" object holds besides its header.
#pragma once

#include "zov/types.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstddef>
#include <memory>

struct midifile_state {
    std::unique_ptr<juce::MidiMessageSequence> events; // seconds; absent until read or recorded
    std::unique_ptr<juce::MidiFile> kept;              // a file of two or more tracks, for type 1
    juce::MidiMessageSequence recorded;                // assembled from bytes since "clear"

    std::unique_ptr<unsigned char[]> buffer;
    std::size_t capacity = 0;
    std::size_t held = 0;
    unsigned char runningStatus = 0;
    bool inSysex = false;
    double lastByteMs = 0;

    double firstTempo = 0;
    bool includeMeta = false;
};

struct t_jmidifile {
    t_object ob;
    midifile_state *state;
};

// Seconds to ticks at 960 per quarter note through the tempo map.
void midifile_seconds_to_ticks(juce::MidiMessageSequence &sequence, const juce::MidiMessageSequence &tempoMap);
