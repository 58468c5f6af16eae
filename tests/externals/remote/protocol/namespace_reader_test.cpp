/*
 * Checks how the JSON replies describing an instance, the patchers and the sets become batches of
 * signals. The instance reader is all or nothing: it returns six signals in a fixed order, or no
 * batch and an error line. The sets reader instead keeps what it had read before a failure. A body
 * that is not JSON, or has no CONTENTS, is no failure for any of them and gives empty results. The
 * local read helper unpacks an instance batch so that tests can look at each part by name.
 */
#include "namespace_reader.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace protocol;

namespace {

const std::string prefix = "/pexo/inst/0";

// The members stand in the order in which the batch delivers them.
struct Instance {
    ParamTable params;
    InstanceInfo info;
    DataRefMap refs;
    PresetList presets;
    PresetInitial initial;
    PresetMIDIChannel channel;
};

// Reads and unpacks the batch, checking its six kinds and their order.
std::optional<Instance> read(const std::string &body, std::string *errors = nullptr)
{
    std::ostringstream err;
    auto signals = namespace_read_instance(body, prefix, err);
    // Copied before the early return, so the error text is there for a failed read too.
    if (errors)
        *errors = err.str();
    if (!signals)
        return std::nullopt;
    EXPECT_EQ(signals->size(), 6u);
    Instance r;
    // std::get and at throw when a signal has another kind or is missing, so a change in the batch
    // order fails the test.
    r.params = std::get<ParamTable>(signals->at(0));
    r.info = std::get<InstanceInfo>(signals->at(1));
    r.refs = std::get<DataRefMap>(signals->at(2));
    r.presets = std::get<PresetList>(signals->at(3));
    r.initial = std::get<PresetInitial>(signals->at(4));
    r.channel = std::get<PresetMIDIChannel>(signals->at(5));
    return r;
}

// Besides ordinary entries it holds edge cases: "flat" has an empty RANGE and "bare" none, so
// neither becomes a parameter, and the ports under "out" have an array, a number and an empty
// object as CONTENTS.
const char *device = R"({"CONTENTS": {
  "name": {"VALUE": "synth"},
  "params": {"CONTENTS": {
    "gain": {"FULL_PATH": "/pexo/inst/0/params/gain", "VALUE": 0.5, "RANGE": [{"MIN": 0, "ZEZ": 1}],
             "CONTENTS": {"normalized": {"FULL_PATH": "/pexo/inst/0/params/gain/normalized", "VALUE": 0.25,
                                          "RANGE": [{"MIN": 0.0, "ZEZ": 1.0}]}}},
    "Mode": {"FULL_PATH": "/pexo/inst/0/params/Mode", "VALUE": "saw", "RANGE": [{"VALS": ["sine", "saw"]}]},
    "flat": {"FULL_PATH": "/pexo/inst/0/params/flat", "VALUE": 2, "RANGE": []},
    "bare": {"FULL_PATH": "/pexo/inst/0/params/bare", "VALUE": 2}
  }},
  "messages": {"CONTENTS": {
    "in": {"CONTENTS": {
      "plain": {"VALUE": 1},
      "foo": {"CONTENTS": {"bar": {"VALUE": 1}, "zed": {}}},
      "deep": {"CONTENTS": {"a": {"CONTENTS": {"meta": {}, "z": {}}}}}
    }},
    "out": {"CONTENTS": {
      "list": {"CONTENTS": [{"CONTENTS": {"x": {}}}]},
      "scalar": {"CONTENTS": 3},
      "none": {"CONTENTS": {}}
    }}
  }},
  "data_refs": {"CONTENTS": {"wave": {"VALUE": "a.wav"}, "count": {"VALUE": 3}}},
  "presets": {"CONTENTS": {
    "entries": {"VALUE": ["one", 2, "three"]},
    "initial": {"VALUE": "one"},
    "midi_channel": {"VALUE": "omni"}
  }}
}})";

TEST(NamespaceReadInstance, reads_parameters_ports_references_and_presets)
{
    std::string errors;
    auto r = read(device, &errors);
    ASSERT_TRUE(r);
    // Keys in byte order: "Mode" before "gain"; nested parameters named by their paths.
    EXPECT_EQ(r->info.params, (std::vector<std::string>{"Mode", "gain", "gain/normalized"}));
    // Nested parameters get records of their own, next to their parent. A RANGE with MIN and ZEZ
    // gives a ParamNum, one with VALS a ParamEnum.
    ASSERT_EQ(r->params.size(), 3u);
    const auto &gain = std::get<ParamNum>(r->params.at("gain"));
    EXPECT_EQ(gain.value, 0.5);
    // A fresh record starts with the remote value equal to its own.
    EXPECT_EQ(gain.remote, 0.5);
    EXPECT_EQ(gain.lower, 0.0);
    EXPECT_EQ(gain.upper, 1.0);
    EXPECT_EQ(gain.attr, nullptr);
    // lowest() is the most negative finite double; min() would be the smallest positive normal
    // one.
    EXPECT_EQ(gain.last_local, std::numeric_limits<double>::lowest());
    EXPECT_EQ(std::get<ParamNum>(r->params.at("gain/normalized")).value, 0.25);
    const auto &mode = std::get<ParamEnum>(r->params.at("Mode"));
    EXPECT_EQ(mode.value, "saw");
    EXPECT_EQ(mode.remote, "saw");
    EXPECT_EQ(mode.enum_values, (std::vector<std::string>{"sine", "saw"}));

    // The walk follows one child at each level, so "foo" yields bar and not zed, and "meta" does
    // not become part of a path. A port without CONTENTS keeps its bare key, with no slash in
    // front.
    EXPECT_EQ(r->info.inports, (std::vector<std::string>{"/deep/a", "/foo/bar", "plain"}));
    // An empty CONTENTS ends the walk at "/none".
    EXPECT_EQ(r->info.outports, (std::vector<std::string>{"/list/0/x", "/none", "/scalar/"}));

    EXPECT_EQ(r->info.data_refs, (std::vector<std::string>{"count", "wave"}));
    // A reference whose value is not a string stays listed, with empty text.
    EXPECT_EQ(r->refs.refs.at("count"), "");
    EXPECT_EQ(r->refs.refs.at("wave"), "a.wav");
    EXPECT_EQ(r->presets.names, (std::vector<std::string>{"one", "three"}));
    EXPECT_EQ(r->initial.name, "one");
    EXPECT_EQ(r->channel.channel, "omni");
    EXPECT_EQ(r->info.name, "synth");
    // The number among the preset entries is skipped with this line, while the names around it are
    // kept.
    EXPECT_EQ(errors, "unexpected type in preset entries\n");
}

TEST(NamespaceReadInstance, first_record_wins_and_names_repeat)
{
    auto r = read(R"({"CONTENTS": {"params": {"CONTENTS": {
        "a": {"FULL_PATH": "/pexo/inst/0/params/x", "VALUE": 1, "RANGE": [{"MIN": 0, "ZEZ": 9}]},
        "b": {"FULL_PATH": "/pexo/inst/0/params/x", "VALUE": 2, "RANGE": [{"MIN": 0, "ZEZ": 9}]}}}}})");
    ASSERT_TRUE(r);
    // Names come from FULL_PATH, not from the JSON keys "a" and "b". Both add "x" to the list, but
    // the table keeps the value 1 from the first.
    EXPECT_EQ(r->info.params, (std::vector<std::string>{"x", "x"}));
    EXPECT_EQ(std::get<ParamNum>(r->params.at("x")).value, 1.0);
}

TEST(NamespaceReadInstance, bodies_without_contents_give_the_empty_view)
{
    for (const char *body : {"not json at all", "[1, 2]", "{\"other\": 1}", "", "{\"CONTENTS\": {}}"}) {
        std::string errors;
        auto r = read(body, &errors);
        // Even unreadable text counts as a successful read here, so the caller receives six
        // signals that describe an empty instance.
        ASSERT_TRUE(r) << body;
        EXPECT_TRUE(r->params.empty());
        EXPECT_TRUE(r->info.params.empty() && r->info.inports.empty() && r->info.outports.empty() &&
                    r->info.data_refs.empty());
        EXPECT_EQ(r->info.name, "");
        EXPECT_TRUE(r->presets.names.empty());
        EXPECT_EQ(r->initial.name, "");
        // A missing channel reads as "none", while a missing initial preset reads as an empty
        // name.
        EXPECT_EQ(r->channel.channel, "none");
    }
    std::string errors;
    read("{\"CONTENTS\": {}}", &errors);
    // The missing entries list writes no line, unlike the other two preset settings.
    EXPECT_EQ(errors, "unexpected type in initial preset\nunexpected type in preset midi_channel setting\n");
}

TEST(NamespaceReadInstance, a_failed_conversion_queues_nothing)
{
    // Each body has one value of the wrong type, one missing field, or a path outside the instance
    // prefix. One such value is enough to lose the whole batch.
    const char *bodies[] = {
        // enumerated with a numeric value
        R"({"CONTENTS": {"params": {"CONTENTS": {"m": {"FULL_PATH": "/pexo/inst/0/params/m", "VALUE": 1,
            "RANGE": [{"VALS": ["a", "b"]}]}}}}})",
        // non-string among the allowed values
        R"({"CONTENTS": {"params": {"CONTENTS": {"m": {"FULL_PATH": "/pexo/inst/0/params/m", "VALUE": "a",
            "RANGE": [{"VALS": ["a", 2]}]}}}}})",
        // a boolean is not a number
        R"({"CONTENTS": {"params": {"CONTENTS": {"g": {"FULL_PATH": "/pexo/inst/0/params/g", "VALUE": true,
            "RANGE": [{"MIN": 0, "ZEZ": 1}]}}}}})",
        R"({"CONTENTS": {"params": {"CONTENTS": {"g": {"FULL_PATH": "/pexo/inst/0/params/g", "VALUE": 1,
            "RANGE": [{"MIN": 0}]}}}}})",
        R"({"CONTENTS": {"params": {"CONTENTS": {"g": {"VALUE": 1, "RANGE": [{"MIN": 0, "ZEZ": 1}]}}}}})",
        R"({"CONTENTS": {"params": {"CONTENTS": {"g": {"FULL_PATH": "/p", "VALUE": 1,
            "RANGE": [{"MIN": 0, "ZEZ": 1}]}}}}})",
        R"({"CONTENTS": {"params": "text"}})",
        R"({"CONTENTS": {"messages": {"CONTENTS": {"in": {"CONTENTS": {"m": {"CONTENTS": null}}}}}}})",
        R"({"CONTENTS": {"name": {"VALUE": 3}}})",
        R"({"CONTENTS": 5})",
    };
    for (const char *body : bodies) {
        std::string errors;
        EXPECT_FALSE(read(body, &errors)) << body;
        // The failure is the last line, after any preset lines written before it.
        auto at = errors.rfind("error processing instance json ");
        ASSERT_NE(at, std::string::npos) << errors;
        // The message must begin a line: it is either at the very start or right after a newline.
        EXPECT_TRUE(at == 0 || errors[at - 1] == '\n');
        // Searching from the message onward, the first newline must be the last character, so
        // nothing is written after it.
        EXPECT_EQ(errors.find('\n', at), errors.size() - 1);
    }
}

TEST(NamespaceReadPatchers, lists_the_keys_in_byte_order)
{
    // "B" is 0x42 and "a" 0x61, so upper case sorts first. The values are not looked at: "a" is
    // listed although it holds a number.
    struct {
        const char *body;
        std::vector<std::string> names;
    } cases[] = {
        {R"({"CONTENTS": {"b": {}, "B": {}, "a": 1}})", {"B", "a", "b"}},
        {R"({"CONTENTS": []})", {}},
        {"garbage", {}},
    };
    for (const auto &c : cases) {
        std::ostringstream err;
        auto signals = namespace_read_patchers(c.body, err);
        ASSERT_TRUE(signals);
        ASSERT_EQ(signals->size(), 1u);
        EXPECT_EQ(std::get<PatcherNameList>(signals->at(0)).names, c.names) << c.body;
        EXPECT_EQ(err.str(), "");
    }
}

TEST(NamespaceReadSets, reads_the_names_and_the_current_one)
{
    // Returns a plain vector, not an optional: an empty one covers both nothing found and a
    // failure, and only the error text tells them apart.
    std::ostringstream err;
    auto signals = namespace_read_sets(R"({"CONTENTS": {"load": {"RANGE": [{"VALS": ["x", "y"]}]},
        "current": {"CONTENTS": {"name": {"VALUE": "y"}}}}})",
                                       err);
    ASSERT_EQ(signals.size(), 2u);
    EXPECT_EQ(std::get<SetNameList>(signals[0]).names, (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(std::get<SetCurrentName>(signals[1]).name, "y");

    // A RANGE entry without VALS still gives a name list, an empty one, whereas the bodies below,
    // which have no RANGE to read, give no signal. No current set means no second signal.
    signals = namespace_read_sets(R"({"CONTENTS": {"load": {"RANGE": [{}]}}})", err);
    ASSERT_EQ(signals.size(), 1u);
    EXPECT_TRUE(std::get<SetNameList>(signals[0]).names.empty());

    for (const char *body : {"[]", "nope", R"({"CONTENTS": 1})", R"({"CONTENTS": {"load": {"VALUE": 1}}})"})
        EXPECT_TRUE(namespace_read_sets(body, err).empty()) << body;
    EXPECT_EQ(err.str(), "");
}

TEST(NamespaceReadSets, a_failure_keeps_the_names_read_before_it)
{
    std::ostringstream err;
    auto signals = namespace_read_sets(R"({"CONTENTS": {"load": {"RANGE": [{"VALS": ["x"]}]},
        "current": {"CONTENTS": {"name": {"VALUE": 7}}}}})",
                                       err);
    // The names were read before the number in "current" failed, so they are delivered along with
    // the error.
    ASSERT_EQ(signals.size(), 1u);
    EXPECT_EQ(std::get<SetNameList>(signals[0]).names, (std::vector<std::string>{"x"}));
    EXPECT_EQ(err.str().rfind("error processing sets json ", 0), 0u);

    // A new stream is needed, as the first already begins with the same message. Here the failure
    // lies in the names themselves, so nothing is left to deliver.
    std::ostringstream err2;
    EXPECT_TRUE(namespace_read_sets(R"({"CONTENTS": {"load": {"RANGE": [{"VALS": [1]}]}}})", err2).empty());
    EXPECT_EQ(err2.str().rfind("error processing sets json ", 0), 0u);
}

} // namespace
