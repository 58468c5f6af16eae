/*
 * Converts the JSON bodies for an instance, the patchers and the sets into InputSignal lists. The
 * instance reader fills one InstanceReading: walk_params collects parameters recursively,
 * message_tags names the ports, and read_instance_contents takes the data refs, presets and name.
 * Its signals are built only once everything has been read, so an exception gives none, whereas
 * the sets reader adds each signal as soon as it is complete. Missing sections usually read as
 * null through json_at and end up as empty lists.
 */
#include "namespace_reader.h"

#include "json_read.h"

#include <exception>
#include <stdexcept>

namespace protocol {

namespace {

// Holds everything read from one instance document until it is known to be usable. Fields the
// document does not supply go out with their defaults.
struct InstanceReading {
    ParamTable params;
    InstanceInfo info;
    DataRefMap refs;
    PresetList presets;
    PresetInitial initial;
    PresetMIDIChannel channel{"none"};
};

// Parameters are nodes with "VALUE" and a non-empty "RANGE" anywhere below;
// their children may be parameters too, named by their own paths.
void walk_params(const json &n, std::size_t prefix_length, InstanceReading &r)
{
    // Ends the recursion at scalars and arrays. A document without parameters arrives here as null
    // and adds nothing.
    if (!n.is_object())
        return;
    if (n.contains("VALUE") && n.contains("RANGE")) {
        const json &range = n["RANGE"];
        if (range.is_array() && !range.empty()) {
            const std::string &path = json_string(json_at(n, "FULL_PATH"));
            // Checked before substr, so that the error names the offending path.
            if (path.size() < prefix_length)
                throw std::runtime_error("parameter path shorter than its prefix: " + path);
            // For prefix "/pexo/inst/0" the length is 12 + 8 = 20, which leaves "synth/gain" from
            // "/pexo/inst/0/params/synth/gain".
            std::string name = path.substr(prefix_length);
            const json &first = range[0];
            ParamRecord record;
            // The first range entry decides the kind: a "VALS" list makes an enumeration with text
            // values, otherwise the parameter must be numeric. A value of the wrong type throws
            // and fails the whole instance.
            if (json_has(first, "VALS")) {
                ParamEnum e;
                for (const json &v : first["VALS"])
                    e.enum_values.push_back(json_string(v));
                e.value = json_string(json_at(n, "VALUE"));
                // The shown value and the device's value start out equal.
                e.remote = e.value;
                record = std::move(e);
            } else {
                ParamNum p;
                p.value = json_number(json_at(n, "VALUE"));
                p.remote = p.value;
                p.lower = json_number(json_at(first, "MIN"));
                p.upper = json_number(json_at(first, "ZEZ"));
                record = p;
            }
            // The name is copied into the table before it is moved into the list, so these two
            // lines must keep their order. For a repeated name emplace keeps the first record, but
            // the list gains the name again.
            r.params.emplace(name, std::move(record));
            r.info.params.push_back(std::move(name));
        }
    }
    // Visits every member, not just "CONTENTS", and also runs for nodes that were recorded above,
    // so parameters nested under a parameter are found.
    for (const auto &member : n.items())
        walk_params(member.value(), prefix_length, r);
}

// A port's tag follows the first child at each level down to "meta".
std::vector<std::string> message_tags(const json &c)
{
    std::vector<std::string> tags;
    if (!c.is_object())
        return tags;
    for (const auto &member : c.items()) {
        std::string tag = member.key();
        const json *node = &member.value();
        // A child without "CONTENTS" keeps its bare key. With it, "synth" holding "gate", which
        // holds "meta", starts as "/synth", grows to "/synth/gate" and stops at "meta".
        if (json_has(*node, "CONTENTS")) {
            tag = "/" + member.key();
            while (json_has(*node, "CONTENTS")) {
                const json &contents = (*node)["CONTENTS"];
                // This exception leaves message_tags and fails the whole instance reading.
                if (contents.is_null())
                    throw std::runtime_error("null CONTENTS in message " + member.key());
                if (contents.is_object()) {
                    // begin() of an empty object must not be dereferenced, so the tag ends here.
                    if (contents.empty())
                        break;
                    auto first = contents.begin();
                    if (first.key() == "meta")
                        break;
                    tag += "/" + first.key();
                    node = &first.value();
                } else if (contents.is_array()) {
                    if (contents.empty())
                        break;
                    // Array elements have no key, so the index of the first one stands in the tag.
                    tag += "/0";
                    node = &contents[0];
                } else {
                    tag += "/";
                    break;
                }
            }
        }
        tags.push_back(std::move(tag));
    }
    return tags;
}

void read_instance_contents(const json &root, std::size_t prefix_length, InstanceReading &r, std::ostream &err)
{
    // Each json_at passes null along, so an absent "params" or "CONTENTS" is harmless, but a
    // scalar or array in place of an object throws.
    walk_params(json_at(json_at(root, "params"), "CONTENTS"), prefix_length, r);

    const json &ports = json_at(json_at(root, "messages"), "CONTENTS");
    r.info.inports = message_tags(json_at(json_at(ports, "in"), "CONTENTS"));
    r.info.outports = message_tags(json_at(json_at(ports, "out"), "CONTENTS"));

    const json &refs = json_at(json_at(root, "data_refs"), "CONTENTS");
    if (refs.is_object()) {
        for (const auto &member : refs.items()) {
            const json &v = json_at(member.value(), "VALUE");
            r.info.data_refs.push_back(member.key());
            // A value that is not a string is stored as an empty string, so every name added to
            // the list also has an entry in the map.
            r.refs.refs.emplace(member.key(), v.is_string() ? v.get<std::string>() : std::string());
        }
    }

    const json &presets = json_at(json_at(root, "presets"), "CONTENTS");
    const json &entries = json_at(json_at(presets, "entries"), "VALUE");
    if (entries.is_array()) {
        for (const json &e : entries) {
            // A bad entry is reported and skipped, and the other names are kept.
            if (e.is_string())
                r.presets.names.push_back(e.get<std::string>());
            else
                err << "unexpected type in preset entries\n";
        }
    }
    // A missing value counts as an unexpected type: it is reported and the default stays, without
    // failing the reading. The channel below is treated the same way and falls back to "none".
    const json &initial = json_at(json_at(presets, "initial"), "VALUE");
    if (initial.is_string())
        r.initial.name = initial.get<std::string>();
    else
        err << "unexpected type in initial preset\n";
    const json &channel = json_at(json_at(presets, "midi_channel"), "VALUE");
    if (channel.is_string())
        r.channel.channel = channel.get<std::string>();
    else
        err << "unexpected type in preset midi_channel setting\n";

    // The name may be absent, but a "name" node without a string "VALUE" throws.
    if (json_has(root, "name"))
        r.info.name = json_string(json_at(root["name"], "VALUE"));
}

} // namespace

std::optional<std::vector<InputSignal>> namespace_read_instance(const std::string &body, const std::string &prefix,
                                                                std::ostream &err)
{
    InstanceReading r;
    try {
        json doc = json_parse(body);
        // A body that is not JSON, or has no "CONTENTS", is not treated as a failure: the six
        // signals still go out, with empty lists and names and channel "none".
        if (json_has(doc, "CONTENTS"))
            read_instance_contents(doc["CONTENTS"], prefix.size() + std::string("/params/").size(), r, err);
    } catch (const std::exception &e) {
        err << "error processing instance json " << e.what() << "\n";
        return std::nullopt;
    }
    std::vector<InputSignal> signals;
    signals.reserve(6);
    // The order of the signals is part of the contract in the header.
    signals.emplace_back(std::move(r.params));
    signals.emplace_back(std::move(r.info));
    signals.emplace_back(std::move(r.refs));
    signals.emplace_back(std::move(r.presets));
    signals.emplace_back(std::move(r.initial));
    signals.emplace_back(std::move(r.channel));
    return signals;
}

std::optional<std::vector<InputSignal>> namespace_read_patchers(const std::string &body, std::ostream &err)
{
    PatcherNameList names;
    try {
        json doc = json_parse(body);
        // The keys are the patcher names. Without an object here the result is one empty list, not
        // nullopt.
        if (json_has(doc, "CONTENTS") && doc["CONTENTS"].is_object())
            for (const auto &member : doc["CONTENTS"].items())
                names.names.push_back(member.key());
    } catch (const std::exception &e) {
        err << "error processing patchers json " << e.what() << "\n";
        return std::nullopt;
    }
    std::vector<InputSignal> signals;
    signals.emplace_back(std::move(names));
    return signals;
}

std::vector<InputSignal> namespace_read_sets(const std::string &body, std::ostream &err)
{
    std::vector<InputSignal> signals;
    try {
        json doc = json_parse(body);
        if (!json_has(doc, "CONTENTS") || !doc["CONTENTS"].is_object())
            return signals;
        const json &c = doc["CONTENTS"];
        const json &load = json_at(c, "load");
        if (json_has(load, "RANGE")) {
            // Filled locally, so a name that is not a string drops the whole list and also skips
            // the current set. A "RANGE" without "VALS" still sends an empty list.
            SetNameList names;
            const json &range = load["RANGE"];
            if (range.is_array() && !range.empty() && json_has(range[0], "VALS"))
                for (const json &v : range[0]["VALS"])
                    names.names.push_back(json_string(v));
            signals.emplace_back(std::move(names));
        }
        // Read after the list has been added, so a failure here does not lose it.
        const json &current = json_at(c, "current");
        if (json_has(current, "CONTENTS") && json_has(current["CONTENTS"], "name"))
            signals.emplace_back(SetCurrentName{json_string(json_at(current["CONTENTS"]["name"], "VALUE"))});
    } catch (const std::exception &e) {
        err << "error processing sets json " << e.what() << "\n";
    }
    return signals;
}

} // namespace protocol
