/*
 * Drives a jmidifile object through its C functions: MIDI bytes go in one at a time, finished
 * messages are looked up in its event list, and whole files are read and written. The fixture
 * gives each test a new object, and its helpers feed one byte or fetch one event's bytes or time.
 * The file tests make their input and read the output back with the toolkit's MIDI classes. Times
 * in the event list are in milliseconds, those in the written files in ticks of 960 to the quarter
 * note.
 */
#include "app/midifile/jmidifile.h"
#include "app/midifile/midifile_state.h"

#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"

#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class JMidiFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The kernel has to be up before the first symbol or object is made.
        zov_test::kernel_init();
        x = static_cast<t_jmidifile *>(object_new(gensym("nobox"), gensym("jmidifile")));
        // A fatal failure here makes the test framework skip the test body, so the tests use x
        // unchecked.
        ASSERT_NE(x, nullptr);
    }
    void TearDown() override { object_free(x); }

    long feed(double ms, unsigned char byte)
    {
        const t_jmidifile_byte b{ms, byte};
        return jmidifile_addbyte(x, &b);
    }
    std::vector<unsigned char> event_bytes(long index)
    {
        t_jmidifile_event e{};
        // A refused index gives an empty vector, which no row's expected bytes match.
        if (jmidifile_geteventatindex(x, index, &e) != 0)
            return {};
        // The bytes are copied out, so the result stays valid when the list changes or the object
        // is freed.
        return {e.bytes, e.bytes + e.size};
    }
    double event_ms(long index)
    {
        t_jmidifile_event e{};
        jmidifile_geteventatindex(x, index, &e);
        return e.time_ms;
    }
    std::string file(const char *name) { return folder / name; }

    t_jmidifile *x = nullptr;
    zov_test::temp_folder folder;
};

using bytes = std::vector<unsigned char>;

TEST_F(JMidiFile, assembles_messages_from_bytes)
{
    struct row {
        const char *what;
        bytes stream;
        std::vector<long> results;
        std::vector<std::string> posts;
        bytes last; // the last event's bytes
    };
    // An unfinished message answers 0, a finished one the number of bytes fed for it. Under
    // running status that is less than the event's size: 0x3E, 0x50 answers 2, yet the stored
    // event is 0x90, 0x3E, 0x50 with the status filled in. After a misplaced byte the next
    // complete message must still come out whole.
    const row rows[] = {
        {"note-on", {0x90, 0x3C, 0x64}, {0, 0, 3}, {}, {0x90, 0x3C, 0x64}},
        {"program change", {0xC0, 0x05}, {0, 2}, {}, {0xC0, 0x05}},
        {"system exclusive", {0xF0, 0x7E, 0x01, 0xF7}, {0, 0, 0, 4}, {}, {0xF0, 0x7E, 0x01, 0xF7}},
        {"real time", {0xF8}, {1}, {}, {0xF8}},
        {"running status", {0x90, 0x3C, 0x64, 0x3E, 0x50}, {0, 0, 3, 0, 2}, {}, {0x90, 0x3E, 0x50}},
        {"status before a message is complete",
         {0x90, 0x80, 0x3C, 0x40},
         {0, 0, 0, 3},
         {"jmidifile_addbytes: status byte should be first"},
         {0x80, 0x3C, 0x40}},
        {"data bytes before a note-on",
         {0x3C, 0x64, 0x01, 0x90, 0x3C, 0x64},
         {0, 0, 0, 0, 0, 3},
         {"unknown status byte 0\n", "unknown status byte 0\n", "unknown status byte 0\n"},
         {0x90, 0x3C, 0x64}},
        {"status inside system exclusive",
         {0xF0, 0x01, 0x90, 0x3C, 0x64},
         {0, 0, 0, 0, 3},
         {"jmidifile_addbytes: status byte should be first"},
         {0x90, 0x3C, 0x64}},
        {"end without start", {0xF7, 0xB0, 0x07, 0x7F}, {0, 0, 0, 3}, {"jmidifile_addbytes: end sysex without start"},
         {0xB0, 0x07, 0x7F}},
    };
    for (const row &r : rows) {
        // Each stream from a fresh object: no status left from the last.
        object_free(x);
        // Assigned to x again, so that feed() uses the new object and TearDown frees the last one.
        x = static_cast<t_jmidifile *>(object_new(gensym("nobox"), gensym("jmidifile")));
        // Made anew for each row, so the posts compared are this stream's alone.
        zov_test::console_capture console;
        std::vector<long> results;
        for (unsigned char b : r.stream)
            results.push_back(feed(10, b));
        EXPECT_EQ(results, r.results) << r.what;
        EXPECT_EQ(console.texts(), r.posts) << r.what;
        // All bytes of a row carry the same time, and the last index is looked up because a stream
        // can make several events.
        EXPECT_EQ(event_bytes(jmidifile_getnumevents(x) - 1), r.last) << r.what;
    }
}

TEST_F(JMidiFile, a_long_system_exclusive_grows_the_buffer)
{
    feed(0, 0xF0);
    // The mask keeps the values below 0x80; a status byte in between would break off the message.
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(feed(1, static_cast<unsigned char>(i & 0x7F)), 0);
    // 302 is the start byte, 300 data bytes and the end byte.
    EXPECT_EQ(feed(2, 0xF7), 302);
    EXPECT_EQ(event_bytes(0).size(), 302u);
    // The event takes the time of the byte that completed it, not the 0 of its first byte.
    EXPECT_EQ(event_ms(0), 2);
}

TEST_F(JMidiFile, moves_and_scales_event_times)
{
    EXPECT_EQ(jmidifile_delayevents(x, 10), -1); // no event list yet
    EXPECT_EQ(jmidifile_setinitialdelay(x, 10), -1);
    // Makes two complete note-ons, event 0 at 100 ms and event 1 at 300 ms.
    for (double ms : {100.0, 300.0})
        for (unsigned char b : {0x90, 0x3C, 0x64})
            feed(ms, b);
    EXPECT_EQ(jmidifile_delayevents(x, 0), -1);
    // Moving by -200 would put the first event at -100 ms, so it is refused and the times stay as
    // they were.
    EXPECT_EQ(jmidifile_delayevents(x, -200), -1);
    EXPECT_DOUBLE_EQ(event_ms(0), 100);
    EXPECT_EQ(jmidifile_delayevents(x, 50), 0);
    EXPECT_DOUBLE_EQ(event_ms(1), 350);
    EXPECT_EQ(jmidifile_setinitialdelay(x, -1), -1);
    // Sets where the first event lies and moves the rest along: 150 and 350 ms become 0 and 200.
    EXPECT_EQ(jmidifile_setinitialdelay(x, 0), 0);
    EXPECT_DOUBLE_EQ(event_ms(0), 0);
    EXPECT_DOUBLE_EQ(event_ms(1), 200);
    EXPECT_EQ(jmidifile_scaleevents(x, 1.5), 0);
    EXPECT_DOUBLE_EQ(event_ms(1), 300);

    t_jmidifile_event e{};
    // With two events the valid indices are 0 and 1.
    EXPECT_EQ(jmidifile_geteventatindex(x, 2, &e), -1);
    EXPECT_EQ(jmidifile_geteventatindex(x, -1, &e), -1);
    EXPECT_EQ(jmidifile_geteventatindex(x, 0, nullptr), -1);
    jmidifile_clear(x);
    EXPECT_EQ(jmidifile_getnumevents(x), 0);
}

TEST(MidiFileTicks, convert_each_interval_at_the_tempo_before_its_end)
{
    struct row {
        double tempoAt; // < 0: no tempo event
        std::vector<double> ticks;
    };
    // With no tempo event a quarter note lasts half a second, so 0.5 s is 960 ticks and 1 s is
    // 1920. The second row changes to one second per quarter at 0.75 s, inside the second
    // interval. That interval is not split there: all of its 0.5 s counts at the new tempo, 480
    // ticks, which gives 960 + 480 = 1440.
    for (const row &r : {row{-1, {960, 1920}}, row{0.75, {960, 1440}}}) {
        juce::MidiMessageSequence events, tempos;
        events.addEvent(juce::MidiMessage::noteOn(1, 60, 0.5f), 0.5);
        events.addEvent(juce::MidiMessage::noteOff(1, 60), 1.0);
        if (r.tempoAt >= 0)
            tempos.addEvent(juce::MidiMessage::tempoMetaEvent(1000000), r.tempoAt);
        midifile_seconds_to_ticks(events, tempos);
        EXPECT_DOUBLE_EQ(events.getEventTime(0), r.ticks[0]);
        EXPECT_DOUBLE_EQ(events.getEventTime(1), r.ticks[1]);
    }
}

// A file written by the toolkit: tracks of (channel, note, beat) and an
// optional tempo in microseconds per quarter note.
void write_file(const std::string &path, int type, const std::vector<std::vector<std::pair<int, int>>> &tracks,
                int tempo = 0)
{
    juce::MidiFile midi;
    // Half the resolution that jmidifile writes, so file ticks cannot pass through unconverted
    // unnoticed.
    midi.setTicksPerQuarterNote(480);
    bool first = true;
    for (const auto &notes : tracks) {
        juce::MidiMessageSequence track;
        // The tempo goes into the first track only; 0 leaves it out.
        if (first && tempo)
            track.addEvent(juce::MidiMessage::tempoMetaEvent(tempo), 0);
        first = false;
        // Each pair is a channel and a beat. Beat 1 gives a note-on at tick 480 and its note-off
        // half a beat later, at 720.
        for (auto [channel, beat] : notes) {
            track.addEvent(juce::MidiMessage::noteOn(channel, 60, 0.5f), beat * 480.0);
            track.addEvent(juce::MidiMessage::noteOff(channel, 60), beat * 480.0 + 240);
        }
        track.updateMatchedPairs();
        midi.addTrack(track);
    }
    // The toolkit's output stream appends to an existing file, so an old one has to go first.
    juce::File(path).deleteFile();
    juce::FileOutputStream out{juce::File(path)};
    // A failure here leaves only this helper; the calling test goes on.
    ASSERT_TRUE(midi.writeTo(out, type));
}

juce::MidiFile read_back(const std::string &path)
{
    juce::MidiFile midi;
    juce::FileInputStream in{juce::File(path)};
    // A fatal assertion would not compile in a function that returns a value.
    EXPECT_TRUE(midi.readFrom(in));
    return midi;
}

int channel_events(const juce::MidiMessageSequence &track)
{
    int n = 0;
    // Meta events such as tempo and end of track have channel 0 and are not counted.
    for (const auto *e : track)
        n += e->message.getChannel() != 0;
    return n;
}

TEST_F(JMidiFile, reads_tracks_into_one_list_and_keeps_files_of_several)
{
    const std::string three = file("three.mid"), one = file("one.mid"), out = file("out.mid");
    write_file(three, 1, {{{1, 0}}, {{2, 1}}, {{3, 2}}}, 500000);
    ASSERT_EQ(jmidifile_read(x, three.c_str(), 0), 0);
    // Three note pairs, no tempo or end-of-track events.
    EXPECT_EQ(jmidifile_getnumevents(x), 6);
    EXPECT_DOUBLE_EQ(event_ms(2), 500); // beat 1 at 120 beats per minute
    // Starts at 1 to show that the failing call sets it to 0.
    double tempo = 1;
    EXPECT_EQ(jmidifile_getfirsttempoevent(x, &tempo), -1);
    EXPECT_EQ(tempo, 0);

    // Kept: a type-1 write has its three tracks, and a recorded channel 5
    // note gets a track of its own.
    for (unsigned char b : {0x94, 0x40, 0x40})
        feed(250, b);
    ASSERT_EQ(jmidifile_write(x, out.c_str(), 0, 1), 0);
    juce::MidiFile written = read_back(out);
    EXPECT_EQ(written.getTimeFormat(), 960);
    ASSERT_EQ(written.getNumTracks(), 4);
    EXPECT_EQ(written.getTrack(3)->getEventPointer(0)->message.getChannel(), 5);
    // 250 ms is half a quarter note at 120 beats per minute, thus 480 of 960 ticks.
    EXPECT_DOUBLE_EQ(written.getTrack(3)->getEventTime(0), 480);

    // A type-0 file is not kept: only the recorded events make tracks.
    write_file(one, 0, {{{1, 0}, {1, 1}}});
    ASSERT_EQ(jmidifile_read(x, one.c_str(), 0), 0);
    ASSERT_EQ(jmidifile_write(x, out.c_str(), 0, 1), 0);
    written = read_back(out);
    ASSERT_EQ(written.getNumTracks(), 1);
    // The one event is the note recorded before this read: reading replaces the event list but
    // keeps what was recorded.
    EXPECT_EQ(channel_events(*written.getTrack(0)), 1);

    // Type 0: the event list as one track, in ticks of 960.
    ASSERT_EQ(jmidifile_write(x, out.c_str(), 0, 0), 0);
    written = read_back(out);
    ASSERT_EQ(written.getNumTracks(), 1);
    EXPECT_EQ(channel_events(*written.getTrack(0)), 4);
    EXPECT_DOUBLE_EQ(written.getTrack(0)->getEventTime(2), 960);
}

TEST_F(JMidiFile, answers_the_first_tempo_of_the_file_last_read_with_meta_events)
{
    const std::string with = file("tempo.mid"), without = file("plain.mid");
    write_file(with, 1, {{{1, 0}}, {{2, 1}}}, 500000);
    write_file(without, 0, {{{1, 0}}});
    jmidifile_includemeta(x, 7);
    ASSERT_EQ(jmidifile_read(x, with.c_str(), 0), 0);
    double tempo = 0;
    EXPECT_EQ(jmidifile_getfirsttempoevent(x, &tempo), 0);
    // 60,000,000 microseconds a minute divided by 500,000 per quarter note is 120.
    EXPECT_DOUBLE_EQ(tempo, 120);
    ASSERT_EQ(jmidifile_read(x, without.c_str(), 0), 0);
    EXPECT_EQ(jmidifile_getfirsttempoevent(x, &tempo), -1);

    // Without meta events, a read forgets the previous file's tempo.
    ASSERT_EQ(jmidifile_read(x, with.c_str(), 0), 0);
    jmidifile_includemeta(x, 0);
    ASSERT_EQ(jmidifile_read(x, with.c_str(), 0), 0);
    EXPECT_EQ(jmidifile_getfirsttempoevent(x, &tempo), -1);
}

TEST_F(JMidiFile, refuses_files_it_cannot_read_or_make)
{
    const std::string text = file("text.mid");
    // The file exists, so the read has to fail on its content and not on opening it.
    juce::File(text).replaceWithText("not a MIDI file");
    EXPECT_EQ(jmidifile_read(x, nullptr, 0), -1);
    EXPECT_EQ(jmidifile_read(x, file("missing.mid").c_str(), 0), -1);
    EXPECT_EQ(jmidifile_read(x, text.c_str(), 0), -1);
    EXPECT_EQ(jmidifile_read(x, "sub/relative.mid", 0), -1);
    EXPECT_EQ(jmidifile_write(x, file("none.mid").c_str(), 0, 0), -1); // no event list
    // Gives the object an event list, so the writes below can fail only for their paths.
    for (unsigned char b : {0x90, 0x3C, 0x64})
        feed(0, b);
    EXPECT_EQ(jmidifile_write(x, nullptr, 0, 0), -1);
    EXPECT_EQ(jmidifile_write(x, file("no/such/folder.mid").c_str(), 0, 0), -1);
}

TEST_F(JMidiFile, registers_once_and_answers_its_messages_by_name)
{
    // The fixture has already made an object of this class, so registering again must leave it
    // usable.
    jmidifile_register();
    // A message's result comes back as a pointer, and the count is cast out of it.
    EXPECT_EQ(reinterpret_cast<t_atom_long>(object_method(x, gensym("getnumevents"))), 0);
    for (unsigned char b : {0xC0, 0x05}) {
        const t_jmidifile_byte one{0, b};
        object_method(x, gensym("addbyte"), &one);
    }
    EXPECT_EQ(reinterpret_cast<t_atom_long>(object_method(x, gensym("getnumevents"))), 1);
}

}
