#pragma once
// Building of the OSC messages the link sends to the device: one message,
// never a bundle, in a 1,024-byte buffer cut to its length.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace protocol {

/// One argument: 'd', 'h', 's', or 'T'/'F'.
using OscOut = std::variant<double, std::int64_t, std::string, bool>;

/// The message's bytes, or none when it does not fit in 1,024 bytes.
std::optional<std::vector<std::uint8_t>> osc_packet(const std::string &address, const std::vector<OscOut> &args);

} // namespace protocol
