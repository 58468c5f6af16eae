#include "app/midifile/midifile_state.h"

namespace {

constexpr double kTicksPerQuarter = 960.0;

}

// The tempo in force just before an event applies to the whole interval
// since the previous event; the map is walked once, as the events are sorted.
void midifile_seconds_to_ticks(juce::MidiMessageSequence &sequence, const juce::MidiMessageSequence &tempoMap)
{
    double msPerTick = 500.0 / kTicksPerQuarter;
    double ticks = 0, previous = 0;
    int next = 0;
    for (int i = 0; i < sequence.getNumEvents(); ++i) {
        juce::MidiMessage &m = sequence.getEventPointer(i)->message;
        const double t = m.getTimeStamp();
        for (; next < tempoMap.getNumEvents(); ++next) {
            const juce::MidiMessage &tempo = tempoMap.getEventPointer(next)->message;
            if (tempo.getTimeStamp() >= t)
                break;
            if (tempo.isTempoMetaEvent()) {
                const double microseconds = tempo.getTempoSecondsPerQuarterNote() * 1.0e6;
                msPerTick = (60000.0 / (60.0e6 / microseconds)) / kTicksPerQuarter;
            }
        }
        ticks += (t - previous) * 1000.0 / msPerTick;
        m.setTimeStamp(ticks);
        previous = t;
    }
    sequence.updateMatchedPairs();
}
