/* UDP transport: the "nobox" classes udpsender (queues datagrams and sends
   them to one host and port from a thread of its own), udpreceiver (one per
   port, shared, listening on a thread of its own and handing each datagram
   to its clients), udpdatagram (a byte buffer with a length) and udpclient.
   They are made by class name and driven by messages. Valid C and C++. */
#ifndef ZOV_UDP_H
#define ZOV_UDP_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* Registers the four classes and starts the socket services. 0. */
ZOV_API long udp_init(void);

/* A receiver's client function, called on the receiver's thread with the
   clients mutex held: it must not add or remove clients. The datagram is
   lent for the call; a client that keeps it retains it (object_retain). */
typedef void (*udpclient_fn)(t_object *owner, t_object *datagram);

ZOV_EXTERN_C_END

#endif
