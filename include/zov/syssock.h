/* Thin wrappers of the system's socket calls for the network classes.
   Sockets are made close-on-exec. Valid C and C++. */
#ifndef ZOV_SYSSOCK_H
#define ZOV_SYSSOCK_H

#include "zov/types.h"

#include <netdb.h>
#include <netinet/in.h>
#include <stdint.h>
#include <sys/socket.h>

ZOV_EXTERN_C_BEGIN

/* Once per process: the broken-pipe signal is ignored. 0. */
ZOV_API long syssock_init(void);
/* The descriptor, or -1. */
ZOV_API int syssock_socket(int family, int type, int protocol);
ZOV_API int syssock_setsockopt(int s, int level, int option, const void *value, socklen_t length);
ZOV_API int syssock_bind(int s, const struct sockaddr_in *address);
ZOV_API uint16_t syssock_htons(uint16_t value);
ZOV_API uint32_t syssock_htonl(uint32_t value);
/* The byte count, or -1. */
ZOV_API long syssock_recvfrom(int s, void *buffer, long size, int flags, struct sockaddr_in *address,
                              socklen_t *address_length);
ZOV_API long syssock_sendto(int s, const void *bytes, long length, int flags, const struct sockaddr_in *address,
                            socklen_t address_length);
/* Shuts both directions down, then closes. */
ZOV_API void syssock_close(int s);
/* Port reuse (SO_REUSEPORT) on. */
ZOV_API int syssock_reuseaddr(int s);
/* The resolver's entry, or null; not safe on several threads at once. */
ZOV_API struct hostent *syssock_gethostbyname(const char *name);
/* Sets the family and clears the padding. */
ZOV_API void syssock_setfamily(struct sockaddr_in *address, int family);
/* In network order. */
ZOV_API void syssock_setip(struct sockaddr_in *address, uint32_t ip);
ZOV_API void syssock_setport(struct sockaddr_in *address, uint16_t port);

ZOV_EXTERN_C_END

#endif
