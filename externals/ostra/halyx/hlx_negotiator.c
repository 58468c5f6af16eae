/*
 * Makes one attempt at a time, guarded by busy, and sends its outcome through report. A USB
 * location starts a listener whose thread reports each peer; any other location is resolved first,
 * and the resolve thread then connects. An attempt that cannot start is reported on the caller's
 * thread, before HLXClientNegotiator_Connect returns. HLXClientNegotiator_Reset ends either kind
 * and makes the negotiator ready for another.
 */
#include "hlx_negotiator.h"

#include "hlx_log.h"

#include <stdlib.h>

HLXClientNegotiator *HLXClientNegotiator_Create(const HLXServerLocation *location, HLXNegotiatedFunc callback,
                                                void *data)
{
    if (!location || !location->name || !location->domain)
        return NULL;
    HLXClientNegotiator *n = calloc(1, sizeof *n);
    apr_pool_create(&n->pool, NULL);
    n->location = HLXServerLocation_Copy(location);
    n->callback = callback;
    n->data = data;
    return n;
}

/* The connection's reference passes to the callback; with no callback nobody would own it, so it
   is released here. */
static void report(HLXClientNegotiator *n, HLXConnection *c, apr_status_t status)
{
    if (n->callback)
        n->callback(n, c, n->data, status);
    else
        HLXConnection_Release(c);
}

/* Runs on the service's resolve thread. */
static void resolved(HLXBonjourService *service, const char *host, uint16_t port, void *data)
{
    (void)service;
    HLXClientNegotiator *n = data;
    /* Stays the reported status when no host was resolved, since no connect then runs to replace
       it. */
    apr_status_t status = APR_TIMEUP;
    HLXConnection *c = NULL;
    if (host)
        c = HLXConnection_CreateAndConnect(host, port, HLX_NEGOTIATE_CONNECT_TIMEOUT, &status);
    /* Cleared before the report, so the callback finds the negotiator idle. */
    n->busy = 0;
    if (!c) {
        char text[256];
        HLXError_Log(1, "HLXClientNegotiator_BonjourResolutionCallback: Error connecting to server %d: %s\n", status,
                     HLXStrError(status, text, sizeof text));
    }
    report(n, c, c ? APR_SUCCESS : status);
}

/* Runs on the USB listener's thread; busy stays set while it listens. */
static void usb_accepted(HLXConnection *c, void *data)
{
    report(data, c, APR_SUCCESS);
}

static void connect_usb(HLXClientNegotiator *n)
{
    n->usb = HLXListeningConnection_USBCreate();
    const apr_status_t rv = HLXListeningConnection_USBAccept(n->usb, usb_accepted, n);
    if (rv != APR_SUCCESS) {
        char text[256];
        HLXError_Log(1, "HLXClientNegotiator_USBResolve: Error accepting USB socket connection %d: %s\n", rv,
                     HLXStrError(rv, text, sizeof text));
        n->busy = 0;
        report(n, NULL, rv);
    }
}

static void connect_bonjour(HLXClientNegotiator *n)
{
    HLXBonjourService *service = n->location->service;
    if (!service) {
        n->busy = 0;
        report(n, NULL, APR_EINVAL);
        return;
    }
    const int error = HLXBonjourService_Resolve(service, HLX_RESOLVE_TIMEOUT_SECONDS, resolved, n);
    if (error != 0) {
        /* No resolution runs, so no callback would come: report it here. */
        n->busy = 0;
        report(n, NULL, (apr_status_t)error);
    }
}

void HLXClientNegotiator_Connect(HLXClientNegotiator *n)
{
    if (!n || n->busy)
        return;
    /* Set before the attempt starts, because resolved clears it on another thread; set afterwards,
       it could overwrite a quick result and block later attempts. */
    n->busy = 1;
    if (n->location->kind == HLX_LOCATION_USB)
        connect_usb(n);
    else
        connect_bonjour(n);
}

void HLXClientNegotiator_Reset(HLXClientNegotiator *n)
{
    if (!n)
        return;
    n->busy = 0;
    /* Joins the listener's thread, so no usb_accepted runs after this. For that reason a reset
       must not come from the callback on that thread. */
    HLXListeningConnection_Free(n->usb);
    n->usb = NULL;
    /* A resolution's thread is joined even when it has already reported:
     * the service must not be freed or reused under it. */
    HLXBonjourService_Reset(n->location->service);
}

void HLXClientNegotiator_Free(HLXClientNegotiator *n)
{
    if (!n)
        return;
    /* Both threads use the negotiator and its location, so they have to end before either is
       freed. */
    HLXClientNegotiator_Reset(n);
    HLXServerLocation_Free(n->location);
    apr_pool_destroy(n->pool);
    free(n);
}
