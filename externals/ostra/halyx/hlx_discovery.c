/*
 * Watches the network for services of one type through DNS-SD, keeps one location per name and
 * domain, and resolves a service to a host and port. A browse thread processes the library's
 * replies and hands them to the browser's callback, for a locator HLXServerLocator_HandleBrowse,
 * which updates the table and list under the locator's lock and tells the locator's own callback.
 * Resolving runs on a separate thread for the service and reports through another callback. Both
 * threads wait in slices and watch a flag, so stopping clears the flag, joins the thread and then
 * releases the library's reference.
 */
#include "hlx_discovery.h"

#include "hlx_log.h"

#include <apr_strings.h>
#include <arpa/inet.h>
#include <dns_sd.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>

enum { HLX_LOCATION_KEY_MAX = 255 };

static const char *dnssd_error(DNSServiceErrorType error)
{
    return error == kDNSServiceErr_NoError ? "no error" : error == kDNSServiceErr_Unsupported ? "unsupported"
                                                                                               : "DNS-SD error";
}

/* Waits for a reference's socket; 1 readable, 0 time-out, -1 failure. */
/* Waits up to the time given for the reference's socket, in short slices
 * while the flag holds, so stopping only has to clear the flag: avahi's
 * library must find the descriptor whole when the reference is released
 * (it writes to the other end and asserts), so it is never shut down to
 * wake the thread. -1 on failure, 0 when the time passed or the flag was
 * cleared. */
static int wait_readable(void *ref, int milliseconds, volatile int *keep_waiting)
{
    struct pollfd p = {DNSServiceRefSockFD(ref), POLLIN, 0};
    if (p.fd < 0)
        return -1;
    /* A wait of 250 ms is made of polls of 100, 100 and 50; then left falls to -50 and the loop
       ends. A time of zero or less returns 0 without polling. */
    for (int left = milliseconds; left > 0 && *keep_waiting; left -= HLX_DISCOVERY_WAIT_SLICE) {
        const int n = poll(&p, 1, left < HLX_DISCOVERY_WAIT_SLICE ? left : HLX_DISCOVERY_WAIT_SLICE);
        if (n < 0)
            return -1;
        if (n == 0)
            continue;
        /* An error flag that comes together with POLLIN still counts as readable, so the caller
           goes on to DNSServiceProcessResult and learns of a failure from its result. */
        if ((p.revents & (POLLERR | POLLHUP | POLLNVAL)) && !(p.revents & POLLIN))
            return -1;
        return 1;
    }
    return 0;
}

/* Browsing. */

static void DNSSD_API browse_reply(DNSServiceRef ref, DNSServiceFlags flags, uint32_t interfaceIndex,
                                   DNSServiceErrorType error, const char *name, const char *type, const char *domain,
                                   void *context)
{
    (void)ref;
    /* The library calls this from inside DNSServiceProcessResult, so it runs on the browse thread
       with the browser's lock held. */
    HLXBonjourBrowser *b = context;
    if (error != kDNSServiceErr_NoError) {
        HLXError_Log(1, "HLXBonjourBrowser_ResponseCallback DNSError: %d, %s\n", error, dnssd_error(error));
        return;
    }
    if (!b->callback)
        return;
    const int added = (flags & kDNSServiceFlagsAdd) != 0;
    HLXError_Log(3,
                 added ? "HLXBonjourBrowser_ResponseCallback Discovered Bonjour Service: %s %s %s\n"
                       : "HLXBonjourBrowser_ResponseCallback Removed Bonjour Service: %s %s %s\n",
                 name, type, domain);
    b->callback(b, name, type, domain, interfaceIndex, added ? HLX_BROWSE_ADDED : HLX_BROWSE_REMOVED, b->data);
}

/* Used for the first start on the caller's thread and for restarts on the browse thread. b->ref is
   set only on success, so after a failure it stays NULL. Interface 0 and a NULL domain stand for
   all interfaces and the default domains. */
static int browse(HLXBonjourBrowser *b)
{
    DNSServiceRef ref = NULL;
    const DNSServiceErrorType error = DNSServiceBrowse(&ref, 0, 0, b->type, NULL, browse_reply, b);
    if (error != kDNSServiceErr_NoError) {
        HLXError_Log(1, "HLXBonjourBrowser_Start DNSError: %d, %s\n", error, dnssd_error(error));
        return error;
    }
    b->ref = ref;
    HLXError_Log(3, "HLXBonjourBrowser_Start: Initiated browsing for services of type: %s\n", b->type);
    return 0;
}

/* A time-out only begins the next wait. A failed poll ends the thread, while a failed processing
   call makes it open a new browse and carry on. */
static void *APR_THREAD_FUNC browse_proc(apr_thread_t *thread, void *data)
{
    (void)thread;
    HLXBonjourBrowser *b = data;
    while (b->running) {
        const int ready = wait_readable(b->ref, 1000, &b->running);
        if (ready < 0) {
            if (b->running)
                HLXError_Log(0, "HLXBonjourBrowser_BrowseThreadProc Select Error %d: %s\n", -1, "poll failed");
            break;
        }
        if (!ready)
            continue;
        /* Stop clears the flag under this same lock, so the second test matters: a processing call
           already running ends first, and none starts afterwards. */
        apr_thread_mutex_lock(b->lock);
        DNSServiceErrorType error = kDNSServiceErr_NoError;
        if (b->running)
            error = DNSServiceProcessResult(b->ref);
        apr_thread_mutex_unlock(b->lock);
        if (error != kDNSServiceErr_NoError && b->running) {
            HLXError_Log(1, "HLXBonjourBrowser_BrowseThreadProc DNSError: %d, %s\n", error, dnssd_error(error));
            /* b->ref is cleared so that Stop does not release it a second time if the restart
               fails. HLX_BROWSE_FAILED goes out before the new browse, so the receiver has dropped
               its old interfaces by the time services are reported anew. */
            DNSServiceRefDeallocate(b->ref);
            b->ref = NULL;
            if (b->callback)
                b->callback(b, NULL, NULL, NULL, 0, HLX_BROWSE_FAILED, b->data);
            HLXError_Log(3, "HLXBonjourBrowser_BrowseThreadProc Restarting Bonjour browser\n");
            /* Browsing again goes on in this thread. */
            if (browse(b) != 0)
                break;
        }
    }
    return NULL;
}

/* The type string and the lock live in the browser's own pool, the struct itself does not. A
   baseType of "_ipp" gives "_ipp._tcp", and NULL gives "_mobilezov._tcp". */
HLXBonjourBrowser *HLXBonjourBrowser_Create(HLXBrowseFunc callback, const char *baseType, void *data)
{
    HLXBonjourBrowser *b = calloc(1, sizeof *b);
    apr_pool_create(&b->pool, NULL);
    apr_thread_mutex_create(&b->lock, APR_THREAD_MUTEX_DEFAULT, b->pool);
    b->type = apr_psprintf(b->pool, "%s._tcp", baseType ? baseType : "_mobilezov");
    b->callback = callback;
    b->data = data;
    return b;
}

/* Returns 0 for a NULL or already started browser, otherwise the result of the first browse. That
   browse is made on the caller's thread, so a failure can be returned before any thread exists. */
int HLXBonjourBrowser_Start(HLXBonjourBrowser *b)
{
    if (!b || b->thread)
        return 0;
    /* Set before the thread is created, because browse_proc leaves at once when it finds the flag
       cleared. */
    b->running = 1;
    const int error = browse(b);
    if (error != 0) {
        b->running = 0;
        return error;
    }
    apr_thread_create(&b->thread, NULL, browse_proc, b, b->pool);
    return 0;
}

/* Must not be called from the browser's callback, which runs on the thread joined here. The
   browser can be started again afterwards. */
void HLXBonjourBrowser_Stop(HLXBonjourBrowser *b)
{
    if (!b || !b->running)
        return;
    HLXError_Log(3, "HLXBonjourBrowser_Stop: Stopped browsing for services of type: %s\n", b->type);
    apr_thread_mutex_lock(b->lock);
    b->running = 0;
    apr_thread_mutex_unlock(b->lock);
    /* The thread sees the flag within a wait slice; the descriptor is the
     * library's to close. */
    if (b->thread) {
        apr_status_t rv;
        apr_thread_join(&rv, b->thread);
        b->thread = NULL;
    }
    /* Released only after the join, as the thread waits on b->ref without holding the lock. It is
       NULL here if a restart failed. */
    if (b->ref)
        DNSServiceRefDeallocate(b->ref);
    b->ref = NULL;
}

void HLXBonjourBrowser_Free(HLXBonjourBrowser *b)
{
    if (!b)
        return;
    /* Stopping comes first because the lock and the thread are allocated from the pool destroyed
       next. */
    HLXBonjourBrowser_Stop(b);
    apr_pool_destroy(b->pool);
    free(b);
}

/* Services. */

HLXBonjourService *HLXBonjourService_Create(const char *name, const char *type, const char *domain)
{
    if (!name || !type || !domain)
        return NULL;
    HLXBonjourService *s = calloc(1, sizeof *s);
    apr_pool_create(&s->pool, NULL);
    s->name = apr_pstrdup(s->pool, name);
    s->type = apr_pstrdup(s->pool, type);
    s->domain = apr_pstrdup(s->pool, domain);
    return s;
}

/* The copy has its own pool, so either one can be freed first. Interfaces, host and port are
   carried over; a running resolution, its thread and its callback are not, so the copy starts
   idle. */
HLXBonjourService *HLXBonjourService_Copy(const HLXBonjourService *from)
{
    if (!from)
        return NULL;
    HLXBonjourService *s = HLXBonjourService_Create(from->name, from->type, from->domain);
    for (size_t i = 0; i < from->interfaceCount; ++i)
        HLXBonjourService_AddInterface(s, from->interfaces[i]);
    if (from->host)
        s->host = apr_pstrdup(s->pool, from->host);
    s->port = from->port;
    return s;
}

/* An index is listed once however often it is reported, so that a single removal clears it. The
   array grows to 4, 8, 16 and so on; it lies outside the pool, and HLXBonjourService_Free frees it
   separately. */
void HLXBonjourService_AddInterface(HLXBonjourService *s, uint32_t index)
{
    for (size_t i = 0; i < s->interfaceCount; ++i)
        if (s->interfaces[i] == index)
            return;
    if (s->interfaceCount == s->interfaceCapacity) {
        s->interfaceCapacity = s->interfaceCapacity ? s->interfaceCapacity * 2 : 4;
        s->interfaces = realloc(s->interfaces, s->interfaceCapacity * sizeof *s->interfaces);
    }
    s->interfaces[s->interfaceCount++] = index;
}

/* Closes the gap and keeps the order, which matters because resolving uses the first interface.
   Removing 5 from {2, 5, 7} moves one element and leaves {2, 7}. */
void HLXBonjourService_RemoveInterface(HLXBonjourService *s, uint32_t index)
{
    for (size_t i = 0; i < s->interfaceCount; ++i)
        if (s->interfaces[i] == index) {
            memmove(s->interfaces + i, s->interfaces + i + 1, (s->interfaceCount - i - 1) * sizeof *s->interfaces);
            --s->interfaceCount;
            return;
        }
}

/* Runs inside DNSServiceProcessResult on the resolve thread. The host is copied because the
   library's string need not outlive this call. The port comes in network byte order: the bytes 1F
   90 become 8080. */
static void DNSSD_API resolve_reply(DNSServiceRef ref, DNSServiceFlags flags, uint32_t interfaceIndex,
                                    DNSServiceErrorType error, const char *fullname, const char *host, uint16_t port,
                                    uint16_t txtLength, const unsigned char *txt, void *context)
{
    (void)ref, (void)flags, (void)interfaceIndex, (void)fullname, (void)txtLength, (void)txt;
    HLXBonjourService *s = context;
    /* A reply carrying an error counts as no host. */
    if (error == kDNSServiceErr_NoError && host) {
        s->host = apr_pstrdup(s->pool, host);
        s->port = ntohs(port);
    }
    /* Set for an error too, so that resolve_proc ends now and does not wait out the time-out. */
    s->answered = 1;
}

static void *APR_THREAD_FUNC resolve_proc(apr_thread_t *thread, void *data)
{
    (void)thread;
    HLXBonjourService *s = data;
    /* A readable socket is not yet the answer: avahi's library runs its
     * event loop inside each processing call, so processing goes on until
     * the reply has come or the time-out has passed. */
    const apr_time_t end = apr_time_now() + apr_time_from_sec(s->timeout);
    int answered = 0, failed = 0;
    while (!answered && !failed && s->wanted) {
        const apr_time_t left = end - apr_time_now();
        if (left <= 0)
            break;
        /* The extra millisecond makes up for the division: with 400 microseconds left the
           conversion gives 0, and a wait of 0 would return at once and spin until the deadline. */
        const int ready = wait_readable(s->ref, (int)apr_time_as_msec(left) + 1, &s->wanted);
        if (ready < 0) {
            HLXError_Log(1, "HLXBonjourService_ResolveFunc: Error selecting on browsing socket: %d\n", -1);
            failed = 1;
        } else if (ready > 0) {
            failed = DNSServiceProcessResult(s->ref) != kDNSServiceErr_NoError;
            answered = s->answered;
        }
    }
    /* A reset ends the wait without an answer to give. */
    if (s->callback && s->wanted)
        s->callback(s, answered ? s->host : NULL, answered && s->host ? s->port : 0, s->data);
    /* Cleared after the callback, so calling HLXBonjourService_Resolve from within it returns 0
       and starts nothing. The ended thread stays in s->thread until a reset joins it. */
    s->resolving = 0;
    return NULL;
}

/* Starts a resolution and returns; the callback comes later on the resolve thread, with a NULL
   host and port 0 after an error or time-out. While one is running, the call returns 0 as on
   success, but the new callback is not taken. */
int HLXBonjourService_Resolve(HLXBonjourService *s, int timeout, HLXResolveFunc callback, void *data)
{
    if (!s || s->resolving)
        return 0;
    HLXBonjourService_Reset(s);
    s->resolving = 1;
    s->wanted = 1;
    s->answered = 0;
    s->timeout = timeout;
    s->callback = callback;
    s->data = data;
    /* Cleared so that an error reply cannot be reported with the host of an earlier resolution. */
    s->host = NULL;
    DNSServiceRef ref = NULL;
    /* The first known interface is asked; with none known, index 0 leaves the choice to the
       library. */
    const DNSServiceErrorType error =
        DNSServiceResolve(&ref, 0, s->interfaceCount ? s->interfaces[0] : 0, s->name, s->type, s->domain,
                          resolve_reply, s);
    if (error != kDNSServiceErr_NoError) {
        HLXError_Log(1, "HLXBonjourService_Resolve Failed to initialize service resolution. DNSError: %d, %s\n",
                     error, dnssd_error(error));
        s->resolving = 0;
        return error;
    }
    s->ref = ref;
    HLXError_Log(3, "HLXBonjourService_Resolve Initiated Service resolution\n");
    apr_thread_create(&s->thread, NULL, resolve_proc, s, s->pool);
    return 0;
}

/* Ends a running resolution or tidies up after a finished one; host and port are kept. The thread
   waits on s->ref, so it is joined before the reference is released. Must not be called from the
   resolve callback, which runs on that thread. */
void HLXBonjourService_Reset(HLXBonjourService *s)
{
    if (!s)
        return;
    s->wanted = 0; /* the thread leaves its wait within a slice */
    if (s->thread) {
        apr_status_t rv;
        apr_thread_join(&rv, s->thread);
        s->thread = NULL;
    }
    if (s->ref)
        DNSServiceRefDeallocate(s->ref);
    s->ref = NULL;
    s->resolving = 0;
}

void HLXBonjourService_Free(HLXBonjourService *s)
{
    if (!s)
        return;
    HLXBonjourService_Reset(s);
    free(s->interfaces);
    apr_pool_destroy(s->pool);
    free(s);
}

/* Locations and the locator. */

HLXServerLocation *HLXServerLocation_Copy(const HLXServerLocation *from)
{
    if (!from)
        return NULL;
    /* The copy is deep, so it can outlive the locator's own location. A location without a service
       stays without one. */
    HLXServerLocation *l = calloc(1, sizeof *l);
    l->kind = from->kind;
    l->name = from->name ? strdup(from->name) : NULL;
    l->domain = from->domain ? strdup(from->domain) : NULL;
    l->service = HLXBonjourService_Copy(from->service);
    return l;
}

void HLXServerLocation_Free(HLXServerLocation *l)
{
    if (!l)
        return;
    HLXBonjourService_Free(l->service);
    free(l->name);
    free(l->domain);
    free(l);
}

/* Runs on the browse thread and holds the lock through the callback as well. A service seen on
   several interfaces is one location: added on 2 and then on 5 it is announced once, and it is
   lost only when both are gone. */
void HLXServerLocator_HandleBrowse(HLXBonjourBrowser *browser, const char *name, const char *type,
                                   const char *domain, uint32_t interfaceIndex, int event, void *data)
{
    (void)browser;
    HLXServerLocator *loc = data;
    apr_thread_mutex_lock(loc->lock);
    char key[HLX_LOCATION_KEY_MAX + 1];
    /* "Studio" in "local." becomes "Studio-local."; longer text is cut to the buffer. */
    snprintf(key, sizeof key, "%s-%s", name ? name : "", domain ? domain : "");
    HLXServerLocation *found = apr_hash_get(loc->table, key, APR_HASH_KEY_STRING);
    switch (event) {
    case HLX_BROWSE_ADDED:
        if (found) {
            HLXBonjourService_AddInterface(found->service, interfaceIndex);
            break;
        }
        {
            HLXBonjourService *s = HLXBonjourService_Create(name, type, domain);
            if (!s)
                break;
            HLXBonjourService_AddInterface(s, interfaceIndex);
            HLXServerLocation *l = calloc(1, sizeof *l);
            l->kind = HLX_LOCATION_BONJOUR;
            l->name = strdup(name);
            l->domain = strdup(domain);
            l->service = s;
            /* The hash keeps the key's pointer and makes no copy, so the key has to move from the
               stack into the pool. */
            apr_hash_set(loc->table, apr_pstrdup(loc->pool, key), APR_HASH_KEY_STRING, l);
            if (loc->count == loc->capacity) {
                loc->capacity = loc->capacity ? loc->capacity * 2 : 8;
                loc->list = realloc(loc->list, loc->capacity * sizeof *loc->list);
            }
            loc->list[loc->count++] = l;
            if (loc->callback)
                loc->callback(loc, l, HLX_LOCATION_ADDED, loc->data);
        }
        break;
    case HLX_BROWSE_REMOVED:
        if (!found)
            break;
        HLXBonjourService_RemoveInterface(found->service, interfaceIndex);
        if (found->service->interfaceCount > 0)
            break;
        apr_hash_set(loc->table, key, APR_HASH_KEY_STRING, NULL);
        for (size_t i = 0; i < loc->count; ++i)
            if (loc->list[i] == found) {
                memmove(loc->list + i, loc->list + i + 1, (loc->count - i - 1) * sizeof *loc->list);
                --loc->count;
                break;
            }
        /* By now the location has left the table and the list, so it is no longer counted, but it
           is freed only after the callback has been able to read it. */
        if (loc->callback)
            loc->callback(loc, found, HLX_LOCATION_REMOVED, loc->data);
        HLXServerLocation_Free(found);
        break;
    case HLX_BROWSE_FAILED:
        /* Locations stay listed but forget their interfaces, since the new browse reports them
           afresh. An interface that vanished in between would otherwise keep a location alive
           after its last reported removal. */
        for (size_t i = 0; i < loc->count; ++i)
            if (loc->list[i]->kind == HLX_LOCATION_BONJOUR && loc->list[i]->service)
                loc->list[i]->service->interfaceCount = 0;
        /* One event covers the whole list. It carries the last location, or NULL when the list is
           empty, so callbacks have to accept NULL. */
        if (loc->callback)
            loc->callback(loc, loc->count ? loc->list[loc->count - 1] : NULL, HLX_LOCATION_RESTARTED, loc->data);
        break;
    default:
        HLXError_Log(0, "HLXServerLocator: Received unknown update type from Bonjour browser: %d\n", event);
        break;
    }
    apr_thread_mutex_unlock(loc->lock);
}

HLXServerLocator *HLXServerLocator_CreateBonjour(HLXLocatorFunc callback, const char *baseType, void *data)
{
    HLXServerLocator *loc = calloc(1, sizeof *loc);
    apr_pool_create(&loc->pool, NULL);
    loc->table = apr_hash_make(loc->pool);
    /* Nested, because the callback is called with the lock held and may ask for the count or a
       location on the same thread. */
    apr_thread_mutex_create(&loc->lock, APR_THREAD_MUTEX_NESTED, loc->pool);
    loc->callback = callback;
    loc->data = data;
    loc->browser = HLXBonjourBrowser_Create(HLXServerLocator_HandleBrowse, baseType, loc);
    return loc;
}

int HLXServerLocator_Start(HLXServerLocator *loc)
{
    return loc ? HLXBonjourBrowser_Start(loc->browser) : 0;
}

void HLXServerLocator_Stop(HLXServerLocator *loc)
{
    if (loc)
        HLXBonjourBrowser_Stop(loc->browser);
}

void HLXServerLocator_Free(HLXServerLocator *loc)
{
    if (!loc)
        return;
    /* This joins the browse thread, so no event can change the list while it is freed below. No
       removal events are sent for these locations. */
    HLXBonjourBrowser_Free(loc->browser);
    for (size_t i = 0; i < loc->count; ++i)
        HLXServerLocation_Free(loc->list[i]);
    free(loc->list);
    apr_pool_destroy(loc->pool);
    free(loc);
}

size_t HLXServerLocator_LocationCount(HLXServerLocator *loc)
{
    apr_thread_mutex_lock(loc->lock);
    const size_t n = loc->count;
    apr_thread_mutex_unlock(loc->lock);
    return n;
}

/* Gives the locator's own object, which is freed right after its removal event or with the
   locator. The list may shrink between a count and this call, so even an index just counted can
   give NULL. */
HLXServerLocation *HLXServerLocator_LocationAtIndex(HLXServerLocator *loc, size_t index)
{
    apr_thread_mutex_lock(loc->lock);
    HLXServerLocation *l = index < loc->count ? loc->list[index] : NULL;
    apr_thread_mutex_unlock(loc->lock);
    return l;
}
