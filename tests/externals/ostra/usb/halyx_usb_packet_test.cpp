// The usbmuxd packets: requests in both modes, replies and events read back
// through the property-list library, and the limits on what a peer announces.
#include "halyx_usb_packet.h"

#include <plist/plist.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds the value byte by byte, lowest byte first, so the result does not depend on the host's
// byte order or on alignment: bytes 16, 0, 0, 0 read as 16. The caller makes sure that at + 3 is
// still inside p.
uint32_t word(const std::vector<uint8_t> &p, size_t at)
{
    return uint32_t(p[at]) | uint32_t(p[at + 1]) << 8 | uint32_t(p[at + 2]) << 16 | uint32_t(p[at + 3]) << 24;
}

std::vector<uint8_t> xml(const std::string &dict_body)
{
    // The body goes in as it stands, so each caller has to pass well-formed key and value pairs.
    std::string text = R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)" + dict_body +
                       "</dict></plist>";
    return {text.begin(), text.end()};
}

TEST(HalyxUsbPacket, requests_carry_the_header_and_in_plist_mode_the_dictionary)
{
    // With no dictionary the packet is the header alone: four 32-bit fields for length, version,
    // message and tag, 16 bytes together.
    std::vector<uint8_t> binary = halyx_usb_packet(HALYX_USB_BINARY, HALYX_USB_LISTEN, 1, -1);
    ASSERT_EQ(binary.size(), 16u);
    EXPECT_EQ(word(binary, 0), 16u);
    EXPECT_EQ(word(binary, 4), 0u);
    EXPECT_EQ(word(binary, 8), 3u);
    EXPECT_EQ(word(binary, 12), 1u);

    std::vector<uint8_t> connect = halyx_usb_packet(HALYX_USB_PLIST, HALYX_USB_CONNECT, 7, 42);
    ASSERT_GT(connect.size(), 16u);
    // The length field counts the header as well as the XML, so it equals the size of the whole
    // packet.
    EXPECT_EQ(word(connect, 0), connect.size());
    EXPECT_EQ(word(connect, 4), 1u);
    EXPECT_EQ(word(connect, 8), 8u);
    EXPECT_EQ(word(connect, 12), 7u);
    plist_t dict = nullptr;
    plist_from_xml(reinterpret_cast<const char *>(connect.data() + 16), (uint32_t)(connect.size() - 16), &dict);
    ASSERT_NE(dict, nullptr);
    auto text = [&](const char *key) {
        plist_t item = plist_dict_get_item(dict, key);
        // A missing key reads as an empty string, so the comparison fails with a message instead
        // of using a null item.
        return std::string(item ? plist_get_string_ptr(item, nullptr) : "");
    };
    auto number = [&](const char *key) {
        uint64_t v = 0;
        if (plist_t item = plist_dict_get_item(dict, key))
            plist_get_uint_val(item, &v);
        return v;
    };
    EXPECT_EQ(text("MessageType"), "Connect");
    EXPECT_EQ(text("ProgName"), "Zov");
    EXPECT_EQ(text("ClientVersionString"), "Ostra 1.2.0");
    EXPECT_EQ(number("DeviceID"), 42u);
    EXPECT_EQ(number("PortNumber"), 10505u);
    plist_free(dict);

    // A device of -1 means that no device is named, and the key is then left out rather than
    // written as -1.
    std::vector<uint8_t> listen = halyx_usb_packet(HALYX_USB_PLIST, HALYX_USB_LISTEN, 8, -1);
    EXPECT_EQ(std::string(listen.begin() + 16, listen.end()).find("DeviceID"), std::string::npos);
}

TEST(HalyxUsbPacket, message_names)
{
    // The index is the code. Codes 0, 6 and 7 have no name and give an empty string, which
    // EXPECT_STREQ tells apart from null.
    const char *expected[] = {"", "Result", "Connect", "Listen", "Attached", "Detached", "", ""};
    for (int code = 0; code < 8; ++code)
        EXPECT_STREQ(halyx_usb_message_name(code), expected[code]) << code;
    EXPECT_STREQ(halyx_usb_message_name(-1), "");
}

TEST(HalyxUsbPacket, headers_are_checked_against_the_mode_and_the_body_limit)
{
    // The length includes the 16 header bytes, so 17 is the smallest one accepted in property-list
    // mode and 16 + kHalyxUsbMaxBody the largest.
    const struct {
        uint32_t length, version;
        int mode;
        bool ok;
    } cases[] = {
        {17, 1, HALYX_USB_PLIST, true},
        {16, 1, HALYX_USB_PLIST, false}, // no body
        {100, 0, HALYX_USB_PLIST, false}, // another mode
        {100, 0, HALYX_USB_BINARY, true},
        {16 + kHalyxUsbMaxBody, 1, HALYX_USB_PLIST, true},
        {17 + kHalyxUsbMaxBody, 1, HALYX_USB_PLIST, false},
        {0xffffffffu, 1, HALYX_USB_PLIST, false},
    };
    for (auto c : cases) {
        // Starts from a real header and overwrites just the length and the version, so the message
        // 1 and the tag 9 have to come through in each row.
        std::vector<uint8_t> p = halyx_usb_packet(HALYX_USB_BINARY, HALYX_USB_RESULT, 9, -1);
        for (int i = 0; i < 4; ++i) {
            p[i] = uint8_t(c.length >> (8 * i));
            p[4 + i] = uint8_t(c.version >> (8 * i));
        }
        halyx_usb_header h;
        EXPECT_EQ(halyx_usb_read_header(p.data(), c.mode, &h), c.ok) << c.length << " " << c.version;
        // The fields are filled in for refused headers too; h has no initial values, so these
        // checks depend on it.
        EXPECT_EQ(h.length, c.length);
        EXPECT_EQ(h.message, 1u);
        EXPECT_EQ(h.tag, 9u);
    }
}

TEST(HalyxUsbPacket, a_reply_succeeds_only_as_a_result_of_number_0)
{
    // Each refused dictionary differs from the accepted one in a single point. A missing Number
    // does not count as 0, and neither does the string "0".
    const struct {
        std::vector<uint8_t> body;
        bool ok;
    } cases[] = {
        {xml("<key>MessageType</key><string>Result</string><key>Number</key><integer>0</integer>"), true},
        {xml("<key>MessageType</key><string>Result</string><key>Number</key><integer>1</integer>"), false},
        {xml("<key>MessageType</key><string>Result</string>"), false},
        {xml("<key>MessageType</key><string>Attached</string><key>Number</key><integer>0</integer>"), false},
        {xml("<key>MessageType</key><string>Result</string><key>Number</key><string>0</string>"), false},
        {{'n', 'o', 't'}, false},
        {{}, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(halyx_usb_reply_succeeded(c.body), c.ok) << std::string(c.body.begin(), c.body.end());
}

TEST(HalyxUsbPacket, events_name_a_device)
{
    // The same variable serves all five calls, so a call that wrote an id it should not have
    // written shows up at the end.
    int64_t id = -1;
    EXPECT_EQ(halyx_usb_parse_event(
                  xml("<key>MessageType</key><string>Attached</string><key>DeviceID</key><integer>5</integer>"), &id),
              HALYX_USB_ATTACHED);
    EXPECT_EQ(id, 5);
    EXPECT_EQ(halyx_usb_parse_event(
                  xml("<key>MessageType</key><string>Detached</string><key>DeviceID</key><integer>6</integer>"), &id),
              HALYX_USB_DETACHED);
    EXPECT_EQ(id, 6);
    EXPECT_EQ(halyx_usb_parse_event(
                  xml("<key>MessageType</key><string>Paired</string><key>DeviceID</key><integer>7</integer>"), &id),
              0);
    EXPECT_EQ(halyx_usb_parse_event(xml("<key>MessageType</key><string>Attached</string>"), &id), 0);
    EXPECT_EQ(halyx_usb_parse_event(
                  xml("<key>MessageType</key><string>Attached</string><key>DeviceID</key><string>8</string>"), &id),
              0);
    // The last three calls carried 7, no id and the string "8", and returned 0; the 6 of the last
    // real event is still there.
    EXPECT_EQ(id, 6);
}

TEST(HalyxUsbPacket, frames_of_0_bytes_or_above_the_limit_end_the_pump)
{
    EXPECT_FALSE(halyx_usb_frame_length_allowed(0));
    EXPECT_TRUE(halyx_usb_frame_length_allowed(1));
    EXPECT_TRUE(halyx_usb_frame_length_allowed(kHalyxUsbMaxFrame));
    EXPECT_FALSE(halyx_usb_frame_length_allowed(kHalyxUsbMaxFrame + 1));
    // The largest 32-bit value has to be compared as unsigned; taken as signed it would be -1 and
    // pass a plain upper limit.
    EXPECT_FALSE(halyx_usb_frame_length_allowed(0xffffffffu));
}

} // namespace
