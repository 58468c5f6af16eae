#pragma once
// Discovery of remote devices: one thread per process repeats a multicast DNS
// query for OSCQuery services and keeps tables from device name to address.

#include <optional>
#include <set>
#include <string>
#include <utility>

namespace lookup {

/// Starts the discovery thread once per process; later calls do nothing.
void init();
/// The IPv4 address and port of a device, or empty while any link is unknown.
std::optional<std::pair<std::string, int>> get_addr(const std::string &name);
/// The device names in byte order, or empty while a query cycle runs.
std::optional<std::set<std::string>> hosts();

/// The discovery thread's steps, for its tests: a cycle begins (flag set,
/// tables emptied), the DNS client's entries arrive, the cycle ends.
void cycle_begin();
void cycle_end();
void mdns_cb(int kind, const std::string &owner, const std::string &label, const std::optional<std::string> &value,
             void *user);

} // namespace lookup
