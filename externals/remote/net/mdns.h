#pragma once
// A small multicast DNS client: one PTR query for a service type on every
// usable interface, and the parsing of the answers into entries handed to
// a callback. Parsing never reads outside the datagram it is given.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

/// Entry kinds handed to the callback.
enum mdns_entry_kind {
    MDNS_ENTRY_PTR = 0,  // name from a PTR record
    MDNS_ENTRY_SRV = 1,  // target host of an SRV record
    MDNS_ENTRY_TXT = 2,  // one key and value of a TXT record
    MDNS_ENTRY_AAAA = 3, // IPv6 address
    MDNS_ENTRY_A = 4,    // IPv4 address
};

/// (entry kind, owner name, label or key, value or none, user data).
using mdns_callback = void (*)(int kind, const std::string &owner, const std::string &label,
                               const std::optional<std::string> &value, void *user);

/// One step of a name: a label at `offset` of `length` bytes, or the end
/// (length 0, `offset` just past the terminating zero). `after_pointer` is
/// the position after the first pointer followed in this step, or 0.
struct mdns_substring {
    std::size_t offset;
    std::size_t length;
    std::size_t after_pointer;
};

/// Reads the label or end at `offset`, following up to 16 pointers in a row;
/// false when the name is unreadable there.
bool mdns_get_next_substring(const std::uint8_t *data, std::size_t size, std::size_t offset, mdns_substring *out);
/// The name at `*offset` as text ("a.b.local."), cut at 256 bytes; empty when
/// unreadable. On success `*offset` moves past the name.
std::string mdns_string_extract(const std::uint8_t *data, std::size_t size, std::size_t *offset);
/// Moves `*offset` past the name; false (and `*offset` unchanged) when unreadable.
bool mdns_string_skip(const std::uint8_t *data, std::size_t size, std::size_t *offset);

/// Hands one record to the callback by its type; returns the entries given.
std::size_t handle_mdns_query(const std::uint8_t *data, std::size_t size, std::size_t name_offset, std::uint16_t type,
                              std::size_t data_offset, std::size_t length, mdns_callback callback, void *user);
/// Reads `count` records from `*offset`; returns how many were read whole.
std::size_t mdns_records_parse(const std::uint8_t *data, std::size_t size, std::size_t *offset, std::size_t count,
                               mdns_callback callback, void *user);
/// Parses one received datagram: answers, then authority, then additional records.
void mdns_datagram_parse(const std::uint8_t *data, std::size_t size, mdns_callback callback, void *user);

/// Writes the PTR question for `service` into `buffer`; the size written, or 0
/// when it does not fit.
std::size_t mdns_query_build(std::uint8_t *buffer, std::size_t capacity, const std::string &service,
                             std::uint16_t question_class);
/// One query cycle, receiving until `timeout` seconds pass without an answer.
/// -1 when the interfaces cannot be read or no socket opens, else 0.
int mdns_query(const std::string &service, int timeout, mdns_callback callback, void *user);

/// Copies `length` bytes of `text` into `destination`, cut to fit with a
/// terminating zero; returns the bytes copied.
std::size_t cpystr(char *destination, std::size_t capacity, const char *text, std::size_t length);
