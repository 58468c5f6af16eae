// The socket wrappers, and name resolution for the senders.
#include "zov/syssock.h"

#include "objects/network/syssock_resolve.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstring>
#include <mutex>
#include <unistd.h>

bool syssock_resolve_ipv4(const char *host, in_addr *out)
{
    if (!host || !out)
        return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo *found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found)
        return false;
    *out = reinterpret_cast<const sockaddr_in *>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

extern "C" {

long syssock_init(void)
{
    static std::once_flag once;
    std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
    return 0;
}

int syssock_socket(int family, int type, int protocol)
{
    return ::socket(family, type | SOCK_CLOEXEC, protocol);
}

int syssock_setsockopt(int s, int level, int option, const void *value, socklen_t length)
{
    return ::setsockopt(s, level, option, value, length);
}

int syssock_bind(int s, const struct sockaddr_in *address)
{
    return ::bind(s, reinterpret_cast<const sockaddr *>(address), sizeof(sockaddr_in));
}

uint16_t syssock_htons(uint16_t value)
{
    return htons(value);
}

uint32_t syssock_htonl(uint32_t value)
{
    return htonl(value);
}

long syssock_recvfrom(int s, void *buffer, long size, int flags, struct sockaddr_in *address,
                      socklen_t *address_length)
{
    return ::recvfrom(s, buffer, static_cast<size_t>(size), flags, reinterpret_cast<sockaddr *>(address),
                      address_length);
}

long syssock_sendto(int s, const void *bytes, long length, int flags, const struct sockaddr_in *address,
                    socklen_t address_length)
{
    return ::sendto(s, bytes, static_cast<size_t>(length), flags, reinterpret_cast<const sockaddr *>(address),
                    address_length);
}

void syssock_close(int s)
{
    ::shutdown(s, SHUT_RDWR);
    ::close(s);
}

int syssock_reuseaddr(int s)
{
    int on = 1;
    return ::setsockopt(s, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
}

struct hostent *syssock_gethostbyname(const char *name)
{
    return name ? ::gethostbyname(name) : nullptr;
}

void syssock_setfamily(struct sockaddr_in *address, int family)
{
    address->sin_family = static_cast<sa_family_t>(family);
    std::memset(address->sin_zero, 0, sizeof address->sin_zero);
}

void syssock_setip(struct sockaddr_in *address, uint32_t ip)
{
    address->sin_addr.s_addr = ip;
}

void syssock_setport(struct sockaddr_in *address, uint16_t port)
{
    address->sin_port = port;
}

}
