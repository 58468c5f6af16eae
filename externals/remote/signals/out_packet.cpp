/*
 * Wraps the packet builder so that callers get its empty result unchanged and need not post the
 * error themselves.
 */
#include "out_packet.h"

#include "zov/post.h"

namespace pexo {

std::optional<std::vector<std::uint8_t>> out_packet(t_object *owner, const std::string &address,
                                                    const std::vector<protocol::OscOut> &args)
{
    auto packet = protocol::osc_packet(address, args);
    if (!packet)
        object_error(owner, "out of buffer memory");
    return packet;
}

} // namespace pexo
