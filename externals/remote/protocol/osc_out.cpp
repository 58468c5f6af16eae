#include "osc_out.h"

#include <oscpack/osc/OscOutboundPacketStream.h>

namespace protocol {

namespace {

constexpr std::size_t packet_capacity = 1024;

struct write_argument {
    osc::OutboundPacketStream &out;
    void operator()(double d) const { out << d; }
    void operator()(std::int64_t h) const { out << static_cast<osc::int64>(h); }
    void operator()(const std::string &s) const { out << s.c_str(); }
    void operator()(bool b) const { out << b; }
};

} // namespace

std::optional<std::vector<std::uint8_t>> osc_packet(const std::string &address, const std::vector<OscOut> &args)
{
    char buffer[packet_capacity];
    try {
        osc::OutboundPacketStream out(buffer, packet_capacity);
        out << osc::BeginMessage(address.c_str());
        for (const OscOut &a : args)
            std::visit(write_argument{out}, a);
        out << osc::EndMessage;
        const auto *bytes = reinterpret_cast<const std::uint8_t *>(out.Data());
        return std::vector<std::uint8_t>(bytes, bytes + out.Size());
    } catch (const osc::OutOfBufferMemoryException &) {
        return std::nullopt;
    }
}

} // namespace protocol
