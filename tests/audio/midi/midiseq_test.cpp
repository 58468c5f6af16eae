// The sequencer "seq" on the manual clock, with the application's MIDI file
// class installed: recording and playback at a rate, a tempo or by ticks,
// system exclusive left open, meta events of standard MIDI files written
// byte by byte here, tempo rules, the text format, listing and the file
// dialogs of a table of the test's own.
#include "app/midifile/jmidifile.h"
#include "audio/midi/midiseq.h"

#include "core/object/interfaces/dialog_interface.h"
#include "core/path/files/fileformat.h"
#include "objects/control/box_support.h"
#include "objects/midi/jmidifile_step.h"
#include "support/chosen_dialogs.h"
#include "support/log_files.h"
#include "support/sched_driver.h"
#include "zov/attr.h"
#include "zov/fileformat.h"
#include "zov/path.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace zov_test;
using lines = std::vector<std::string>;
using bytes = std::vector<unsigned char>;

// A standard MIDI file of one track at 480 ticks per quarter.
bytes midi_file(const bytes &track)
{
    // The header chunk gives its length as 6, then format 0, one track and the division 0x01E0,
    // which is 480.
    bytes out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k'};
    // The track length follows as four bytes, highest first. kTrack has 36 bytes, so the length
    // reads 0 0 0 36 and the whole file comes to 18 + 4 + 36 = 58 bytes.
    const size_t n = track.size();
    out.push_back(static_cast<unsigned char>(n >> 24));
    out.push_back(static_cast<unsigned char>(n >> 16));
    out.push_back(static_cast<unsigned char>(n >> 8));
    out.push_back(static_cast<unsigned char>(n));
    out.insert(out.end(), track.begin(), track.end());
    return out;
}

// Tempo 500,000 microseconds per quarter, a text, a note of one quarter, a
// system-exclusive message.
const bytes kTrack = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,                      // tempo
                      0x00, 0xFF, 0x01, 0x05, 'h', 'e', 'l', 'l', 'o',             // text
                      0x00, 0x90, 0x3C, 0x64,                                       // note on
                      0x83, 0x60, 0x80, 0x3C, 0x00,                                 // 480 ticks: note off
                      0x00, 0xF0, 0x04, 0x7E, 0x01, 0x02, 0xF7,                     // sysex
                      0x00, 0xFF, 0x2F, 0x00};

// Binary mode keeps bytes such as 0x0A as they are. The stream closes on return, so the file is
// complete before a sequencer is asked to read it.
void write_file(const std::string &path, const bytes &b)
{
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char *>(b.data()), static_cast<std::streamsize>(b.size()));
}

// A file that can't be opened reads as an empty string, so a write that never happened shows up as
// a mismatch in the caller's comparison.
std::string read_text(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

class midiseq : public ::testing::Test {
protected:
    // The hook is set before jmidifile_initclass, so the class set-up goes through the
    // application's registration. The ".mid" format needs gensym and the file format table, hence
    // its place after kernel_init.
    static void SetUpTestSuite()
    {
        jmidifile_set_initclass_hook(jmidifile_register);
        kernel_init();
        jmidifile_initclass();
        midiseq_initclass();
        // As the application's start-up files register it.
        fileformat_add(gensym(".mid"), gensym("Midi"), 0, gensym("MIDI file"), gensym("midifile"));
    }

    // Each test gets its own clock, so the times written in a test count from 0. The outlet log is
    // shared by all boxes, and taking it here drops what an earlier test left behind.
    void SetUp() override
    {
        driver = std::make_unique<sched_driver>();
        set_dialog_interface(&dialogs);
        box_object::take();
    }

    // The dialogs belong to the fixture object, which is destroyed after each test, so the global
    // pointer to them must be withdrawn first.
    void TearDown() override
    {
        set_dialog_interface(nullptr);
        driver.reset();
    }

    // The arguments are those typed into the box. A file path among them makes the sequencer read
    // that file as it is created.
    std::unique_ptr<box_object> seq(const std::string &args = "")
    {
        auto x = std::make_unique<box_object>("seq", args.c_str());
        EXPECT_NE(x->get(), nullptr);
        return x;
    }

    // What the outlets sent by offset ms, then nothing more.
    lines play_until(double offset)
    {
        // The offset is a point on the test's clock, not a duration, so successive calls must not
        // go backwards. Passing the current time again collects what was sent at this moment.
        driver->advance(offset);
        return box_object::take();
    }

    // Reading the rows does not empty the capture. A test that asks twice gets the earlier rows
    // again unless it calls clear() in between.
    static lines posts(const console_capture &c)
    {
        lines out;
        for (const console_row &r : c.rows())
            out.push_back(r.text);
        return out;
    }

    // Each byte goes in as an int of its own, at its own clock time, and the sequencer puts the
    // messages together. Times must not decrease. The final "stop" also closes a system exclusive
    // message still open.
    void record(box_object &x, const std::vector<std::pair<double, t_atom_long>> &stream)
    {
        x.send(0, "record");
        for (const auto &[at, b] : stream) {
            driver->advance(at);
            x.send(0, "int", {L(b)});
        }
        x.send(0, "stop");
    }

    std::unique_ptr<sched_driver> driver;
    chosen_dialogs dialogs;
    temp_folder folder;
};

TEST_F(midiseq, records_and_plays_at_the_recorded_rate_and_slower)
{
    auto x = seq();
    // A note-on at 0 and its note-off at 500, with the single status byte 0xFE at 200 between
    // them. The listing must show two events and no gap or extra entry for that byte.
    record(*x, {{0, 0x90}, {0, 60}, {0, 100}, {200, 0xFE}, {500, 0x80}, {500, 60}, {500, 0}});
    {
        console_capture c;
        x->send(0, "print");
        EXPECT_EQ(posts(c), (lines{"midiseq:", "(0) 144 60 100", "(500) 128 60 0"})) << "0xFE never recorded";
    }
    // Playback starts at clock time 1000, so the note-off recorded at 500 is due at 1500. Looking
    // at 1499 first proves that it does not come early.
    driver->advance(1000);
    x->send(0, "bang");
    EXPECT_EQ(play_until(1000), (lines{"out0 int i144", "out0 int i60", "out0 int i100"}));
    EXPECT_EQ(play_until(1499), lines{});
    EXPECT_EQ(play_until(1500), (lines{"out0 int i128", "out0 int i60", "out0 int i0", "out1 bang"}));

    // The argument is a rate in which 1024 is the recorded speed. At 512 the gap becomes 500 *
    // 1024 / 512 = 1000 ms, so a start at 1500 puts the last event at 2500, as three bytes and the
    // closing bang.
    x->send(0, "start", {L(512)});
    EXPECT_EQ(play_until(1500).size(), 3u);
    EXPECT_EQ(play_until(2499), lines{});
    EXPECT_EQ(play_until(2500).size(), 4u) << "half rate: 1,000 ms apart";

    x->send(0, "start", {L(2048)});
    // The note-on is sent at the start itself. Taking it here leaves the log empty for the next
    // check, and 500 * 1024 / 2048 = 250 ms then leads to 2750.
    play_until(2500);
    EXPECT_EQ(play_until(2749), lines{});
    EXPECT_EQ(play_until(2750).size(), 4u) << "double rate: 250 ms apart";
}

TEST_F(midiseq, append_and_open_system_exclusive)
{
    auto x = seq();
    console_capture c;
    // The controller message is complete, but the system exclusive message has no 0xF7 when "stop"
    // arrives. The sequencer posts a notice and closes the message itself, which is why the
    // listing below ends it with 247.
    record(*x, {{0, 0xB0}, {0, 7}, {0, 1}, {10, 0xF0}, {10, 1}, {10, 2}});
    EXPECT_EQ(posts(c), lines{"incomplete sysex"});
    c.clear();
    // Appending starts at 100 and the program change comes at 130, which is 30 ms later. The last
    // event already there is at 10, so the new one is stored at 40.
    driver->advance(100);
    x->send(0, "append");
    driver->advance(130);
    x->send(0, "int", {L(0xC0)});
    x->send(0, "int", {L(5)});
    x->send(0, "stop");
    x->send(0, "print");
    EXPECT_EQ(posts(c), (lines{"midiseq:", "(0) 176 7 1", "(10) -> sysex start", " -> 240 1 2 247 ", "(40) 192 5"}))
        << "append offsets by the last event's time";
}

TEST_F(midiseq, print_lists_sixteen_events)
{
    auto x = seq();
    {
        console_capture c;
        x->send(0, "print");
        EXPECT_EQ(posts(c), lines{"no sequence"});
    }
    std::vector<std::pair<double, t_atom_long>> stream;
    for (int i = 0; i < 20; ++i) {
        stream.push_back({i * 10.0, 0xC0});
        stream.push_back({i * 10.0, i});
    }
    // An open system exclusive message after the twenty program changes lies beyond the sixteen
    // listed events, so it must not show. The notice about it is posted before the second capture
    // exists.
    stream.push_back({300, 0xF0});
    for (int i = 0; i < 20; ++i)
        stream.push_back({300, i});
    record(*x, stream);
    console_capture c;
    x->send(0, "print");
    const lines got = posts(c);
    // The 18 rows are the heading, sixteen events and the closing dots. Events are 10 ms apart, so
    // the sixteenth is at 150.
    ASSERT_EQ(got.size(), 18u);
    EXPECT_EQ(got[1], "(0) 192 0");
    EXPECT_EQ(got[16], "(150) 192 15");
    EXPECT_EQ(got[17], "...");
}

TEST_F(midiseq, sysex_listing_forms)
{
    auto x = seq();
    // With the status byte and twenty data bytes the message is too long for one row. The listing
    // shows 240 and the first fifteen data bytes, then dots and the final 247.
    std::vector<std::pair<double, t_atom_long>> stream = {{0, 0xF0}};
    for (int i = 0; i < 20; ++i)
        stream.push_back({0, i});
    stream.push_back({0, 0xF7});
    record(*x, stream);
    console_capture c;
    x->send(0, "print");
    EXPECT_EQ(posts(c), (lines{"midiseq:", "(0) -> sysex start",
                               " -> 240 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 ... 247"}));
}

TEST_F(midiseq, ticks_drive_playback)
{
    auto x = seq();
    record(*x, {{0, 0x90}, {0, 60}, {0, 1}, {499, 0x90}, {499, 61}, {499, 1}});
    // A rate of -1 makes the sequence wait for "tick" messages instead of following the clock.
    x->send(0, "start", {L(-1)});
    // The first tick only sets the time; then each counted tick advances
    // the sequence by 20.83333333 ms, whatever its interval.
    double at = 1000;
    auto tick = [&](double step) {
        at += step;
        driver->advance(at);
        x->send(0, "tick");
    };
    tick(0);
    EXPECT_EQ(box_object::take(), lines{}) << "a first tick only sets the time";
    // This is the first counted tick. It covers the sequence from 0 to 20.83 ms and so releases
    // the event at 0, but not the one at 499.
    tick(21);
    EXPECT_EQ(box_object::take().size(), 3u);
    // These make 23 counted ticks, and 23 * 20.8333 is about 479.2 ms, still short of 499. The
    // steps vary between 20 and 21 ms to show that the count matters and not their exact length.
    for (int i = 0; i < 22; ++i)
        tick(i % 3 == 2 ? 20 : 21);
    // A whole second passes without a tick, which shows that clock time alone does not carry the
    // sequence forward.
    driver->advance(at + 1000);
    EXPECT_EQ(box_object::take(), lines{}) << "23 ticks reach 479 ms";
    // The 24th counted tick brings the sequence to 500 ms, past the last event at 499.
    tick(21);
    driver->advance(at);
    EXPECT_EQ(box_object::take(), (lines{"out0 int i144", "out0 int i61", "out0 int i1", "out1 bang"}));
}

TEST_F(midiseq, tick_interval_sets_the_speed_of_events_within_a_tick)
{
    auto x = seq();
    // Two events 10 ms apart, both within the first counted tick.
    record(*x, {{0, 0xC0}, {0, 1}, {10, 0xC0}, {10, 2}});
    x->send(0, "start", {L(-1)});
    driver->advance(1000);
    x->send(0, "tick");
    driver->advance(6000);
    x->send(0, "tick"); // 5 s apart: 1249.9999997999998 ms, 60 times slower
    // The interval taken is limited to about 1250 ms, which is 60 times the 20.83 ms a tick stands
    // for. The 10 ms between the two events therefore stretch to 600 ms, and the second is due at
    // 6600.
    EXPECT_EQ(box_object::take(), (lines{"out0 int i192", "out0 int i1"}));
    EXPECT_EQ(play_until(6000 + 599), lines{});
    EXPECT_EQ(play_until(6000 + 600), (lines{"out0 int i192", "out0 int i2", "out1 bang"}));
}

TEST_F(midiseq, reads_a_midi_file_with_its_meta_events_and_tempo)
{
    write_file(folder / "song.mid", midi_file(kTrack));
    console_capture made;
    auto x = seq(folder / "song.mid");
    EXPECT_EQ(posts(made), lines{});
    // 60,000,000 microseconds in a minute divided by the 500,000 of the tempo event give 120.
    EXPECT_DOUBLE_EQ(object_attr_getfloat(x->get(), gensym("sequencetempo")), 120);
    {
        // The note-off has the delta 0x83 0x60, that is 3 * 128 + 96 = 480 ticks. This is one
        // quarter, or 500 ms at tempo 120. A system exclusive event takes two rows, one for the
        // time and one for the bytes.
        console_capture c;
        x->send(0, "print");
        EXPECT_EQ(posts(c), (lines{"midiseq:", "(0) -> meta event", "(0) -> meta event", "(0) 144 60 100",
                                   "(500) 128 60 0", "(500) -> sysex start", " -> 240 126 1 2 247 ",
                                   "(500) -> meta event"}));
    }
    // The clock still stands at 0, so the events at time 0 come out at once. Meta events leave by
    // the third outlet, ahead of the note's bytes, in file order.
    x->send(0, "bang");
    EXPECT_EQ(play_until(0), (lines{"out2 meta s:tempo d120", "out2 meta s:text s:hello", "out0 int i144",
                                    "out0 int i60", "out0 int i100"}));
    EXPECT_EQ(play_until(500), (lines{"out0 int i128", "out0 int i60", "out0 int i0", "out0 int i240",
                                      "out0 int i126", "out0 int i1", "out0 int i2", "out0 int i247",
                                      "out1 bang"}))
        << "the end of track has 3 bytes and sends nothing";

    // Tempo 60 over a sequence at 120 with the override on: half speed.
    object_attr_setlong(x->get(), gensym("overridetempo"), 1);
    // Half the sequence's tempo doubles its 500 ms gap to 1000 ms. Playback starts at clock time
    // 500, so the second group of nine lines is due at 1500.
    object_attr_setfloat(x->get(), gensym("tempo"), 60);
    x->send(0, "bang");
    EXPECT_EQ(play_until(500).size(), 5u);
    EXPECT_EQ(play_until(1499), lines{});
    EXPECT_EQ(play_until(1500).size(), 9u);
}

TEST_F(midiseq, the_file_tempo_replaces_the_playback_tempo_unless_overridden)
{
    write_file(folder / "song.mid", midi_file(kTrack));
    auto x = seq(folder / "song.mid");
    notification_counter n(x->get());
    object_attr_setfloat(x->get(), gensym("tempo"), 60);
    // Setting the attribute gives a notice of its own. It is taken away here, so the count of 1
    // further down belongs to the tempo event of the file alone.
    n.take("attr_modified");
    x->send(0, "bang");
    EXPECT_EQ(play_until(0).size(), 5u);
    EXPECT_EQ(n.take("attr_modified"), 1) << "the tempo event told the observers";
    EXPECT_DOUBLE_EQ(object_attr_getfloat(x->get(), gensym("tempo")), 120);
    EXPECT_EQ(play_until(500).size(), 9u) << "played at the file's tempo";

    // Without a value: 120 again, observers told once more on a change
    // than the attribute's own notice.
    object_attr_setfloat(x->get(), gensym("tempo"), 90);
    // The notice for 90 is dropped first. The first "tempo" message then changes 90 to 120, while
    // the second finds 120 already set, so the counts of the two differ by exactly the one notice
    // of the change.
    n.take("attr_modified");
    object_method_typed(x->get(), gensym("tempo"), 0, nullptr, nullptr);
    EXPECT_DOUBLE_EQ(object_attr_getfloat(x->get(), gensym("tempo")), 120);
    const long changed = n.take("attr_modified");
    object_method_typed(x->get(), gensym("tempo"), 0, nullptr, nullptr);
    EXPECT_EQ(changed - n.take("attr_modified"), 1);
    object_attr_setfloat(x->get(), gensym("tempo"), 0.5);
    EXPECT_DOUBLE_EQ(object_attr_getfloat(x->get(), gensym("tempo")), 120) << "below 1 is ignored";
}

TEST_F(midiseq, reading_a_file_while_playing_ends_playback_of_the_old_sequence)
{
    write_file(folder / "song.mid", midi_file(kTrack));
    auto x = seq(folder / "song.mid");
    // This start leaves the second group of events waiting for 500 ms when the file is read again.
    x->send(0, "bang");
    EXPECT_EQ(play_until(0).size(), 5u);
    x->send(0, "read", {S((folder / "song.mid").c_str())});
    EXPECT_EQ(play_until(1), lines{});
    // Running to 1000 goes well past the 500 ms at which the old sequence would have continued, so
    // a step left scheduled would show here.
    EXPECT_EQ(play_until(1000), lines{}) << "no step on the sequence read over";
    x->send(0, "bang");
    EXPECT_EQ(play_until(1000).size(), 5u);
    EXPECT_EQ(play_until(1500).size(), 9u);
}

TEST_F(midiseq, meta_events_are_cut_to_their_bytes)
{
    bytes track = {0x00, 0xFF, 0x51, 0x03, 0x00, 0x00, 0x00}; // 0 microseconds per quarter
    track.insert(track.end(), {0x00, 0x90, 0x3C, 0x64});
    // The length 0x88 0x00 is 8 * 128 + 0 = 1024: 1022 letters and one character of two bytes,
    // 0xC3 0xA9. The text is cut so that this character goes as a whole and not by half.
    track.insert(track.end(), {0x00, 0xFF, 0x05, 0x88, 0x00}); // a lyric of 1,024 bytes
    track.insert(track.end(), 1022, 'a');
    track.insert(track.end(), {0xC3, 0xA9});
    track.insert(track.end(), {0x83, 0x60, 0x80, 0x3C, 0x00});
    // The last event says 100 bytes; the track holds 3.
    track.insert(track.end(), {0x00, 0xFF, 0x7F, 0x64, 1, 2, 3});
    write_file(folder / "odd.mid", midi_file(track));
    auto x = seq(folder / "odd.mid");
    x->send(0, "bang");
    const lines got = play_until(1000);
    ASSERT_GE(got.size(), 8u);
    EXPECT_EQ(got[0], "out2 meta s:tempo d120") << "a tempo of 0 microseconds changes nothing";
    EXPECT_EQ(got[4], "out2 meta s:lyric s:" + std::string(1022, 'a')) << "cut before a whole character";
    EXPECT_EQ(got[8], "out2 meta s:sequencerspecific i1 i2 i3");
    EXPECT_DOUBLE_EQ(object_attr_getfloat(x->get(), gensym("tempo")), 120);
}

TEST_F(midiseq, writes_and_reads_the_text_format)
{
    auto x = seq();
    // The second event has a fraction of a millisecond on purpose: the text file holds whole
    // numbers, and 250.7 is written as 250.
    record(*x, {{0, 0x90}, {0, 60}, {0, 100}, {250.7, 0x80}, {250.7, 60}, {250.7, 0}});
    short path = 0;
    char file[2048] = "";
    // The dialogs answer with a path number and a name, so the temporary folder is turned into
    // such a number first. A result of 0 means success.
    ASSERT_EQ(path_frompathname(folder.path().c_str(), &path, file), 0);
    dialogs.name = "events.txt";
    dialogs.path = path;
    {
        console_capture c;
        x->send(0, "write");
        // The message only asks for the write. The dialog and the file follow once the clock
        // moves, so the checks have to come after this step.
        driver->advance(300);
        EXPECT_EQ(dialogs.proposed, "Untitled.mid");
        EXPECT_EQ(posts(c), lines{"writing: events.txt"});
    }
    EXPECT_EQ(read_text(folder / "events.txt"), "0 144 60 100;\n250 128 60 0;\n");

    // The unnamed stream closes at the end of the statement, so the file is complete before it is
    // read. The line "end 1 2" has no time, and the valid line after it must not be reached.
    std::ofstream(folder / "typed.txt") << "5 192 3;\n20 176 7 9;\nend 1 2;\n40 192 4;\n";
    dialogs.name = "typed.txt";
    fileformat_cstrtofiletype("TEXT", &dialogs.type);
    x->send(0, "read");
    driver->advance(310);
    console_capture c;
    x->send(0, "print");
    EXPECT_EQ(posts(c), (lines{"midiseq:", "(5) 192 3", "(20) 176 7 9"})) << "reading ends at a line without a time";

    // The second line lacks its closing semicolon, and that is what makes the reader report a cut
    // file.
    std::ofstream(folder / "cut.txt") << "5 192 3;\n20 176 7\n";
    dialogs.name = "cut.txt";
    c.clear();
    x->send(0, "read");
    driver->advance(320);
    EXPECT_EQ(posts(c), (lines{"reading cut.txt", "bad MIDI file (truncated)"}));
}

TEST_F(midiseq, writes_a_midi_file_with_mid_appended)
{
    auto x = seq();
    record(*x, {{0, 0x90}, {0, 60}, {0, 100}, {500, 0x80}, {500, 60}, {500, 0}});
    // The name has no extension. The file is looked for below as "take.mid", so the sequencer must
    // have added one.
    const std::string base = folder / "take";
    x->send(0, "write", {S(base.c_str())});
    driver->advance(600);
    const std::string written = read_text(base + ".mid");
    ASSERT_GE(written.size(), 4u);
    EXPECT_EQ(written.substr(0, 4), "MThd");

    // A second sequencer reads the file, so the listing comes from the bytes on disk. It has one
    // event more than was recorded, the end of track at 500.
    auto y = seq();
    y->send(0, "read", {S((base + ".mid").c_str())});
    driver->advance(610);
    console_capture c;
    y->send(0, "print");
    EXPECT_EQ(posts(c), (lines{"midiseq:", "(0) 144 60 100", "(500) 128 60 0", "(500) -> meta event"}))
        << "the file written ends its track";
}

TEST_F(midiseq, refusals_and_event_times)
{
    auto x = seq();
    {
        console_capture c;
        // Both delay messages need at least one event and post "empty" without one. The read
        // answers only after the clock moves, which puts its message last.
        x->send(0, "delay", {L(10)});
        x->send(0, "addeventdelay", {F(5)});
        x->send(0, "read", {S("no-such-file.mid")});
        driver->advance(10);
        EXPECT_EQ(posts(c), (lines{"empty", "empty", "could not locate no-such-file.mid"}));
    }
    record(*x, {{20, 0xC0}, {20, 1}, {120, 0xC0}, {120, 2}});
    console_capture c;
    // The events are 100 ms apart and the first comes less than 50 ms in, so moving it by -50
    // would put it before 0. The request is refused and the times stay as they were.
    x->send(0, "addeventdelay", {F(-50)});
    x->send(0, "delay", {L(-1)});
    EXPECT_EQ(posts(c), (lines{"first event delayed before time 0", "cannot set delay before time 0"}));
    c.clear();
    x->send(0, "addeventdelay", {F(0)});
    // Here "delay" sets the time of the first event to 30 and moves the second along to 130.
    // "hook" then multiplies both by 2, giving 60 and 260.
    x->send(0, "delay", {L(30)});
    x->send(0, "hook", {F(2)});
    x->send(0, "print");
    EXPECT_EQ(posts(c), (lines{"midiseq:", "(60) 192 1", "(260) 192 2"}));
}

}

namespace {

// A stand-in for the text editor window: keeps what was inserted.
std::string g_inserted;
struct fake_jed {
    t_object ob;
};

void *fake_jed_new(t_symbol *, long, t_atom *)
{
    // The class is looked up once, at the first object made. That works because the test registers
    // it before "dump" can ask for an editor.
    static t_class *c = class_findbyname(gensym("nobox"), gensym("jed"));
    return object_alloc(c);
}

void fake_jed_inserttext(fake_jed *, const char *text, t_symbol *encoding)
{
    // The encoding is put in front of the text so that one comparison covers both. Each insertion
    // replaces the one before.
    g_inserted = std::string(encoding ? encoding->s_name : "") + ":" + text;
}

TEST_F(midiseq, dump_writes_the_file_bytes_eight_to_a_line_into_an_editor)
{
    // This program has no editor window class: the stand-in takes its name.
    if (!class_findbyname(gensym("nobox"), gensym("jed"))) {
        t_class *c = class_new("jed", as_method(fake_jed_new), nullptr, sizeof(fake_jed), nullptr, ATOM_VARARGS, 0);
        class_addmethod(c, as_method(fake_jed_inserttext), "inserttext", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), c);
    }
    const bytes file = midi_file(kTrack);
    write_file(folder / "song.mid", file);
    std::string expected = "utf-8:";
    // Each byte is a decimal number with a space after it, and every eighth is followed by a line
    // end. The first line is "77 84 104 100 0 0 0 6 ", and the 58 bytes end in a line of two.
    for (size_t i = 0; i < file.size(); ++i)
        expected += std::to_string(file[i]) + (i % 8 == 7 ? " \n" : " ");
    short path = 0;
    char name[2048] = "";
    ASSERT_EQ(path_frompathname(folder.path().c_str(), &path, name), 0);
    dialogs.name = "song.mid";
    dialogs.path = path;
    auto x = seq();
    g_inserted.clear();
    x->send(0, "dump");
    EXPECT_EQ(g_inserted, expected);

    // Emptying the text first makes the check after a cancelled dialog meaningful: it stays empty
    // only if nothing was inserted.
    g_inserted.clear();
    dialogs.cancel = true;
    x->send(0, "dump");
    EXPECT_EQ(g_inserted, "");
    dialogs.cancel = false;
    dialogs.name = "gone.mid";
    console_capture c;
    x->send(0, "dump");
    EXPECT_EQ(posts(c), lines{"gone.mid: can't open"});
}

}
