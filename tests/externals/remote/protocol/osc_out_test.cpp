// The link's OSC messages, byte for byte against an independent codec: one
// case per kind of packet the box sends, the encodings of integers, and
// the buffer's limit.
#include "osc_out.h"

#include <oscpack/osc/OscOutboundPacketStream.h>
#include <oscpack/osc/OscReceivedElements.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using protocol::OscOut;
using Bytes = std::vector<std::uint8_t>;

// The same message written by oscpack; empty when it does not fit.
Bytes reference(const std::string &address, const std::vector<OscOut> &args)
{
    // The 1024 bytes here set the reference's limit; the last test expects osc_packet to stop at
    // the same size.
    char buffer[1024];
    try {
        osc::OutboundPacketStream out(buffer, sizeof buffer);
        out << osc::BeginMessage(address.c_str());
        for (const OscOut &a : args) {
            // The branches cover double, 64-bit integer and string, which leaves bool for the last
            // one. With another alternative in OscOut, std::get<bool> would throw
            // std::bad_variant_access, which the catch below does not take, so a new type needs
            // its own branch.
            if (auto *d = std::get_if<double>(&a))
                out << *d;
            else if (auto *h = std::get_if<std::int64_t>(&a))
                out << static_cast<osc::int64>(*h);
            else if (auto *s = std::get_if<std::string>(&a))
                out << s->c_str();
            else
                out << std::get<bool>(a);
        }
        out << osc::EndMessage;
        // The bytes are copied out because out.Data() points into the local buffer.
        return Bytes(out.Data(), out.Data() + out.Size());
    } catch (const osc::OutOfBufferMemoryException &) {
        return {};
    }
}

TEST(OscOut, every_packet_kind_matches_the_reference_codec)
{
    const std::string p = "/pexo/inst/2";
    struct {
        const char *what;
        std::string address;
        std::vector<OscOut> args;
        // The expected type tags: a comma, then one letter per argument. A bool is carried by its
        // letter alone, T or F, and adds no data bytes, so tags and data must be checked
        // separately.
        const char *tags;
    } cases[] = {
        {"numeric parameter", p + "/params/gain", {0.75}, ",d"},
        {"enumerated parameter", p + "/params/wave", {std::string("saw")}, ",s"},
        {"data reference", p + "/data_refs/sample", {std::string("kick.wav")}, ",s"},
        {"message without values", p + "/messages/in/notes", {}, ","},
        {"message with numbers", p + "/messages/in/notes", {1.0, 2.5}, ",dd"},
        {"midi message", p + "/midi/in", {std::int64_t(144), std::int64_t(60), std::int64_t(100)}, ",hhh"},
        {"preset load", p + "/presets/load", {std::string("soft")}, ",s"},
        {"preset initial, none given", p + "/presets/initial", {std::string()}, ",s"},
        {"preset midi channel", p + "/presets/midi_channel", {std::string("16")}, ",s"},
        {"patcher load", "/pexo/inst/control/load", {std::int64_t(3), std::string("synth")}, ",hs"},
        {"patcher unload", "/pexo/inst/control/unload", {std::int64_t(3)}, ",h"},
        {"unload all", "/pexo/inst/control/unload", {std::int64_t(-1)}, ",h"},
        {"set load", "/pexo/inst/control/sets/load", {std::string("live")}, ",s"},
        {"set save", "/pexo/inst/control/sets/save", {std::string("live")}, ",s"},
        {"set destroy", "/pexo/inst/control/sets/destroy", {std::string("live")}, ",s"},
        {"set rename", "/pexo/inst/control/sets/rename", {std::string("old"), std::string("")}, ",ss"},
        {"patcher destroy", "/pexo/patchers/synth/destroy", {}, ","},
        {"patcher rename", "/pexo/patchers/synth/rename", {std::string("lead")}, ",s"},
        {"transport rolling", "/pexo/jack/transport/rolling", {true}, ",T"},
        {"transport sync off", "/pexo/jack/transport/sync", {false}, ",F"},
        {"transport tempo", "/pexo/jack/transport/bpm", {120.0}, ",d"},
    };
    for (const auto &c : cases) {
        auto packet = protocol::osc_packet(c.address, c.args);
        // This has to be an ASSERT: the lines below dereference the optional.
        ASSERT_TRUE(packet) << c.what;
        EXPECT_EQ(*packet, reference(c.address, c.args)) << c.what;
        // OSC pads each element to a multiple of four. "/a" with its terminating zero is three
        // bytes and takes four.
        EXPECT_EQ(packet->size() % 4, 0u) << c.what;
        // The reader works on the packet's own bytes without a copy, so packet must outlive both
        // received and m.
        osc::ReceivedPacket received(reinterpret_cast<const char *>(packet->data()),
                                     static_cast<osc::osc_bundle_element_size_t>(packet->size()));
        ASSERT_TRUE(received.IsMessage()) << c.what;
        osc::ReceivedMessage m(received);
        EXPECT_EQ(std::string(m.AddressPattern()), c.address) << c.what;
        // The tag string is rebuilt from the arguments the reader finds, so a tag that is present
        // but cannot be walked as an argument also shows up.
        std::string tags = ",";
        for (auto a = m.ArgumentsBegin(); a != m.ArgumentsEnd(); ++a)
            tags += a->TypeTag();
        EXPECT_EQ(tags, c.tags) << c.what;
    }
}

TEST(OscOut, integers_are_64_bits_big_endian)
{
    auto three = protocol::osc_packet("/a", {std::int64_t(3)});
    auto minus_one = protocol::osc_packet("/a", {std::int64_t(-1)});
    ASSERT_TRUE(three && minus_one);
    // "/a\0\0" ",h\0\0" then the eight bytes.
    EXPECT_EQ(Bytes(three->begin() + 8, three->end()), (Bytes{0, 0, 0, 0, 0, 0, 0, 3}));
    // In two's complement -1 has all 64 bits set, hence eight bytes of 0xFF. A value narrowed to
    // 32 bits and widened without its sign would give four zero bytes first.
    EXPECT_EQ(Bytes(minus_one->begin() + 8, minus_one->end()), Bytes(8, 0xFF));
    // 0.5 is 2 to the power -1: the biased exponent 1022 is 0x3FE and the fraction is zero, so the
    // bytes begin 3F E0. This fixes the byte order of doubles as well.
    auto half = protocol::osc_packet("/a", {0.5});
    EXPECT_EQ(Bytes(half->begin() + 8, half->end()), (Bytes{0x3F, 0xE0, 0, 0, 0, 0, 0, 0}));
}

TEST(OscOut, a_message_past_1024_bytes_is_not_built)
{
    // 1,019 characters pad to 1,020 bytes; the tags take the last four.
    EXPECT_EQ(protocol::osc_packet("/" + std::string(1018, 'a'), {})->size(), 1024u);
    // The reference must also fit at exactly 1024 bytes; its empty result on overflow would not
    // equal the packet.
    EXPECT_EQ(protocol::osc_packet("/" + std::string(1018, 'a'), {}), reference("/" + std::string(1018, 'a'), {}));
    // With 1,020 characters the terminating zero no longer fits in the same four-byte group: the
    // address takes 1,024 bytes and the tags bring it to 1,028.
    EXPECT_FALSE(protocol::osc_packet("/" + std::string(1019, 'a'), {}));
    // The address takes 4 bytes, the tags ",s" another 4, and 1,012 characters with their zero pad
    // to 1,016: 1,024 in all.
    EXPECT_EQ(protocol::osc_packet("/p", {std::string(1012, 's')})->size(), 1024u);
    // Here the string pads to 1,020, which makes 1,028.
    EXPECT_FALSE(protocol::osc_packet("/p", {std::string(1016, 's')}));
    EXPECT_TRUE(reference("/p", {std::string(1016, 's')}).empty());
    // The string alone would fit, at 4 + 4 + 1,004 bytes. The two doubles add 16 and lengthen the
    // tags ",sdd" to 8, which makes 1,032: the limit counts all arguments together.
    EXPECT_FALSE(protocol::osc_packet("/p", {std::string(1000, 's'), 1.0, 2.0}));
}

} // namespace
