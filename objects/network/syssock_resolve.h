// Name resolution for the network classes: thread-safe, unlike
// syssock_gethostbyname.
#pragma once

#include <netinet/in.h>

// The first IPv4 address of the host name or dotted address.
bool syssock_resolve_ipv4(const char *host, in_addr *out);
