#pragma once
// Readers of the device's three namespace documents (instance, patchers,
// sets): each turns a response body into the signals the main thread
// applies. Failures and oddities go to `err` as whole lines.

#include "input_signal.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace protocol {

/// Six signals in order (parameter table, InstanceInfo, DataRefMap,
/// PresetList, PresetInitial, PresetMIDIChannel), or none when the reading
/// fails. `prefix` is the instance prefix, "/pexo/inst/N".
std::optional<std::vector<InputSignal>> namespace_read_instance(const std::string &body, const std::string &prefix,
                                                                std::ostream &err);
/// One PatcherNameList, or none when the reading fails.
std::optional<std::vector<InputSignal>> namespace_read_patchers(const std::string &body, std::ostream &err);
/// A SetNameList and a SetCurrentName, each only when present; what was
/// read before a failure is kept.
std::vector<InputSignal> namespace_read_sets(const std::string &body, std::ostream &err);

} // namespace protocol
