/* Finding servers through DNS Service Discovery: a browser watching for the
 * server's service type, the services it reports with the interfaces they
 * were seen on, resolving one to a host and port, and a locator keeping one
 * location per name and domain. */
#ifndef HLX_DISCOVERY_H
#define HLX_DISCOVERY_H

#include <apr_hash.h>
#include <apr_pools.h>
#include <apr_thread_mutex.h>
#include <apr_thread_proc.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { HLX_BROWSE_ADDED = 0, HLX_BROWSE_REMOVED = 1, HLX_BROWSE_FAILED = 2 };
/* Locator events: a location found, one lost, the browser restarted. */
enum { HLX_LOCATION_ADDED = 0, HLX_LOCATION_REMOVED = 1, HLX_LOCATION_RESTARTED = 3 };
enum { HLX_LOCATION_BONJOUR = 0, HLX_LOCATION_USB = 1 };
/* How often a waiting browse or resolve thread looks whether it is still
 * wanted (milliseconds). */
enum { HLX_DISCOVERY_WAIT_SLICE = 100 };

typedef struct HLXBonjourBrowser HLXBonjourBrowser;
typedef void (*HLXBrowseFunc)(HLXBonjourBrowser *browser, const char *name, const char *type, const char *domain,
                              uint32_t interfaceIndex, int event, void *data);

struct HLXBonjourBrowser {
    apr_pool_t *pool;
    void *ref;
    apr_thread_t *thread;
    apr_thread_mutex_t *lock;
    volatile int running;
    char *type;
    HLXBrowseFunc callback;
    void *data;
};

typedef struct HLXBonjourService HLXBonjourService;
typedef void (*HLXResolveFunc)(HLXBonjourService *service, const char *host, uint16_t port, void *data);

struct HLXBonjourService {
    apr_pool_t *pool;
    char *name;
    char *type;
    char *domain;
    uint32_t *interfaces;
    size_t interfaceCount;
    size_t interfaceCapacity;
    volatile int resolving;
    volatile int wanted; /* cleared to end a resolution early */
    int answered;        /* the reply came, with a host or an error */
    void *ref;
    apr_thread_t *thread;
    int timeout; /* whole seconds */
    char *host;
    uint16_t port;
    HLXResolveFunc callback;
    void *data;
};

typedef struct HLXServerLocation {
    int kind;
    char *name;
    char *domain;
    HLXBonjourService *service;
} HLXServerLocation;

typedef struct HLXServerLocator HLXServerLocator;
typedef void (*HLXLocatorFunc)(HLXServerLocator *locator, HLXServerLocation *location, int event, void *data);

struct HLXServerLocator {
    apr_pool_t *pool;
    apr_hash_t *table;
    HLXServerLocation **list;
    size_t count;
    size_t capacity;
    apr_thread_mutex_t *lock;
    HLXLocatorFunc callback;
    void *data;
    HLXBonjourBrowser *browser;
};

HLXBonjourBrowser *HLXBonjourBrowser_Create(HLXBrowseFunc callback, const char *baseType, void *data);
int HLXBonjourBrowser_Start(HLXBonjourBrowser *browser);
void HLXBonjourBrowser_Stop(HLXBonjourBrowser *browser);
void HLXBonjourBrowser_Free(HLXBonjourBrowser *browser);

HLXBonjourService *HLXBonjourService_Create(const char *name, const char *type, const char *domain);
HLXBonjourService *HLXBonjourService_Copy(const HLXBonjourService *service);
void HLXBonjourService_AddInterface(HLXBonjourService *service, uint32_t index);
void HLXBonjourService_RemoveInterface(HLXBonjourService *service, uint32_t index);
int HLXBonjourService_Resolve(HLXBonjourService *service, int timeout, HLXResolveFunc callback, void *data);
void HLXBonjourService_Reset(HLXBonjourService *service);
void HLXBonjourService_Free(HLXBonjourService *service);

HLXServerLocator *HLXServerLocator_CreateBonjour(HLXLocatorFunc callback, const char *baseType, void *data);
int HLXServerLocator_Start(HLXServerLocator *locator);
void HLXServerLocator_Stop(HLXServerLocator *locator);
void HLXServerLocator_Free(HLXServerLocator *locator);
size_t HLXServerLocator_LocationCount(HLXServerLocator *locator);
HLXServerLocation *HLXServerLocator_LocationAtIndex(HLXServerLocator *locator, size_t index);
/* The browser's callback. */
void HLXServerLocator_HandleBrowse(HLXBonjourBrowser *browser, const char *name, const char *type,
                                   const char *domain, uint32_t interfaceIndex, int event, void *data);

HLXServerLocation *HLXServerLocation_Copy(const HLXServerLocation *location);
void HLXServerLocation_Free(HLXServerLocation *location);

#ifdef __cplusplus
}
#endif

#endif
