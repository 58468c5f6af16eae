#pragma once
// Readers of the device's WebSocket frames: text frames are namespace
// notifications that make fetches due, binary frames one OSC message each.

#include "input_signal.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace protocol {

using Clock = std::chrono::steady_clock;

/// The I/O loop's fetch due times, one per document; unset when not due.
struct FetchDue {
    std::optional<Clock::time_point> instance;
    std::optional<Clock::time_point> patchers;
    std::optional<Clock::time_point> sets;
};

/// Signals of one text frame; `prefix` is "/pexo/inst/N".
std::vector<InputSignal> frame_read_text(const std::string &text, const std::string &prefix, FetchDue &due,
                                         Clock::time_point now);
/// Signals of one binary frame; a malformed frame is reported on `err`.
std::vector<InputSignal> frame_read_binary(const std::uint8_t *data, std::size_t size, const std::string &prefix,
                                           std::optional<Clock::time_point> &patchers_due, Clock::time_point now,
                                           std::ostream &err);

} // namespace protocol
