#pragma once
// The values that cross from the link's I/O thread to the main thread: one
// `InputSignal` per thing learnt from the device, and the two parameter
// records the main thread keeps. Kernel-free, so the readers that build
// them are tested on their own.

#include <cstdint>
#include <limits>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

struct object;

/// A numeric parameter: its range, the shown value and the device's.
struct ParamNum {
    double lower = 0.0;
    double upper = 0.0;
    double value = 0.0;
    double remote = 0.0;
    object *attr = nullptr; ///< notified when `value` changes; null until the attribute exists
    double last_local = std::numeric_limits<double>::lowest(); ///< scheduler ms of the last local set
};

/// An enumerated parameter: the allowed values in device order.
struct ParamEnum {
    std::string value;
    std::string remote;
    std::vector<std::string> enum_values;
    object *attr = nullptr;
    double last_local = std::numeric_limits<double>::lowest();
};

using ParamRecord = std::variant<ParamNum, ParamEnum>;
using ParamTable = std::unordered_map<std::string, ParamRecord>;

struct DataRefMap {
    std::unordered_map<std::string, std::string> refs;
};

struct ParamUpdate {
    ParamUpdate(std::string n, std::variant<double, std::string> v) : name(std::move(n)), value(std::move(v)) {}
    std::string name;
    std::variant<double, std::string> value;
};

struct ConnectedStatus {
    bool connected = false;
};

struct HostResolved {
    std::string host;
    std::int64_t port = 0;
};

struct InportMessage {
    std::string tag;
    std::vector<double> values;
};

struct MIDIMessage {
    std::vector<std::int64_t> bytes;
};

struct TransportRolling {
    bool rolling = false;
};

struct TransportSync {
    bool sync = false;
};

struct TransportBPM {
    double bpm = 0.0;
};

struct DataRefMessage {
    std::string name;
    std::string value;
};

/// The patcher loaded in the targeted instance; "<none>" once it has gone.
struct InstanceInfo {
    std::vector<std::string> inports;
    std::vector<std::string> outports;
    std::vector<std::string> params;
    std::vector<std::string> data_refs;
    std::string name;
};

struct PresetList {
    std::vector<std::string> names;
};

struct PresetInitial {
    std::string name;
};

/// "1" to "16", "omni" or "none".
struct PresetMIDIChannel {
    std::string channel;
};

struct PatcherNameList {
    std::vector<std::string> names;
};

struct SetNameList {
    std::vector<std::string> names;
};

struct SetCurrentName {
    std::string name;
};

using InputSignal = std::variant<ParamTable, DataRefMap, ParamUpdate, ConnectedStatus, HostResolved, InportMessage,
                                 MIDIMessage, TransportRolling, TransportSync, TransportBPM, DataRefMessage,
                                 InstanceInfo, PresetList, PresetInitial, PresetMIDIChannel, PatcherNameList,
                                 SetNameList, SetCurrentName>;
