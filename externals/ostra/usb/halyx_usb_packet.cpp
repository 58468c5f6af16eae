/*
 * Builds the requests sent to usbmuxd and decodes what comes back. A request is put together body
 * first, then the header words are filled in, since the length covers both. For incoming data the
 * caller passes 16 bytes to the header check, reads the body whose size that check has bounded,
 * and hands the body to the reply or event parser. Both parsers go through one dictionary reader,
 * so malformed XML or a different root type ends as a plain failure. No state is kept between
 * calls.
 */
#include "halyx_usb_packet.h"

#include <plist/plist.h>

#include <cstring>
#include <memory>

namespace {

struct plist_release {
    void operator()(void *p) const { plist_free(static_cast<plist_t>(p)); }
};
using plist_ptr = std::unique_ptr<void, plist_release>;

void put_word(std::vector<uint8_t> &out, size_t at, uint32_t v)
{
    // Lowest byte first on hosts of either byte order: 16 becomes 10 00 00 00 in hex. The vector
    // must already reach at + 4.
    for (int i = 0; i < 4; ++i)
        out[at + i] = uint8_t(v >> (8 * i));
}

uint32_t get_word(const uint8_t *p)
{
    // Each byte is widened before its shift; otherwise it would promote to a signed int, and a top
    // byte of 0x80 or more would not fit after a shift by 24.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The body as a dictionary, or none.
plist_ptr parse_dict(const std::vector<uint8_t> &body)
{
    plist_t p = nullptr;
    if (!body.empty())
        plist_from_xml(reinterpret_cast<const char *>(body.data()), (uint32_t)body.size(), &p);
    // Ownership is taken before the type is tested, so a root that is not a dictionary is freed on
    // the way out.
    plist_ptr owned(p);
    return p && plist_get_node_type(p) == PLIST_DICT ? std::move(owned) : plist_ptr();
}

bool string_is(plist_t dict, const char *key, const char *value)
{
    plist_t item = plist_dict_get_item(dict, key);
    if (!item || plist_get_node_type(item) != PLIST_STRING)
        return false;
    // The pointer belongs to the node, so it is not freed and lasts only as long as the
    // dictionary.
    const char *s = plist_get_string_ptr(item, nullptr);
    return s && std::strcmp(s, value) == 0;
}

bool integer(plist_t dict, const char *key, uint64_t *value)
{
    plist_t item = plist_dict_get_item(dict, key);
    if (!item || plist_get_node_type(item) != PLIST_UINT)
        return false;
    // Reached only for an integer node; on the false returns *value keeps what the caller put
    // there.
    plist_get_uint_val(item, value);
    return true;
}

} // namespace

const char *halyx_usb_message_name(int code)
{
    static const char *const names[] = {"", "Result", "Connect", "Listen", "Attached", "Detached"};
    return code >= 1 && code <= 5 ? names[code] : "";
}

std::vector<uint8_t> halyx_usb_packet(int mode, int code, uint32_t tag, int64_t device_id)
{
    std::vector<uint8_t> out(16, 0);
    if (mode == HALYX_USB_PLIST) {
        plist_ptr dict(plist_new_dict());
        plist_t d = static_cast<plist_t>(dict.get());
        // The dictionary takes over each node it is given, so releasing the dictionary frees them
        // all.
        plist_dict_set_item(d, "MessageType", plist_new_string(halyx_usb_message_name(code)));
        plist_dict_set_item(d, "ProgName", plist_new_string("Zov"));
        plist_dict_set_item(d, "ClientVersionString", plist_new_string("Ostra 1.2.0"));
        if (code == HALYX_USB_CONNECT) {
            plist_dict_set_item(d, "DeviceID", plist_new_uint((uint64_t)device_id));
            plist_dict_set_item(d, "PortNumber", plist_new_uint(10505)); // 2345, byte-swapped
        }
        char *xml = nullptr;
        uint32_t length = 0;
        plist_to_xml(d, &xml, &length);
        if (xml)
            out.insert(out.end(), xml, xml + length);
        plist_to_xml_free(xml);
    }
    // Written last because the length counts the header too: 300 bytes of XML give 316.
    put_word(out, 0, (uint32_t)out.size());
    put_word(out, 4, mode == HALYX_USB_PLIST ? 1 : 0);
    // In property-list mode the header names only the kind of packet; the actual request is the
    // MessageType inside the body.
    put_word(out, 8, mode == HALYX_USB_PLIST ? (uint32_t)HALYX_USB_PLIST_MESSAGE : (uint32_t)code);
    put_word(out, 12, tag);
    return out;
}

bool halyx_usb_read_header(const uint8_t *bytes, int mode, halyx_usb_header *h)
{
    h->length = get_word(bytes);
    h->version = get_word(bytes + 4);
    h->message = get_word(bytes + 8);
    h->tag = get_word(bytes + 12);
    // The lower bound is tested first, so length - 16 cannot wrap. Accepted lengths run from 17, a
    // one-byte body, to 1048592.
    return h->version == (uint32_t)mode && h->length >= 17 && h->length - 16 <= kHalyxUsbMaxBody;
}

bool halyx_usb_reply_succeeded(const std::vector<uint8_t> &body)
{
    plist_ptr dict = parse_dict(body);
    uint64_t number = 1;
    return dict && string_is(static_cast<plist_t>(dict.get()), "MessageType", "Result") &&
           integer(static_cast<plist_t>(dict.get()), "Number", &number) && number == 0;
}

int halyx_usb_parse_event(const std::vector<uint8_t> &body, int64_t *device_id)
{
    plist_ptr dict = parse_dict(body);
    if (!dict)
        return 0;
    plist_t d = static_cast<plist_t>(dict.get());
    uint64_t id = 0;
    if (!integer(d, "DeviceID", &id))
        return 0;
    const int kind = string_is(d, "MessageType", "Attached")   ? HALYX_USB_ATTACHED
                     : string_is(d, "MessageType", "Detached") ? HALYX_USB_DETACHED
                                                               : 0;
    // The caller's id is written only for a recognised event; with a result of 0 it is unchanged.
    if (kind)
        *device_id = (int64_t)id;
    return kind;
}

bool halyx_usb_frame_length_allowed(uint32_t length)
{
    return length >= 1 && length <= kHalyxUsbMaxFrame;
}
