#include "mdns.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <vector>

namespace {

constexpr std::size_t name_text_limit = 256;
constexpr std::size_t entry_text_limit = 1023;
constexpr int pointer_limit = 16;
constexpr int label_limit = 64;
constexpr std::size_t txt_string_limit = 128;
constexpr std::size_t max_sockets = 32;
constexpr std::size_t buffer_size = 2048;
constexpr std::uint16_t mdns_port = 5353;

constexpr std::uint16_t type_a = 1;
constexpr std::uint16_t type_ptr = 12;
constexpr std::uint16_t type_txt = 16;
constexpr std::uint16_t type_aaaa = 28;
constexpr std::uint16_t type_srv = 33;

std::uint16_t read16(const std::uint8_t *p)
{
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

void write16(std::uint8_t *p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v >> 8);
    p[1] = static_cast<std::uint8_t>(v);
}

// Walks a whole name; `text` may be null when only skipping.
bool name_walk(const std::uint8_t *data, std::size_t size, std::size_t *offset, std::string *text)
{
    std::size_t position = *offset;
    std::size_t after = 0;
    int labels = 0;
    for (;;) {
        mdns_substring sub;
        if (!mdns_get_next_substring(data, size, position, &sub))
            return false;
        if (!after && sub.after_pointer)
            after = sub.after_pointer;
        if (sub.length == 0) {
            if (!after)
                after = sub.offset;
            break;
        }
        if (++labels > label_limit)
            return false;
        if (text) {
            std::size_t room = name_text_limit - std::min(name_text_limit, text->size());
            text->append(reinterpret_cast<const char *>(data + sub.offset), std::min(sub.length, room));
            if (text->size() < name_text_limit)
                text->push_back('.');
        }
        position = sub.offset + sub.length;
    }
    *offset = after;
    return true;
}

std::string cut(std::string text, std::size_t limit)
{
    if (text.size() > limit)
        text.resize(limit);
    return text;
}

void txt_parse(const std::uint8_t *data, std::size_t begin, std::size_t end, const std::string &owner,
               mdns_callback callback, void *user, std::size_t *entries)
{
    std::size_t position = begin;
    for (std::size_t taken = 0; position < end && taken < txt_string_limit; ++taken) {
        std::size_t length = data[position];
        if (length > end - position - 1)
            return;
        const char *text = reinterpret_cast<const char *>(data + position + 1);
        position += 1 + length;
        const char *equals = static_cast<const char *>(std::memchr(text, '=', length));
        if (!equals || equals == text)
            continue;
        if (!std::all_of(text, equals, [](char c) { return c >= 0x20 && c <= 0x7E; }))
            continue;
        std::string key = cut(std::string(text, equals), entry_text_limit);
        std::string value = cut(std::string(equals + 1, text + length), entry_text_limit);
        callback(MDNS_ENTRY_TXT, owner, key, value.empty() ? std::nullopt : std::optional<std::string>(value), user);
        ++*entries;
    }
}

bool set_option(int fd, int level, int name, const void *value, socklen_t size)
{
    return ::setsockopt(fd, level, name, value, size) == 0;
}

int open_ipv4(const sockaddr_in *address)
{
    int fd = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (fd < 0)
        return -1;
    int on = 1;
    unsigned char ttl = 1, loop = 1;
    set_option(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    set_option(fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
    set_option(fd, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl);
    set_option(fd, IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof loop);
    ip_mreq membership{};
    membership.imr_multiaddr.s_addr = htonl((224u << 24) | 251u);
    membership.imr_interface = address->sin_addr;
    sockaddr_in any{};
    any.sin_family = AF_INET;
    if (!set_option(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership) ||
        !set_option(fd, IPPROTO_IP, IP_MULTICAST_IF, &address->sin_addr, sizeof address->sin_addr) ||
        ::bind(fd, reinterpret_cast<sockaddr *>(&any), sizeof any) != 0) {
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
}

int open_ipv6()
{
    int fd = ::socket(AF_INET6, SOCK_DGRAM, IPPROTO_UDP);
    if (fd < 0)
        return -1;
    int on = 1, hops = 1, loop = 1;
    unsigned int interface = 0;
    set_option(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    set_option(fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
    set_option(fd, IPPROTO_IPV6, IPV6_MULTICAST_HOPS, &hops, sizeof hops);
    set_option(fd, IPPROTO_IPV6, IPV6_MULTICAST_LOOP, &loop, sizeof loop);
    ipv6_mreq membership{};
    inet_pton(AF_INET6, "ff02::fb", &membership.ipv6mr_multiaddr);
    membership.ipv6mr_interface = 0;
    sockaddr_in6 any{};
    any.sin6_family = AF_INET6;
    any.sin6_addr = in6addr_any;
    if (!set_option(fd, IPPROTO_IPV6, IPV6_JOIN_GROUP, &membership, sizeof membership) ||
        !set_option(fd, IPPROTO_IPV6, IPV6_MULTICAST_IF, &interface, sizeof interface) ||
        ::bind(fd, reinterpret_cast<sockaddr *>(&any), sizeof any) != 0) {
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
}

bool is_loopback6(const in6_addr &a)
{
    static const std::uint8_t mapped[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 127, 0, 0, 1};
    return IN6_IS_ADDR_LOOPBACK(&a) || std::memcmp(a.s6_addr, mapped, 16) == 0;
}

void send_failed(const char *reason)
{
    std::printf("Failed to send mDNS query: %s\n", reason);
    std::fflush(stdout);
}

void send_query(int fd, int family, const std::string &service, std::uint8_t *buffer)
{
    sockaddr_storage own{};
    socklen_t own_size = sizeof own;
    if (::getsockname(fd, reinterpret_cast<sockaddr *>(&own), &own_size) != 0)
        return send_failed(std::strerror(errno));
    std::uint16_t port = family == AF_INET ? ntohs(reinterpret_cast<sockaddr_in *>(&own)->sin_port)
                                           : ntohs(reinterpret_cast<sockaddr_in6 *>(&own)->sin6_port);
    std::size_t size = mdns_query_build(buffer, buffer_size, service, port == mdns_port ? 1 : 0x8001);
    if (!size)
        return send_failed(std::strerror(ENOBUFS));
    sockaddr_storage to{};
    socklen_t to_size;
    if (family == AF_INET) {
        auto *v4 = reinterpret_cast<sockaddr_in *>(&to);
        v4->sin_family = AF_INET;
        v4->sin_port = htons(mdns_port);
        v4->sin_addr.s_addr = htonl((224u << 24) | 251u);
        to_size = sizeof *v4;
    } else {
        auto *v6 = reinterpret_cast<sockaddr_in6 *>(&to);
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(mdns_port);
        inet_pton(AF_INET6, "ff02::fb", &v6->sin6_addr);
        to_size = sizeof *v6;
    }
    if (::sendto(fd, buffer, size, 0, reinterpret_cast<sockaddr *>(&to), to_size) < 0)
        send_failed(std::strerror(errno));
}

} // namespace

bool mdns_get_next_substring(const std::uint8_t *data, std::size_t size, std::size_t offset, mdns_substring *out)
{
    out->after_pointer = 0;
    for (int pointers = 0;; ++pointers) {
        if (offset >= size)
            return false;
        std::uint8_t byte = data[offset];
        if (byte < 0xC0) {
            out->offset = offset + 1;
            out->length = byte;
            // A label must lie inside the datagram; the end has no bytes.
            return byte <= size - offset - 1;
        }
        if (pointers == pointer_limit || size - offset < 2)
            return false;
        if (!out->after_pointer)
            out->after_pointer = offset + 2;
        offset = read16(data + offset) & 0x3FFF;
    }
}

std::string mdns_string_extract(const std::uint8_t *data, std::size_t size, std::size_t *offset)
{
    std::string text;
    if (!name_walk(data, size, offset, &text))
        return {};
    return text;
}

bool mdns_string_skip(const std::uint8_t *data, std::size_t size, std::size_t *offset)
{
    return name_walk(data, size, offset, nullptr);
}

std::size_t handle_mdns_query(const std::uint8_t *data, std::size_t size, std::size_t name_offset, std::uint16_t type,
                              std::size_t data_offset, std::size_t length, mdns_callback callback, void *user)
{
    std::size_t position = name_offset;
    std::string owner = cut(mdns_string_extract(data, size, &position), entry_text_limit);
    std::size_t entries = 0;
    auto give = [&](int kind, const std::string &label, const std::string &value) {
        callback(kind, owner, label, value, user);
        ++entries;
    };
    char address[INET6_ADDRSTRLEN];
    switch (type) {
    case type_a:
        // A malformed address gives nothing: 0.0.0.0 would reach this machine.
        if (length == 4 && inet_ntop(AF_INET, data + data_offset, address, sizeof address))
            give(MDNS_ENTRY_A, "ip", address);
        break;
    case type_ptr: {
        std::size_t at = data_offset;
        give(MDNS_ENTRY_PTR, "name", length >= 2 ? mdns_string_extract(data, size, &at) : std::string());
        break;
    }
    case type_txt:
        txt_parse(data, data_offset, std::min(data_offset + length, size), owner, callback, user, &entries);
        break;
    case type_aaaa:
        if (length == 16 && inet_ntop(AF_INET6, data + data_offset, address, sizeof address))
            give(MDNS_ENTRY_AAAA, "ip", address);
        else
            give(MDNS_ENTRY_AAAA, "ip", "::");
        break;
    case type_srv: {
        std::size_t at = data_offset + 6;
        give(MDNS_ENTRY_SRV, "name", length >= 8 ? mdns_string_extract(data, size, &at) : std::string());
        break;
    }
    default:
        break;
    }
    return entries;
}

std::size_t mdns_records_parse(const std::uint8_t *data, std::size_t size, std::size_t *offset, std::size_t count,
                               mdns_callback callback, void *user)
{
    std::size_t parsed = 0;
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t name_offset = *offset;
        mdns_string_skip(data, size, offset);
        if (*offset > size || size - *offset < 10)
            break;
        const std::uint8_t *fixed = data + *offset;
        std::uint16_t type = read16(fixed);
        std::uint16_t length = read16(fixed + 8);
        *offset += 10;
        if (length <= size - *offset) {
            ++parsed;
            handle_mdns_query(data, size, name_offset, type, *offset, length, callback, user);
        }
        *offset += length;
    }
    return parsed;
}

void mdns_datagram_parse(const std::uint8_t *data, std::size_t size, mdns_callback callback, void *user)
{
    if (size < 12)
        return;
    std::uint16_t questions = read16(data + 4);
    std::uint16_t answers = read16(data + 6);
    std::uint16_t authority = read16(data + 8);
    std::uint16_t additional = read16(data + 10);
    if (questions > 1)
        return;
    std::size_t offset = 12;
    if (questions == 1) {
        if (!mdns_string_skip(data, size, &offset) || size - offset < 4)
            return;
        offset += 4;
    }
    if (mdns_records_parse(data, size, &offset, answers, callback, user) != answers)
        return;
    if (mdns_records_parse(data, size, &offset, authority, callback, user) != authority)
        return;
    mdns_records_parse(data, size, &offset, additional, callback, user);
}

std::size_t mdns_query_build(std::uint8_t *buffer, std::size_t capacity, const std::string &service,
                             std::uint16_t question_class)
{
    if (capacity < 17 || service.size() > capacity - 17)
        return 0;
    std::memset(buffer, 0, 12);
    write16(buffer + 4, 1);
    std::size_t at = 12;
    std::string name = service;
    if (!name.empty() && name.back() == '.')
        name.pop_back();
    std::size_t start = 0;
    while (start <= name.size() && !name.empty()) {
        std::size_t dot = name.find('.', start);
        std::size_t end = dot == std::string::npos ? name.size() : dot;
        std::size_t length = end - start;
        if (length > 63 || length + 1 > capacity - at - 5)
            return 0;
        buffer[at++] = static_cast<std::uint8_t>(length);
        std::memcpy(buffer + at, name.data() + start, length);
        at += length;
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    buffer[at++] = 0;
    write16(buffer + at, type_ptr);
    write16(buffer + at + 2, question_class);
    return at + 4;
}

int mdns_query(const std::string &service, int timeout, mdns_callback callback, void *user)
{
    ifaddrs *interfaces = nullptr;
    if (::getifaddrs(&interfaces) != 0) {
        std::printf("Unable to get interface addresses\n");
        std::fflush(stdout);
        return -1;
    }
    std::vector<std::pair<int, int>> sockets; // descriptor, family
    for (ifaddrs *i = interfaces; i && sockets.size() < max_sockets; i = i->ifa_next) {
        if (!i->ifa_addr)
            continue;
        int fd = -1;
        if (i->ifa_addr->sa_family == AF_INET) {
            auto *v4 = reinterpret_cast<sockaddr_in *>(i->ifa_addr);
            if (v4->sin_addr.s_addr == htonl(INADDR_LOOPBACK))
                continue;
            fd = open_ipv4(v4);
        } else if (i->ifa_addr->sa_family == AF_INET6) {
            if (is_loopback6(reinterpret_cast<sockaddr_in6 *>(i->ifa_addr)->sin6_addr))
                continue;
            fd = open_ipv6();
        } else {
            continue;
        }
        if (fd >= 0)
            sockets.emplace_back(fd, i->ifa_addr->sa_family);
    }
    ::freeifaddrs(interfaces);
    if (sockets.empty())
        return -1;

    std::vector<std::uint8_t> buffer(buffer_size);
    for (auto [fd, family] : sockets)
        send_query(fd, family, service, buffer.data());

    std::vector<pollfd> waits;
    for (auto [fd, family] : sockets)
        waits.push_back({fd, POLLIN, 0});
    for (;;) {
        for (auto &w : waits)
            w.revents = 0;
        int ready = ::poll(waits.data(), waits.size(), timeout * 1000);
        if (ready <= 0)
            break;
        for (auto &w : waits) {
            // An error is read off too, or the wait would wake at once forever.
            if (!w.revents)
                continue;
            ssize_t got = ::recv(w.fd, buffer.data(), buffer.size(), 0);
            if (got > 0)
                mdns_datagram_parse(buffer.data(), static_cast<std::size_t>(got), callback, user);
        }
    }
    for (auto [fd, family] : sockets)
        ::close(fd);
    return 0;
}

std::size_t cpystr(char *destination, std::size_t capacity, const char *text, std::size_t length)
{
    if (!capacity)
        return 0;
    std::size_t n = std::min(length, capacity - 1);
    std::memcpy(destination, text, n);
    destination[n] = 0;
    return n;
}
