/*
 * Checks that a signal taken from the queue ends up in the one operation meant for its type, with
 * its content intact. A recorder stands in for the real target: std::visit runs the visitor on a
 * list of signals, and the recorder turns each call into a line of text, so the whole run is
 * compared as one ordered list. The remaining tests cover two helpers the signals depend on, the
 * clamping of numbers and the copying of instance information, and need no shared state.
 */
#include "queue_visitor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Records which operation each signal reached.
struct Recorder {
    // One list for all operations keeps the order of the calls, so a signal that reached two
    // operations or none would shift it.
    std::vector<std::string> calls;
    // For containers only the size is written down; the test gives them different sizes where that
    // helps to tell them apart.
    void update_params(ParamTable t) { calls.push_back("update_params " + std::to_string(t.size())); }
    void update_data_refs(DataRefMap m) { calls.push_back("update_data_refs " + std::to_string(m.refs.size())); }
    void update_param(ParamUpdate u) { calls.push_back("update_param " + u.name); }
    void set_connected(bool c) { calls.push_back("set_connected " + std::to_string(c)); }
    void update_addr(const std::string &h, std::int64_t p) { calls.push_back("update_addr " + h + " " + std::to_string(p)); }
    void handle_inport(InportMessage m) { calls.push_back("handle_inport " + m.tag); }
    void handle_midi(MIDIMessage m) { calls.push_back("handle_midi " + std::to_string(m.bytes.size())); }
    void handle_transport_rolling(bool r) { calls.push_back("rolling " + std::to_string(r)); }
    void handle_transport_sync(bool s) { calls.push_back("sync " + std::to_string(s)); }
    // The cast drops the decimals std::to_string would add to a double, giving "bpm 120" and not
    // "bpm 120.000000".
    void handle_transport_bpm(double b) { calls.push_back("bpm " + std::to_string(int(b))); }
    void update_data_ref(const std::string &n, const std::string &v) { calls.push_back("update_data_ref " + n + " " + v); }
    void handle_instance_info(InstanceInfo i) { calls.push_back("handle_instance_info " + i.name); }
    void update_presets(std::vector<std::string> p) { calls.push_back("update_presets " + std::to_string(p.size())); }
    void update_initial_preset(const std::string &p) { calls.push_back("update_initial_preset " + p); }
    void update_midi_channel_preset(const std::string &c) { calls.push_back("update_midi_channel_preset " + c); }
    void update_patcher_names(std::vector<std::string> n) { calls.push_back("update_patcher_names " + std::to_string(n.size())); }
    void update_set_names(std::vector<std::string> n) { calls.push_back("update_set_names " + std::to_string(n.size())); }
    void update_set_name(const std::string &n) { calls.push_back("update_set_name " + n); }
};

TEST(QueueVisitor, each_alternative_reaches_its_operation)
{
    InstanceInfo info;
    info.name = "synth";
    // The signals stand in the same order as the expected lines below. A new alternative needs an
    // entry in both lists and a method in Recorder.
    std::vector<InputSignal> signals = {
        ParamTable{{"a", ParamNum{}}}, DataRefMap{{{"r", "v"}}}, ParamUpdate("gain", 0.5), ConnectedStatus{true},
        HostResolved{"10.0.0.2", 5678}, InportMessage{"/a/b", {1.0}}, MIDIMessage{{144, 60, 100}},
        TransportRolling{true}, TransportSync{false}, TransportBPM{120}, DataRefMessage{"r", "w"}, info,
        PresetList{{"x", "y"}}, PresetInitial{"x"}, PresetMIDIChannel{"omni"}, PatcherNameList{{"p"}},
        SetNameList{{"s", "t", "u"}}, SetCurrentName{"t"},
    };
    Recorder r;
    for (const auto &s : signals)
        std::visit(queue_visitor{r}, s);
    EXPECT_EQ(r.calls, (std::vector<std::string>{
                           "update_params 1", "update_data_refs 1", "update_param gain", "set_connected 1",
                           "update_addr 10.0.0.2 5678", "handle_inport /a/b", "handle_midi 3", "rolling 1", "sync 0",
                           "bpm 120", "update_data_ref r w", "handle_instance_info synth", "update_presets 2",
                           "update_initial_preset x", "update_midi_channel_preset omni", "update_patcher_names 1",
                           "update_set_names 3", "update_set_name t"}));
}

TEST(ParamClamp, lower_wins_and_nan_passes)
{
    EXPECT_EQ(param_clamp(2, 0, 1), 1);
    EXPECT_EQ(param_clamp(-2, 0, 1), 0);
    EXPECT_EQ(param_clamp(0.5, 0, 1), 0.5);
    // With lower 1 and upper 0, the upper bound would pull 0.5 down to 0, but the lower bound has
    // the last word and the result is 1.
    EXPECT_EQ(param_clamp(0.5, 1, 0), 1); // inverted range
    EXPECT_EQ(param_clamp(-5, 1, 0), 1);
    // Comparisons with a NaN are false, so neither bound replaces it; callers that must not store
    // a NaN have to test for it themselves.
    EXPECT_TRUE(std::isnan(param_clamp(std::nan(""), 0, 1)));
}

TEST(InstanceInfo, copies_own_their_members)
{
    InstanceInfo a;
    a.params = {"gain"};
    a.name = "synth";
    InstanceInfo b = a;
    // The source is changed after the copy: if b shared its vector or string with a, the checks
    // below would see the change.
    a.params.clear();
    a.name = "x";
    EXPECT_EQ(b.params, (std::vector<std::string>{"gain"}));
    EXPECT_EQ(b.name, "synth");
}

} // namespace
