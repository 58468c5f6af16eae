/*
 * Checks how incoming WebSocket frames turn into signals: binary frames carry OSC messages, text
 * frames carry JSON notifications. Osc builds binary frames, read and text call the two readers,
 * and the results are compared as typed signals. Some frames give no signal but set a time at
 * which a fetch becomes due; that time is passed in and out by reference, so tests can start with
 * one pending. Frames that do not apply are dropped quietly, whereas malformed binary ones also
 * write one error line.
 */
#include "frame_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>

using namespace protocol;
using namespace std::chrono_literals;

namespace {

// Has no trailing slash, so it also matches the start of paths such as "/pexo/inst/10".
const std::string prefix = "/pexo/inst/1";
// A fixed time instead of the real clock lets due times be compared exactly.
const Clock::time_point now = Clock::time_point() + 1000s;

// Builds one OSC message: `tags` without the comma; `args` fill the typed
// slots in order ('[', ']', 'T' and 'F' take none).
struct Osc {
    std::vector<std::uint8_t> bytes;
    // At least one zero is always added, then more up to a multiple of four: "abc" takes 4 bytes
    // and "abcd" 8. Padding counts from the start of the frame, which works because every earlier
    // part is a multiple of four as well.
    void pad_string(const std::string &s)
    {
        bytes.insert(bytes.end(), s.begin(), s.end());
        do
            bytes.push_back(0);
        while (bytes.size() % 4);
    }
    // Most significant byte first, as OSC requires: 3 becomes 00 00 00 03.
    void u32(std::uint32_t v)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(std::uint8_t(v >> shift));
    }
    void u64(std::uint64_t v)
    {
        u32(std::uint32_t(v >> 32));
        u32(std::uint32_t(v));
    }
    Osc(const std::string &address) { pad_string(address); }
    // Must come right after the address and before the arguments, as bytes are only appended.
    // Nothing ties the tags to the arguments that follow, so a test can make them disagree.
    Osc &tags(const std::string &t)
    {
        pad_string("," + t);
        return *this;
    }
    Osc &i(std::int32_t v) { return u32(std::uint32_t(v)), *this; }
    Osc &h(std::int64_t v) { return u64(std::uint64_t(v)), *this; }
    Osc &f(float v)
    {
        // Copies the bit pattern, so 1.0f goes out as 3f 80 00 00; a plain conversion would send
        // the integer 1.
        std::uint32_t b;
        std::memcpy(&b, &v, 4);
        return u32(b), *this;
    }
    Osc &d(double v)
    {
        std::uint64_t b;
        std::memcpy(&b, &v, 8);
        return u64(b), *this;
    }
    Osc &s(const std::string &v) { return pad_string(v), *this; }
};

struct Binary {
    std::vector<InputSignal> signals;
    // Starts empty for each read, so a set value can only come from that frame.
    std::optional<Clock::time_point> patchers_due;
    std::string errors;
};

Binary read(const std::vector<std::uint8_t> &bytes)
{
    Binary b;
    std::ostringstream err;
    b.signals = frame_read_binary(bytes.data(), bytes.size(), prefix, b.patchers_due, now, err);
    b.errors = err.str();
    return b;
}

TEST(FrameReadBinary, parameters_take_one_number_character_or_string)
{
    auto b = read(Osc("/pexo/inst/1/params/gain/normalized").tags("i").i(3).bytes);
    ASSERT_EQ(b.signals.size(), 1u);
    auto &u = std::get<ParamUpdate>(b.signals[0]);
    // Everything after "params/" is the name, slashes included, and the integer arrives as a
    // double.
    EXPECT_EQ(u.name, "gain/normalized");
    EXPECT_EQ(std::get<double>(u.value), 3.0);

    // Only the low byte of a character argument counts: 0x4141 gives 0x41, "A".
    b = read(Osc("/pexo/inst/1/params/m").tags("c").i(0x4141).bytes);
    EXPECT_EQ(std::get<std::string>(std::get<ParamUpdate>(b.signals.at(0)).value), "A");
    b = read(Osc("/pexo/inst/1/params/m").tags("s").s("saw").bytes);
    EXPECT_EQ(std::get<std::string>(std::get<ParamUpdate>(b.signals.at(0)).value), "saw");
    b = read(Osc("/pexo/inst/1/params/m").tags("h").h(-5).bytes);
    EXPECT_EQ(std::get<double>(std::get<ParamUpdate>(b.signals.at(0)).value), -5.0);

    // Two arguments, a boolean, and no tag string at all: each is well formed enough to pass
    // without an error line, but none gives a value.
    for (auto bytes : {Osc("/pexo/inst/1/params/m").tags("ii").i(1).i(2).bytes, Osc("/pexo/inst/1/params/m").tags("T").bytes,
                       Osc("/pexo/inst/1/params/m").bytes}) {
        b = read(bytes);
        EXPECT_TRUE(b.signals.empty());
        EXPECT_EQ(b.errors, "");
    }
}

TEST(FrameReadBinary, outports_midi_and_references)
{
    auto b = read(Osc("/pexo/inst/1/messages/out/a/b").tags("fd").f(0.5f).d(2.25).bytes);
    auto &m = std::get<InportMessage>(b.signals.at(0));
    // A nested port keeps its leading slash, while a single-part one such as "bang" below has
    // none.
    EXPECT_EQ(m.tag, "/a/b");
    EXPECT_EQ(m.values, (std::vector<double>{0.5, 2.25}));
    b = read(Osc("/pexo/inst/1/messages/out/bang").tags("").bytes);
    EXPECT_EQ(std::get<InportMessage>(b.signals.at(0)).tag, "bang");
    EXPECT_TRUE(std::get<InportMessage>(b.signals.at(0)).values.empty());
    // One string among the numbers drops the whole message, not just that argument.
    EXPECT_TRUE(read(Osc("/pexo/inst/1/messages/out/x").tags("is").i(1).s("no").bytes).signals.empty());

    // Array brackets only group: the three numbers come out as a flat list.
    b = read(Osc("/pexo/inst/1/midi/out").tags("[iii]").i(144).i(60).i(100).bytes);
    EXPECT_EQ(std::get<MIDIMessage>(b.signals.at(0)).bytes, (std::vector<std::int64_t>{144, 60, 100}));
    // Floats are cut toward zero, so -3.9 gives -3, and -1 is not forced into the range of a byte.
    b = read(Osc("/pexo/inst/1/midi/out").tags("if").i(-1).f(-3.9f).bytes);
    EXPECT_EQ(std::get<MIDIMessage>(b.signals.at(0)).bytes, (std::vector<std::int64_t>{-1, -3}));
    EXPECT_TRUE(read(Osc("/pexo/inst/1/midi/out").tags("iT").i(1).bytes).signals.empty());
    // The address must match in full; a longer one that begins the same way gives nothing.
    EXPECT_TRUE(read(Osc("/pexo/inst/1/midi/outx").tags("i").i(1).bytes).signals.empty());

    b = read(Osc("/pexo/inst/1/data_refs/wave").tags("s").s("a.wav").bytes);
    auto &r = std::get<DataRefMessage>(b.signals.at(0));
    EXPECT_EQ(r.name, "wave");
    EXPECT_EQ(r.value, "a.wav");
    EXPECT_TRUE(read(Osc("/pexo/inst/1/data_refs/wave").tags("i").i(1).bytes).signals.empty());
}

TEST(FrameReadBinary, presets_transport_and_sets)
{
    // Strings and characters both count as names. An integer in the next line's list drops the
    // list as a whole.
    auto b = read(Osc("/pexo/inst/1/presets/entries").tags("[sc]").s("one").i('x').bytes);
    EXPECT_EQ(std::get<PresetList>(b.signals.at(0)).names, (std::vector<std::string>{"one", "x"}));
    EXPECT_TRUE(read(Osc("/pexo/inst/1/presets/entries").tags("si").s("one").i(1).bytes).signals.empty());
    b = read(Osc("/pexo/inst/1/presets/initial").tags("s").s("one").bytes);
    EXPECT_EQ(std::get<PresetInitial>(b.signals.at(0)).name, "one");
    // The channel is kept as text, so a number is cut to a whole one and printed: 3.9 becomes "3".
    b = read(Osc("/pexo/inst/1/presets/midi_channel").tags("f").f(3.9f).bytes);
    EXPECT_EQ(std::get<PresetMIDIChannel>(b.signals.at(0)).channel, "3");
    b = read(Osc("/pexo/inst/1/presets/midi_channel").tags("s").s("omni").bytes);
    EXPECT_EQ(std::get<PresetMIDIChannel>(b.signals.at(0)).channel, "omni");
    // A hostile NaN converts without undefined behaviour.
    b = read(Osc("/pexo/inst/1/presets/midi_channel").tags("d").d(std::nan("")).bytes);
    EXPECT_EQ(std::get<PresetMIDIChannel>(b.signals.at(0)).channel, "0");

    // Transport and set addresses lie outside the instance prefix and are still read. The flags
    // take only the T and F tags; an integer 1 is not accepted as true.
    EXPECT_TRUE(std::get<TransportRolling>(read(Osc("/pexo/jack/transport/rolling").tags("T").bytes).signals.at(0)).rolling);
    EXPECT_FALSE(std::get<TransportSync>(read(Osc("/pexo/jack/transport/sync").tags("F").bytes).signals.at(0)).sync);
    EXPECT_TRUE(read(Osc("/pexo/jack/transport/sync").tags("i").i(1).bytes).signals.empty());
    EXPECT_EQ(std::get<TransportBPM>(read(Osc("/pexo/jack/transport/bpm").tags("i").i(120).bytes).signals.at(0)).bpm, 120.0);
    EXPECT_EQ(std::get<SetCurrentName>(
                  read(Osc("/pexo/inst/control/sets/current/name").tags("s").s("live").bytes).signals.at(0))
                  .name,
              "live");
    // Another instance's addresses are not ours.
    EXPECT_TRUE(read(Osc("/pexo/inst/2/params/gain").tags("i").i(1).bytes).signals.empty());
}

TEST(FrameReadBinary, a_created_patcher_makes_the_list_due)
{
    auto b = read(Osc("/pexo/patchers/synth/created_at").tags("s").s("today").bytes);
    EXPECT_TRUE(b.signals.empty());
    ASSERT_TRUE(b.patchers_due);
    // Creation is not itself a signal; it only sets the time for reading the list again, 10 ms on,
    // where text notifications use 20 ms.
    EXPECT_EQ(*b.patchers_due, now + 10ms);
    EXPECT_FALSE(read(Osc("/pexo/patchers/synth/other").tags("s").s("x").bytes).patchers_due);
}

TEST(FrameReadBinary, malformed_frames_are_reported_and_dropped)
{
    auto unterminated_tags = Osc("/pexo/jack/transport/bpm").bytes;
    // The tag string fills its four bytes exactly and has no closing zero, so a search for one
    // would run off the end.
    unterminated_tags.insert(unterminated_tags.end(), {',', 'i', 'i', 'i'});
    auto unterminated_address = std::vector<std::uint8_t>{'/', 'a', 'b', 'c'};
    // The "d" tag needs eight bytes and only four follow.
    auto short_argument = Osc("/pexo/jack/transport/bpm").tags("d").i(1).bytes;
    // The blob's stated length is near the top of the signed 32-bit range with no data behind it,
    // so rounding it up or adding it to a position must not overflow.
    auto huge_blob = Osc("/x").tags("b").i(0x7ffffff0).bytes;
    auto unknown = Osc("/x").tags("q").bytes;
    auto open_array = Osc("/pexo/inst/1/midi/out").tags("[i").i(1).bytes;
    auto stray_end = Osc("/pexo/inst/1/midi/out").tags("i]").i(1).bytes;
    auto no_comma = Osc("/x").s("ii").bytes;
    // Reads as a bundle with a time tag and an element size of 8, but no element follows.
    auto bundle = Osc("#bundle").h(1).i(8).bytes;
    std::vector<std::uint8_t> cases[] = {{1, 2, 3, 4, 5}, {}, unterminated_tags, unterminated_address, short_argument,
                                         huge_blob, unknown, open_array, stray_end, no_comma, bundle};
    for (const auto &bytes : cases) {
        auto b = read(bytes);
        EXPECT_TRUE(b.signals.empty());
        EXPECT_EQ(b.errors.rfind("error processing ws OSC ", 0), 0u) << b.errors;
        // The only newline is the last character, so each bad frame gives exactly one line. Empty
        // text would pass this check, as size() - 1 wraps to npos, but the check above rules that
        // out.
        EXPECT_EQ(b.errors.find('\n'), b.errors.size() - 1) << b.errors;
    }
    // Every prefix of a good frame is read without reading past its end.
    auto good = Osc("/pexo/inst/1/messages/out/a").tags("sdhb").s("xyz").d(1).h(2).i(3).s("abc").bytes;
    for (std::size_t n = 0; n < good.size(); ++n) {
        // The copy ends exactly at the cut, so a memory checker can catch a read beyond it.
        // Results are ignored; only the reading matters.
        std::vector<std::uint8_t> cut(good.begin(), good.begin() + n);
        read(cut);
    }
    // The next frame reads normally.
    EXPECT_EQ(read(Osc("/pexo/jack/transport/bpm").tags("d").d(90).bytes).signals.size(), 1u);
}

struct Text {
    std::vector<InputSignal> signals;
    FetchDue due;
};

// Takes the due times by value, so one pending set can serve many frames without being changed by
// them.
Text text(const std::string &frame, FetchDue due = {})
{
    Text t;
    t.due = due;
    t.signals = frame_read_text(frame, prefix, t.due, now);
    return t;
}

TEST(FrameReadText, namespace_notifications_make_fetches_due)
{
    auto t = text(R"({"COMMAND": "PATH_ADDED", "DATA": "/pexo/inst/1/params/x"})");
    EXPECT_EQ(t.due.instance, now + 20ms);
    EXPECT_TRUE(t.signals.empty());
    // Instance 10's paths begin with instance 1's prefix too.
    EXPECT_EQ(text(R"({"COMMAND": "PATH_ADDED", "DATA": "/pexo/inst/10"})").due.instance, now + 20ms);

    t = text(R"({"COMMAND": "PATH_REMOVED", "DATA": "/pexo/inst/1"})");
    EXPECT_EQ(t.due.instance, now + 20ms);
    ASSERT_EQ(t.signals.size(), 1u);
    auto &gone = std::get<InstanceInfo>(t.signals[0]);
    EXPECT_EQ(gone.name, "<none>");
    EXPECT_TRUE(gone.params.empty() && gone.inports.empty() && gone.outports.empty() && gone.data_refs.empty());
    EXPECT_TRUE(text(R"({"COMMAND": "PATH_ADDED", "DATA": "/pexo/inst/1"})").signals.empty());

    t = text(R"({"COMMAND": "PATH_REMOVED", "DATA": "/pexo/patchers/a"})");
    EXPECT_EQ(t.due.patchers, now + 20ms);
    EXPECT_FALSE(t.due.instance);

    t = text(R"({"COMMAND": "ATTRIBUTES_CHANGED", "DATA": {"FULL_PATH": "/pexo/inst/control/sets/load"}})");
    EXPECT_EQ(t.due.sets, now + 20ms);
}

TEST(FrameReadText, unhandled_frames_postpone_a_pending_instance_fetch)
{
    FetchDue pending;
    // Already 5 ms overdue, so a move to 20 ms ahead is plain to see.
    pending.instance = now - 5ms;
    // Most of these name nothing known, but the sets path is also here: it makes the sets fetch
    // due and still postpones the instance one.
    const char *unhandled[] = {
        R"({"COMMAND": "PATH_ADDED", "DATA": "/elsewhere"})",
        R"({"COMMAND": "PATH_ADDED", "DATA": 3})",
        R"({"COMMAND": "ATTRIBUTES_CHANGED", "DATA": {"FULL_PATH": "/pexo/inst/control/sets/load"}})",
        R"({"COMMAND": "OTHER", "DATA": {}})",
        R"({"COMMAND": "PATH_ADDED"})",
        "[]",
        "not json",
    };
    for (const char *frame : unhandled)
        EXPECT_EQ(text(frame, pending).due.instance, now + 20ms) << frame;
    // With nothing pending, an unhandled frame does not create a fetch.
    EXPECT_FALSE(text("not json").due.instance);

    // A frame that fails to read does nothing more.
    for (const char *frame : {R"({"COMMAND": 1, "DATA": "/pexo/inst/1"})",
                              R"({"COMMAND": "ATTRIBUTES_CHANGED", "DATA": {"FULL_PATH": 4}})"}) {
        auto t = text(frame, pending);
        // A wrong type for COMMAND or FULL_PATH stops the reading before any due time changes,
        // unlike the numeric DATA above, which only counts as unhandled.
        EXPECT_EQ(t.due.instance, pending.instance) << frame;
        EXPECT_FALSE(t.due.sets);
    }
}

} // namespace
