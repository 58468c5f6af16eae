#pragma once
// The packets the box builds for the device, with their one failure posted
// where the patch sees it.

#include "osc_out.h"

#include "zov/object.h"

namespace pexo {

/// The message's bytes, or none after posting "out of buffer memory" on
/// `owner` when it does not fit.
std::optional<std::vector<std::uint8_t>> out_packet(t_object *owner, const std::string &address,
                                                    const std::vector<protocol::OscOut> &args);

} // namespace pexo
