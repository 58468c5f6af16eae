#pragma once
// Decoding of one OSC 1.0 message from a WebSocket binary frame. Every read
// is bounded by the frame; a malformed frame throws std::runtime_error
// with the reason.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace protocol {

/// One argument: `type` is its tag; integers ('i', 'h', 'c', 't', 'r', 'm')
/// in `integer`, floats ('f', 'd') in `real`, strings and symbols in `text`.
/// '[' and ']' are arguments of their own, as in the tag string.
struct OscArgument {
    char type = 0;
    std::int64_t integer = 0;
    double real = 0.0;
    std::string text;
};

struct OscMessage {
    std::string address;
    std::vector<OscArgument> arguments;
};

/// Throws on bundles and on anything but a well-formed message.
OscMessage osc_decode(const std::uint8_t *data, std::size_t size);

/// 'd', 'f', 'h' and 'i'.
bool osc_is_numeric(const OscArgument &a) noexcept;
double osc_as_double(const OscArgument &a) noexcept;
/// 'h' as is, 'i' sign-extended, 'd' and 'f' truncated toward zero (NaN
/// gives 0, values beyond the range its nearest end).
std::int64_t osc_as_int64(const OscArgument &a) noexcept;

} // namespace protocol
