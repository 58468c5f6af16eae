// The "jmidifile" class: its object, the event list and the file reading
// and writing. Assembling from bytes is in midifile_bytes.cpp.
#include "app/midifile/jmidifile.h"

#include "app/midifile/midifile_state.h"
#include "app/midifile/midifile_resolve.h"
#include "core/object/messages/dispatch.h"
#include "objects/midi/jmidifile_step.h"

#include "zov/class.h"
#include "zov/object.h"
#include "zov/symbol.h"

namespace {

// Null until jmidifile_register has finished; also the mark that keeps the class from being
// registered twice.
t_class *s_class = nullptr;

// The resolution of written files, whatever resolution the file read had: events are held in
// seconds and become ticks only on writing.
constexpr int kTicksPerQuarter = 960;

void remove_meta_events(juce::MidiMessageSequence &sequence)
{
    // Runs from the end because a deletion moves later events down one place. After deleting index
    // 2 of 0 to 3, the old 3 sits at 2 and has already been looked at; a forward loop would skip
    // it.
    for (int i = sequence.getNumEvents(); --i >= 0;)
        if (sequence.getEventPointer(i)->message.isMetaEvent())
            sequence.deleteEvent(i, false);
}

// 60,000,000 over a three-byte tempo of the file's first tempo event.
double first_tempo_of(const juce::MidiFile &file)
{
    juce::MidiMessageSequence tempos;
    file.findAllTempoEvents(tempos);
    // Zero stands for "no tempo" here and in firstTempo.
    if (tempos.getNumEvents() == 0)
        return 0;
    const juce::MidiMessage &m = tempos.getEventPointer(0)->message;
    // The length must be three because exactly three data bytes are read below.
    if (!m.isTempoMetaEvent() || m.getMetaEventLength() != 3)
        return 0;
    const juce::uint8 *d = m.getMetaEventData();
    // The bytes are joined highest first: 07 A1 20 (hex) gives 500,000 microseconds per quarter
    // note, and 60,000,000 / 500,000 is 120 beats per minute. A value of zero answers 0 instead of
    // dividing by it.
    const double microseconds = (d[0] << 16) | (d[1] << 8) | d[2];
    return microseconds > 0 ? 60.0e6 / microseconds : 0;
}

juce::MidiMessageSequence converted(const juce::MidiMessageSequence &track, const juce::MidiMessageSequence &tempoMap)
{
    // Works on a copy, so the object's own sequences stay in seconds and can be read, shifted or
    // written again.
    juce::MidiMessageSequence copy(track);
    midifile_seconds_to_ticks(copy, tempoMap);
    return copy;
}

bool holds_channel(const juce::MidiMessageSequence &track, int channel)
{
    for (const auto *holder : track)
        if (!holder->message.isMetaEvent() && holder->message.isForChannel(channel))
            return true;
    return false;
}

// Type 1: the source's tracks, then the recorded events, their meta events
// into the first track and each channel into the first source track that
// holds it, else into a track of its own.
void type1_tracks(const midifile_state &s, const juce::MidiFile *source, juce::MidiMessageSequence &tempoMap,
                  std::vector<juce::MidiMessageSequence> &tracks)
{
    const int sourceTracks = source ? source->getNumTracks() : 0;
    for (int i = 0; i < sourceTracks; ++i)
        tracks.push_back(converted(*source->getTrack(i), tempoMap));
    if (s.recorded.getNumEvents() == 0)
        return;
    // The source tracks above are already converted, so these added tempos time the recorded
    // events only.
    for (const auto *holder : s.recorded)
        if (holder->message.isTempoMetaEvent())
            tempoMap.addEvent(holder->message);
    tempoMap.updateMatchedPairs();
    const juce::MidiMessageSequence recorded = converted(s.recorded, tempoMap);
    juce::MidiMessageSequence meta;
    for (const auto *holder : recorded)
        if (holder->message.isMetaEvent())
            meta.addEvent(holder->message);
    if (meta.getNumEvents() > 0) {
        // Without source tracks the meta events still need a first track, so an empty one is made.
        if (tracks.empty())
            tracks.emplace_back();
        tracks.front().addSequence(meta, 0);
        tracks.front().updateMatchedPairs();
    }
    for (int channel = 1; channel <= 16; ++channel) {
        juce::MidiMessageSequence events;
        // False leaves the meta events out; they were placed above and would otherwise be repeated
        // for each channel.
        recorded.extractMidiChannelMessages(channel, events, false);
        if (events.getNumEvents() == 0)
            continue;
        int into = -1;
        // Only the source's tracks are searched, not those appended here. If the second of two
        // source tracks holds channel 3 and channels 3 and 5 were recorded, channel 3 is merged
        // into that track and channel 5 becomes a third one.
        for (int i = 0; i < sourceTracks && into < 0; ++i)
            if (holds_channel(tracks[static_cast<size_t>(i)], channel))
                into = i;
        if (into < 0) {
            tracks.push_back(std::move(events));
        } else {
            tracks[static_cast<size_t>(into)].addSequence(events, 0);
            // The merge puts new events among the old ones, so the links from note-ons to
            // note-offs are rebuilt.
            tracks[static_cast<size_t>(into)].updateMatchedPairs();
        }
    }
}

} // namespace

extern "C" {

// Registers the class on first use, so it works before or after the kernel's own step. The state
// is made only when the allocation succeeded; otherwise the answer is null.
t_jmidifile *jmidifile_new(void)
{
    jmidifile_register();
    auto *x = static_cast<t_jmidifile *>(object_alloc(s_class));
    if (x)
        x->state = new midifile_state;
    return x;
}

void jmidifile_free(t_jmidifile *x)
{
    delete x->state;
    x->state = nullptr;
}

// The file is opened and parsed completely before the state is touched, so a failed read returns
// -1 and keeps the previous events.
long jmidifile_read(t_jmidifile *x, const char *name, short path)
{
    const juce::File file = jmidifile_getmidifile(name, path, true);
    if (file == juce::File())
        return -1;
    juce::FileInputStream in(file);
    auto midi = std::make_unique<juce::MidiFile>();
    if (!in.openedOk() || !midi->readFrom(in, true))
        return -1;
    // Must come before the meta events are removed, since the conversion needs the tempo events.
    // The rest of this code counts on seconds in the event list.
    midi->convertTimestampTicksToSeconds();

    midifile_state &s = *x->state;
    auto merged = std::make_unique<juce::MidiMessageSequence>();
    for (int i = 0; i < midi->getNumTracks(); ++i)
        merged->addSequence(*midi->getTrack(i), 0);
    // Only the merged copy loses its meta events; the file kept below still has them.
    if (!s.includeMeta)
        remove_meta_events(*merged);
    merged->updateMatchedPairs();
    s.events = std::move(merged);
    // A read without meta events must not answer the previous file's tempo.
    s.firstTempo = 0;
    if (s.includeMeta)
        s.firstTempo = first_tempo_of(*midi);
    // Files with two or more tracks are kept whole so that their track layout can be written
    // again. The move comes last because the tempo above is still read from midi.
    s.kept.reset();
    if (midi->getNumTracks() >= 2)
        s.kept = std::move(midi);
    return 0;
}

// Type 1 writes separate tracks; any other value writes the event list as type 0, a single track.
// Returns -1 if nothing was ever read or assembled, or if a file step fails.
long jmidifile_write(t_jmidifile *x, const char *name, short path, long type)
{
    midifile_state &s = *x->state;
    if (!s.events)
        return -1;
    const juce::File file = jmidifile_getmidifile(name, path, false);
    // Empties the file first, because the output stream does not shorten an existing one and a
    // longer old file would leave its tail behind. From here on the previous contents are gone,
    // even if a later step fails.
    if (file == juce::File() || !file.getParentDirectory().isDirectory() || !file.replaceWithText(""))
        return -1;
    juce::FileOutputStream out(file, 16384);
    if (!out.openedOk() || !out.setPosition(0))
        return -1;

    // Declared outside the branch because source may point to it until the end of the function.
    juce::MidiFile single;
    const juce::MidiFile *source = s.kept.get();
    if (type != 1) {
        single.addTrack(*s.events);
        source = &single;
    }
    juce::MidiMessageSequence tempoMap;
    if (source)
        source->findAllTempoEvents(tempoMap);

    juce::MidiFile result;
    result.setTicksPerQuarterNote(kTicksPerQuarter);
    if (type != 1) {
        juce::MidiMessageSequence merged;
        for (int i = 0; i < source->getNumTracks(); ++i) {
            juce::MidiMessageSequence track = converted(*source->getTrack(i), tempoMap);
            const int last = track.getNumEvents() - 1;
            // An end-of-track mark is dropped before merging so that it cannot end up in the
            // middle of the track; the writer adds its own at the end.
            if (last >= 0 && track.getEventPointer(last)->message.isEndOfTrackMetaEvent())
                track.deleteEvent(last, false);
            merged.addSequence(track, 0);
        }
        merged.updateMatchedPairs();
        result.addTrack(merged);
    } else {
        std::vector<juce::MidiMessageSequence> tracks;
        type1_tracks(s, source, tempoMap, tracks);
        for (const auto &track : tracks)
            result.addTrack(track);
    }
    const bool written = result.writeTo(out, type == 1 ? 1 : 0);
    // Flushed before the status is asked, since up to 16384 bytes may still be in the buffer and a
    // full disk would show only then.
    out.flush();
    return written && out.getStatus().wasOk() ? 0 : -1;
}

// The tempo is stored even when the answer is -1, and is then 0. A null pointer just asks whether
// there is a tempo.
long jmidifile_getfirsttempoevent(t_jmidifile *x, double *tempo)
{
    if (tempo)
        *tempo = x->state->firstTempo;
    return x->state->firstTempo != 0 ? 0 : -1;
}

long jmidifile_getnumevents(t_jmidifile *x)
{
    return x->state->events ? x->state->events->getNumEvents() : 0;
}

// The bytes are not copied: they point into the event list and hold only until it is changed,
// cleared or replaced by another read. Times are given in milliseconds, so 1.5 seconds reads as
// 1500.
long jmidifile_geteventatindex(t_jmidifile *x, long index, t_jmidifile_event *event)
{
    const auto &events = x->state->events;
    if (!event || !events || index < 0 || index >= events->getNumEvents())
        return -1;
    const juce::MidiMessage &m = events->getEventPointer(static_cast<int>(index))->message;
    event->time_ms = m.getTimeStamp() * 1000.0;
    event->size = m.getRawDataSize();
    event->bytes = m.getRawData();
    return 0;
}

long jmidifile_delayevents(t_jmidifile *x, double ms)
{
    const auto &events = x->state->events;
    if (ms == 0 || !events)
        return -1;
    // A negative delay is allowed while the first event stays at or after zero: with a start of
    // 0.5 s, -400 ms gives 0.1 s, but -600 ms is refused and nothing moves. An empty list passes.
    if (events->getNumEvents() > 0 && events->getStartTime() + ms / 1000.0 < 0)
        return -1;
    events->addTimeToMessages(ms / 1000.0);
    return 0;
}

long jmidifile_scaleevents(t_jmidifile *x, double factor)
{
    const auto &events = x->state->events;
    if (!events)
        return -1;
    // Times are scaled from zero, not from the first event: factor 2 moves 1.5 s to 3 s. The list
    // is not sorted again, so a negative factor would break its time order.
    for (auto *holder : *events)
        holder->message.setTimeStamp(holder->message.getTimeStamp() * factor);
    return 0;
}

long jmidifile_clear(t_jmidifile *x)
{
    midifile_state &s = *x->state;
    // The list is emptied but not removed, so later calls find a list with no events instead of
    // failing for want of one.
    if (s.events)
        s.events->clear();
    s.recorded.clear();
    s.kept.reset();
    return 0;
}

long jmidifile_setinitialdelay(t_jmidifile *x, double ms)
{
    const auto &events = x->state->events;
    if (ms < 0 || !events)
        return -1;
    // Sets the start outright, unlike jmidifile_delayevents, so repeating the call changes nothing
    // more. With the first event at 2 s and 500 ms asked, the shift is 0.5 - 2 = -1.5 s for all
    // events.
    if (events->getNumEvents() > 0)
        events->addTimeToMessages(ms / 1000.0 - events->getStartTime());
    return 0;
}

long jmidifile_includemeta(t_jmidifile *x, long flag)
{
    // Takes effect at the next read; events already in the list are left as they are.
    x->state->includeMeta = flag != 0;
    return 0;
}

void jmidifile_register(void)
{
    if (s_class)
        return;
    t_class *c = class_new("jmidifile", fn_cast<method>(jmidifile_new), fn_cast<method>(jmidifile_free),
                           sizeof(t_jmidifile), nullptr, 0);
    class_addmethod(c, fn_cast<method>(jmidifile_read), "read", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jmidifile_write), "write", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jmidifile_getfirsttempoevent), "getfirsttempoevent", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jmidifile_getnumevents), "getnumevents", ATOM_PRIVATE, 0);
    // The message is called "getevent", shorter than the function's name; callers by name must use
    // the message.
    class_addmethod(c, fn_cast<method>(jmidifile_geteventatindex), "getevent", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jmidifile_delayevents), "delayevents", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jmidifile_scaleevents), "scaleevents", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jmidifile_clear), "clear", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jmidifile_setinitialdelay), "setinitialdelay", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jmidifile_addbyte), "addbyte", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jmidifile_includemeta), "includemeta", ATOM_PRIVATE, 0);
    class_register(gensym("nobox"), c);
    // Set last, so the guard above closes only once the class is complete.
    s_class = c;
}

}

namespace {

// The kernel's step runs the registration; installed before it starts.
const bool s_hook_installed = [] {
    // Runs while the program's static objects are set up and stores only the function pointer; no
    // class is made yet. The kernel's step and jmidifile_new may both call the function later, and
    // the guard in it lets the first one do the work.
    jmidifile_set_initclass_hook(jmidifile_register);
    return true;
}();

}
