// The packets spoken with usbmuxd: a 16-byte header of little-endian words
// (length, version, message, tag) and, in the property-list mode, an XML
// property list holding a dictionary. Also the limits a peer's announced
// lengths are held to.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum { HALYX_USB_BINARY = 0, HALYX_USB_PLIST = 1 };
enum {
    HALYX_USB_RESULT = 1,
    HALYX_USB_CONNECT = 2,
    HALYX_USB_LISTEN = 3,
    HALYX_USB_ATTACHED = 4,
    HALYX_USB_DETACHED = 5,
    HALYX_USB_PLIST_MESSAGE = 8,
};

// A usbmuxd body above this fails the read.
constexpr uint32_t kHalyxUsbMaxBody = 1u << 20;
// A bridged frame above this ends the pump, as the protocol's own frame limit.
constexpr uint32_t kHalyxUsbMaxFrame = 64u << 20;

struct halyx_usb_header {
    uint32_t length = 0, version = 0, message = 0, tag = 0;
};

// The property-list name of a message code; "" for any other code.
const char *halyx_usb_message_name(int code);

// A request in `mode` with tag `tag`; "Connect" carries the device and port 2345.
std::vector<uint8_t> halyx_usb_packet(int mode, int code, uint32_t tag, int64_t device_id);

// The header of 16 received bytes; false when its version is not `mode`, it
// has no body or its body is above the limit.
bool halyx_usb_read_header(const uint8_t *bytes, int mode, halyx_usb_header *header);

// A reply body that is a dictionary of "MessageType" "Result" and "Number" 0.
bool halyx_usb_reply_succeeded(const std::vector<uint8_t> &body);

// An "Attached" or "Detached" event with an integer "DeviceID"; 0 for anything else.
int halyx_usb_parse_event(const std::vector<uint8_t> &body, int64_t *device_id);

// A frame length a pump copies: 1 to the frame limit.
bool halyx_usb_frame_length_allowed(uint32_t length);
