// The score follower "follow" on the manual clock, with the application's
// MIDI file class installed: scores recorded through "record" and "int" or
// read from a text file, the search with its skip limit, window, pending
// notes and octaves, stepping by hand, the note parser and the creation
// arguments with their errors.
#include "objects/control/score/follow.h"

#include "app/midifile/jmidifile.h"
#include "audio/midi/midiseq.h"
#include "objects/control/box_support.h"
#include "objects/midi/jmidifile_step.h"
#include "support/log_files.h"
#include "support/sched_driver.h"
#include "zov/path.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace zov_test;
using lines = std::vector<std::string>;

// Gives each test its own manual clock and a temporary folder that serves as the default path, so
// file names in arguments and in "read" need no folder.
class follow : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        jmidifile_set_initclass_hook(jmidifile_register);
        kernel_init();
        jmidifile_initclass();
        follow_initclass();
    }

    void SetUp() override
    {
        driver = std::make_unique<sched_driver>();
        box_object::take();
        short path = 0;
        char file[2048] = "";
        ASSERT_EQ(path_frompathname(folder.path().c_str(), &path, file), 0);
        path_setdefault(path, 0);
    }

    // The boxes are locals of the test bodies, so they are gone before the driver is. The driver
    // in turn goes before the folder, which is destroyed with the fixture.
    void TearDown() override { driver.reset(); }

    std::unique_ptr<box_object> make(const std::string &args = "")
    {
        auto x = std::make_unique<box_object>("follow", args.c_str());
        EXPECT_NE(x->get(), nullptr);
        return x;
    }

    // Pitches played at score times (ms from the start of recording).
    void record(box_object &x, const std::vector<std::pair<double, t_atom_long>> &notes)
    {
        // The clock never goes back within a test, so note times count from where it stands now.
        // The driver is given absolute times.
        const double start = clock;
        x.send(0, "record");
        for (const auto &[at, p] : notes) {
            clock = start + at;
            driver->advance(clock);
            x.send(0, "int", {L(p)});
        }
        x.send(0, "stop");
        // Leaves a second of idle time after the recording: notes up to 400 ms leave the clock at
        // 1400. A test that advances further has to start from clock, as the playback test does.
        clock += 1000;
        driver->advance(clock);
    }

    // Returns everything sent since the last take, so a test drops earlier output before it relies
    // on the result.
    lines play(box_object &x, t_atom_long p)
    {
        x.send(0, "int", {L(p)});
        return box_object::take();
    }

    std::unique_ptr<sched_driver> driver;
    temp_folder folder;
    double clock = 0;
};

const lines kNone;

// Builds the lines of the note-number outlet: notes({2, 3}) is "out0 int i2" and "out0 int i3".
lines notes(std::initializer_list<int> numbers)
{
    lines out;
    for (int n : numbers)
        out.push_back("out0 int i" + std::to_string(n));
    return out;
}

TEST_F(follow, reports_passed_notes_and_absorbs_a_late_missed_note)
{
    auto x = make();
    record(*x, {{0, 60}, {100, 62}, {200, 64}, {300, 62}, {400, 65}});
    x->send(0, "follow", {L(0)});
    EXPECT_EQ(box_object::take(), notes({0}));
    EXPECT_EQ(play(*x, 60), notes({1}));
    EXPECT_EQ(play(*x, 64), notes({2, 3})) << "D missed: both notes passed are reported";
    // The missed D lies at 100 ms and the matched E at 200, so the D is recent enough to stay
    // pending. Without that, this 62 would match the D at 300 ms and move the place one note too
    // far.
    EXPECT_EQ(play(*x, 62), kNone) << "D played late is absorbed, not taken for the D ahead";
    EXPECT_EQ(play(*x, 62), notes({4})) << "once absorbed, the D ahead matches";
    EXPECT_EQ(play(*x, 65), notes({5}));
    EXPECT_EQ(play(*x, 65), kNone) << "past the end";
}

TEST_F(follow, pending_notes_older_than_the_window_are_not_absorbed)
{
    auto x = make();
    record(*x, {{0, 60}, {100, 62}, {400, 64}, {500, 62}});
    x->send(0, "follow", {L(0)});
    box_object::take();
    play(*x, 60);
    // The E matched here lies at 400 ms and the skipped D at 100. That is too old to stay pending,
    // so the next 62 goes to the D at 500 ms.
    EXPECT_EQ(play(*x, 64), notes({2, 3}));
    EXPECT_EQ(play(*x, 62), notes({4})) << "the skipped D is 300 ms old: the D ahead matches";
}

TEST_F(follow, skip_limit_and_window_bound_the_search)
{
    // Each line is a time in ms and the bytes of a MIDI event, where 144 is a note-on on the first
    // channel, followed by pitch and velocity. The notes lie 100 ms apart, so note number 3 is the
    // 64 at 200 ms.
    std::ofstream(folder / "five.txt") << "0 144 60 90;\n100 144 62 90;\n200 144 64 90;\n300 144 65 90;\n"
                                          "400 144 67 90;\n";
    struct row {
        const char *args;
        t_atom_long played;
        lines expected;
    } rows[] = {
        {"", 64, notes({1, 2, 3})},           // two wrong notes: within the limit
        {"", 65, notes({1, 2, 3, 4})},        // third skip opens a window to 350 ms
        {"", 67, kNone},                      // 400 ms lies past it: nothing changes
        {"0 150", 62, notes({1, 2})},         // within 150 ms of the expected note
        {"0 150", 64, kNone},                 // 200 ms after it
        {"0 250", 64, notes({1, 2, 3})},      // a wider window reaches it
        {"-3 150", 64, kNone},                // a negative limit is 0
        {"", 72, kNone},                      // no octaves without -o
        {"-o five.txt", 72, notes({1})},      // an octave above the expected note
        {"-o five.txt", 52, notes({1, 2, 3})},// an octave below a later one
    };
    for (const row &r : rows) {
        // Arguments starting with -o already name the file. For the others the file name goes in
        // front, so "0 150" becomes "five.txt 0 150", a skip limit of 0 and a window of 150 ms.
        const std::string args = std::string(r.args).rfind("-o", 0) == 0 ? r.args : std::string("five.txt ") + r.args;
        SCOPED_TRACE(args + " playing " + std::to_string(r.played));
        auto x = make(args);
        x->send(0, "follow", {L(0)});
        EXPECT_EQ(box_object::take(), notes({0}));
        EXPECT_EQ(play(*x, r.played), r.expected);
        if (r.expected.empty()) {
            // The first note can match only if the place is still 0, so this detects a failed
            // search that moved it.
            EXPECT_EQ(play(*x, 60), notes({1})) << "a failed search leaves the place unchanged";
        }
    }
}

TEST_F(follow, score_notes_are_note_ons_with_a_velocity)
{
    // Only the first and last lines are score notes. The others are a note-off (128), a note-on
    // with velocity 0 and a controller (176), and none of them takes a number, so the 64 is note
    // 2.
    std::ofstream(folder / "offs.txt") << "0 144 60 90;\n50 128 60 0;\n60 144 62 0;\n70 176 7 100;\n"
                                          "100 144 64 90;\n";
    auto x = make("offs.txt");
    x->send(0, "follow", {L(0)});
    EXPECT_EQ(box_object::take(), notes({0}));
    EXPECT_EQ(play(*x, 62), kNone) << "a velocity-0 note-on is no score note";
    EXPECT_EQ(play(*x, 64), notes({1, 2}));
    EXPECT_EQ(play(*x, 64), kNone) << "past the last note";
}

TEST_F(follow, next_steps_by_hand_and_plays_the_note_through_the_parser)
{
    auto x = make();
    console_capture c;
    x->send(0, "next");
    EXPECT_EQ(c.texts(), lines{"next: need to turn on follow"});
    EXPECT_EQ(box_object::take(), notes({0})) << "the note number is still reported";
    c.clear();

    record(*x, {{0, 60}, {100, 62}});
    x->send(0, "follow", {L(0)});
    x->send(0, "next");
    x->send(0, "next");
    // Each "next" sends the pitch from outlet 1 before the new number from outlet 0. The leading 0
    // is the answer to "follow 0".
    EXPECT_EQ(box_object::take(), (lines{"out0 int i0", "out1 int i60", "out0 int i1", "out1 int i62", "out0 int i2"}));
    x->send(0, "next");
    EXPECT_EQ(c.texts(), lines{"end of score"});
    EXPECT_EQ(c.rows()[0].kind, 0) << "a plain message";
    EXPECT_EQ(box_object::take(), notes({2}));
    c.clear();

    // The score has two notes, so 3 lies past its end: the box reports the 2 it could reach, and
    // no note is left to match.
    x->send(0, "follow", {L(3)});
    EXPECT_EQ(c.texts(), (lines{"still end of score"}));
    EXPECT_EQ(box_object::take(), notes({2})) << "the number reached";
    EXPECT_EQ(play(*x, 62), kNone);
}

TEST_F(follow, a_score_read_while_following_is_reported_as_broken)
{
    std::ofstream(folder / "notes.txt") << "0 144 60 90;\n100 144 62 90;\n";
    // The first two entries are controllers, so a place kept from notes.txt now points at an entry
    // that is no note.
    std::ofstream(folder / "other.txt") << "0 176 7 100;\n50 176 7 90;\n100 144 64 90;\n";
    auto x = make("notes.txt");
    x->send(0, "follow", {L(1)});
    x->send(0, "read", {S("other.txt")});
    driver->advance(10);
    box_object::take();
    console_capture c;
    // Following stood at 1, after the first entry. The search passes the second controller as
    // number 2 and matches the 64 as number 3.
    EXPECT_EQ(play(*x, 64), notes({2, 3})) << "the controller passed counts as a note";
    EXPECT_EQ(c.texts(), lines{"follow_check"});
    EXPECT_EQ(c.rows()[0].kind, 1);

    x->send(0, "read", {S("notes.txt")});
    driver->advance(20);
    x->send(0, "follow", {L(0)});
    x->send(0, "read", {S("other.txt")});
    driver->advance(30);
    box_object::take();
    c.clear();
    x->send(0, "next");
    EXPECT_EQ(c.texts(), (lines{"follow_next"}));
    // The place moves from 0 to 1 over the first controller, so only the number outlet sends.
    EXPECT_EQ(box_object::take(), notes({1})) << "a controller's bytes give no pitch";
}

TEST_F(follow, stopping_ends_following)
{
    auto x = make();
    record(*x, {{0, 60}, {100, 62}});
    x->send(0, "follow", {L(0)});
    box_object::take();
    x->send(0, "stop");
    EXPECT_EQ(play(*x, 60), kNone);
    x->send(0, "follow", {L(1)});
    EXPECT_EQ(box_object::take(), notes({1}));
    // Like "record", "append" turns incoming notes into score entries, so the 62 is stored
    // although it is the next expected note.
    x->send(0, "append");
    EXPECT_EQ(play(*x, 62), kNone) << "appending records instead";
}

TEST_F(follow, playback_and_bytes_pass_the_parser_to_the_pitch_outlet)
{
    auto x = make();
    record(*x, {{0, 60}, {100, 62}});
    x->send(0, "bang");
    driver->advance(clock + 200);
    EXPECT_EQ(box_object::take(), (lines{"out1 int i60", "out1 int i62"}));

    // Running status and a velocity of 0 both give the pitch.
    for (t_atom_long b : {0x90, 64, 0, 65, 100, 0x80, 66, 0, 67, 0x91, 68})
        x->send(0, "in1", {L(b)});
    // Supplies the velocity for the 68 begun above. The bytes 65 and 100 reuse the status 0x90,
    // and 66 under 0x80 is a note-off and sends nothing. The 67 never gets its second byte,
    // because 0x91 starts a new message.
    x->send(0, "in1", {L(1)});
    EXPECT_EQ(box_object::take(), (lines{"out1 int i64", "out1 int i65", "out1 int i68"}));
    EXPECT_EQ(x->inlets(), 1) << "the parser's inlet is hidden";
    EXPECT_EQ(x->outlets(), 2);
}

TEST_F(follow, creation_errors_and_assistance)
{
    // The messages count -o as the first argument even where it is left out: in "missing.txt 1.5
    // 9" the 1.5 stands second but is reported as the third. A -o without a file name is accepted
    // silently.
    struct row {
        const char *args;
        lines posted;
    } rows[] = {
        {"missing.txt", {"couldn't read missing.txt"}},
        {"5", {"bad filename"}},
        {"-o 5 2 x", {"bad filename", "fourth arg needs an integer"}},
        {"missing.txt 1.5 9", {"couldn't read missing.txt", "third arg needs an integer"}},
        {"-o", {}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.args);
        console_capture c;
        // Bad arguments do not prevent creation: make expects a box, and the posted rows must name
        // it as their object.
        auto x = make(r.args);
        EXPECT_EQ(c.texts(), r.posted);
        for (const console_row &row : c.rows()) {
            EXPECT_EQ(row.kind, 1);
            EXPECT_EQ(row.object, x->get());
        }
    }
    auto x = make();
    char text[512] = "";
    object_method(x->get(), gensym("assist"), nullptr, reinterpret_cast<void *>(1), reinterpret_cast<void *>(0), text);
    EXPECT_STREQ(text, " MIDI Pitch Input, Many Other Messages");
    object_method(x->get(), gensym("assist"), nullptr, reinterpret_cast<void *>(2), reinterpret_cast<void *>(0), text);
    EXPECT_STREQ(text, " Number of Note In Score");
    object_method(x->get(), gensym("assist"), nullptr, reinterpret_cast<void *>(2), reinterpret_cast<void *>(1), text);
    EXPECT_STREQ(text, " MIDI Pitch Output");
}

}
