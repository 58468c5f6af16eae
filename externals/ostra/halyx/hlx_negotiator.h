/* Forming the client's connection to a server location: resolving a
 * DNS-SD service and connecting to the host it names, or, over USB,
 * listening for the desktop to connect through the device link. */
#ifndef HLX_NEGOTIATOR_H
#define HLX_NEGOTIATOR_H

#include "hlx_discovery.h"
#include "hlx_listener.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct HLXClientNegotiator HLXClientNegotiator;
/* A connection formed (status 0, with its one reference) or failed (none). */
typedef void (*HLXNegotiatedFunc)(HLXClientNegotiator *negotiator, HLXConnection *connection, void *data,
                                  apr_status_t status);

enum { HLX_RESOLVE_TIMEOUT_SECONDS = 5 };
#define HLX_NEGOTIATE_CONNECT_TIMEOUT ((apr_interval_time_t)5000000)

struct HLXClientNegotiator {
    apr_pool_t *pool;
    HLXServerLocation *location;
    volatile int busy;
    HLXListeningConnection *usb;
    HLXNegotiatedFunc callback;
    void *data;
};

/* None when the location lacks a name or a domain. */
HLXClientNegotiator *HLXClientNegotiator_Create(const HLXServerLocation *location, HLXNegotiatedFunc callback,
                                                void *data);
void HLXClientNegotiator_Connect(HLXClientNegotiator *negotiator);
void HLXClientNegotiator_Reset(HLXClientNegotiator *negotiator);
void HLXClientNegotiator_Free(HLXClientNegotiator *negotiator);

#ifdef __cplusplus
}
#endif

#endif
