/*
 * Turns WebSocket frames into lists of InputSignal for the instance whose address is `prefix`.
 * Text frames go through handle_text, which mainly moves the due times in FetchDue; binary frames
 * are decoded by osc_decode and passed to handle_osc, which matches the address and checks
 * argument types before it builds a signal. Due times belong to the caller and are overwritten
 * with `now` plus a short delay, so a run of changes leaves one due time instead of many.
 * Exceptions from parsing or decoding stop at the two public functions, which then return an empty
 * list.
 */
#include "frame_reader.h"

#include "json_read.h"
#include "osc_decode.h"

#include <algorithm>
#include <exception>

namespace protocol {

namespace {

using std::chrono::milliseconds;

bool begins_with(const std::string &s, const std::string &start)
{
    return s.size() >= start.size() && s.compare(0, start.size(), start) == 0;
}

bool ends_with(const std::string &s, const std::string &end)
{
    // The length test must come first: for an `s` shorter than `end` the subtraction would wrap
    // around and compare would throw std::out_of_range.
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// True when the frame was one of the notifications the link handles.
bool handle_text(const std::string &text, const std::string &prefix, FetchDue &due, Clock::time_point now,
                 std::vector<InputSignal> &out)
{
    json doc = json_parse(text);
    // Text that is not JSON parses to a discarded value, which is not an object, so it leaves here
    // too.
    if (!json_has(doc, "COMMAND") || !json_has(doc, "DATA"))
        return false;
    // This reference points into `doc`, as do `data` and `path` below, so `doc` must outlive them.
    // A COMMAND that is not a string throws before `due` or `out` is touched.
    const std::string &command = json_string(doc["COMMAND"]);
    const json &data = doc["DATA"];
    if ((command == "PATH_ADDED" || command == "PATH_REMOVED") && data.is_string()) {
        const std::string &path = data.get_ref<const std::string &>();
        if (begins_with(path, prefix)) {
            // Each notification restarts the delay: arrivals at 0, 5 and 10 ms leave the fetch due
            // at 30 ms.
            due.instance = now + milliseconds(20);
            // Removal of the instance node itself is announced at once, without waiting for the
            // fetch. Only the name is filled in, so the lists of ports, parameters and data refs
            // are empty.
            if (command == "PATH_REMOVED" && path == prefix) {
                InstanceInfo gone;
                gone.name = "<none>";
                out.emplace_back(std::move(gone));
            }
            return true;
        }
        if (begins_with(path, "/pexo/patchers")) {
            due.patchers = now + milliseconds(20);
            return true;
        }
        return false;
    }
    if (command == "ATTRIBUTES_CHANGED" && json_has(data, "FULL_PATH") &&
        json_string(data["FULL_PATH"]) == "/pexo/inst/control/sets/load")
        due.sets = now + milliseconds(20);
    // Also reached after a change to the list of sets, so that frame pushes back a pending
    // instance fetch as well.
    return false;
}

bool all_numeric(const std::vector<OscArgument> &args, bool skip_markers)
{
    // An empty argument list passes, since all_of is true for an empty range.
    return std::all_of(args.begin(), args.end(), [&](const OscArgument &a) {
        return osc_is_numeric(a) || (skip_markers && (a.type == '[' || a.type == ']'));
    });
}

std::string char_text(const OscArgument &a)
{
    // osc_decode keeps the low byte of a 'c' argument, so the value is 0 to 255. Zero gives a
    // string holding one null character, not an empty string.
    return std::string(1, static_cast<char>(a.integer));
}

// The first entry whose address matches decides, even when it then refuses
// the arguments.
void handle_osc(const OscMessage &m, const std::string &prefix, std::optional<Clock::time_point> &patchers_due,
                Clock::time_point now, std::vector<InputSignal> &out)
{
    const std::string &a = m.address;
    const auto &args = m.arguments;
    const std::size_t n = args.size();
    // With prefix "/pexo/inst/0", the address "/pexo/inst/0/params/synth/gain" leaves
    // "synth/gain". Use it only after begins_with has matched the same start.
    auto rest_after = [&](const std::string &start) { return a.substr(start.size()); };

    const std::string params = prefix + "/params/";
    const std::string outports = prefix + "/messages/out/";
    const std::string refs = prefix + "/data_refs/";
    if (begins_with(a, params)) {
        if (n != 1)
            return;
        // Numbers of any kind become a double, while characters and strings stay text, matching
        // the two alternatives of ParamUpdate's value. Other types produce no signal.
        if (osc_is_numeric(args[0]))
            out.emplace_back(ParamUpdate(rest_after(params), osc_as_double(args[0])));
        else if (args[0].type == 'c')
            out.emplace_back(ParamUpdate(rest_after(params), char_text(args[0])));
        else if (args[0].type == 's')
            out.emplace_back(ParamUpdate(rest_after(params), args[0].text));
    } else if (begins_with(a, outports)) {
        // One argument that is not numeric drops the message; no arguments at all still give a
        // signal with empty values.
        if (!all_numeric(args, false))
            return;
        InportMessage msg;
        msg.tag = rest_after(outports);
        // Nested tags get the leading slash that message_tags also gives them: "synth/gate"
        // becomes "/synth/gate", while "gate" stays as it is.
        if (msg.tag.find('/') != std::string::npos)
            msg.tag = "/" + msg.tag;
        for (const auto &arg : args)
            msg.values.push_back(osc_as_double(arg));
        out.emplace_back(std::move(msg));
    } else if (a == prefix + "/midi/out") {
        if (!all_numeric(args, true))
            return;
        MIDIMessage midi;
        // Array markers pass the check above but carry no data, so [ 144 60 100 ] gives three
        // bytes. Values are stored as 64-bit integers and are not limited to 0 to 255 here.
        for (const auto &arg : args)
            if (osc_is_numeric(arg))
                midi.bytes.push_back(osc_as_int64(arg));
        out.emplace_back(std::move(midi));
    } else if (begins_with(a, refs)) {
        if (n == 1 && args[0].type == 's')
            out.emplace_back(DataRefMessage{rest_after(refs), args[0].text});
    } else if (a == prefix + "/presets/entries") {
        PresetList list;
        // The list is emitted only after the loop, so an argument of another type discards the
        // names already gathered. An empty message gives an empty list.
        for (const auto &arg : args) {
            if (arg.type == 's')
                list.names.push_back(arg.text);
            else if (arg.type == 'c')
                list.names.push_back(char_text(arg));
            else if (arg.type != '[' && arg.type != ']')
                return;
        }
        out.emplace_back(std::move(list));
    } else if (a == prefix + "/presets/initial") {
        if (n == 1 && args[0].type == 's')
            out.emplace_back(PresetInitial{args[0].text});
        else if (n == 1 && args[0].type == 'c')
            out.emplace_back(PresetInitial{char_text(args[0])});
    } else if (a == prefix + "/presets/midi_channel") {
        // The channel is carried as text, so a numeric argument is converted: integer 5 becomes
        // "5".
        if (n == 1 && args[0].type == 's')
            out.emplace_back(PresetMIDIChannel{args[0].text});
        else if (n == 1 && osc_is_numeric(args[0]))
            out.emplace_back(PresetMIDIChannel{std::to_string(osc_as_int64(args[0]))});
    } else if (a == "/pexo/jack/transport/rolling") {
        // The tag itself holds the boolean; there is no payload to read.
        if (n == 1 && (args[0].type == 'T' || args[0].type == 'F'))
            out.emplace_back(TransportRolling{args[0].type == 'T'});
    } else if (a == "/pexo/jack/transport/sync") {
        if (n == 1 && (args[0].type == 'T' || args[0].type == 'F'))
            out.emplace_back(TransportSync{args[0].type == 'T'});
    } else if (a == "/pexo/jack/transport/bpm") {
        if (n == 1 && osc_is_numeric(args[0]))
            out.emplace_back(TransportBPM{osc_as_double(args[0])});
    } else if (a == "/pexo/inst/control/sets/current/name") {
        if (n == 1 && args[0].type == 's')
            out.emplace_back(SetCurrentName{args[0].text});
    } else if (begins_with(a, "/pexo/patchers/") && a.size() >= 11 && ends_with(a, "created_at")) {
        // Replaces whatever time was pending, including the 20 ms delay set by a text
        // notification: one received at 1000 ms is due at 1020, and this message at 1005 moves
        // that to 1015.
        patchers_due = now + milliseconds(10);
    }
}

} // namespace

std::vector<InputSignal> frame_read_text(const std::string &text, const std::string &prefix, FetchDue &due,
                                         Clock::time_point now)
{
    // A frame that handle_text does not claim can only move an instance fetch that is already
    // pending; it does not start one.
    std::vector<InputSignal> out;
    try {
        if (handle_text(text, prefix, due, now, out))
            return out;
    } catch (const std::exception &) {
        // A notification of the wrong shape is dropped whole.
        return out;
    }
    // A burst of other notifications keeps postponing a pending instance fetch.
    if (due.instance)
        due.instance = now + milliseconds(20);
    return out;
}

std::vector<InputSignal> frame_read_binary(const std::uint8_t *data, std::size_t size, const std::string &prefix,
                                           std::optional<Clock::time_point> &patchers_due, Clock::time_point now,
                                           std::ostream &err)
{
    std::vector<InputSignal> out;
    try {
        handle_osc(osc_decode(data, size), prefix, patchers_due, now, out);
    } catch (const std::exception &e) {
        err << "error processing ws OSC " << e.what() << "\n";
        // A failed frame must yield no signals, whatever was gathered before the exception.
        out.clear();
    }
    return out;
}

} // namespace protocol
