/* One end of the touch-remote protocol: remote function calls by name or by
 * a negotiated index, the tables of local and remote functions, the queue of
 * calls for the owner's main thread, the adopted connections with their
 * records, the reader and ping threads and the shared link functions. */
#ifndef HLX_ENDPOINT_H
#define HLX_ENDPOINT_H

#include "hlx_connection_set.h"
#include "hlx_dispatch.h"
#include "hlx_osc.h"
#include "hlx_state.h"

#include <apr_hash.h>
#include <apr_thread_cond.h>
#include <apr_thread_mutex.h>
#include <apr_thread_proc.h>
#include <apr_thread_rwlock.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { HLX_ROLE_NONE = 0, HLX_ROLE_SERVER = 1, HLX_ROLE_CLIENT = 2 };
/* Where a local function's handler runs. */
enum { HLX_KIND_NETWORK = 0, HLX_KIND_MAIN = 1, HLX_KIND_TRY_NETWORK = 2 };
/* Handler results. */
enum { HLX_HANDLED = 1, HLX_NOT_YET = 0, HLX_BAD_FORMAT = -1 };
/* The networks of a packet or a listener. */
enum { kHLXTCP = 1, kHLXUDP = 2 };
/* Event codes of the owner's callback. */
enum {
    HLX_EVENT_ADOPTED = 0,
    HLX_EVENT_REMOVING = 1,
    HLX_EVENT_REACHABLE = 2,
    HLX_EVENT_DUMP_APPLIED = 4,
    HLX_EVENT_DISCARDING = 5,
    HLX_EVENT_FAILED = 6,
    HLX_EVENT_PROCESS = 7,
};
/* Indices every end shares without negotiation. */
enum {
    HLX_SHARED_NODE_ADDED = 0,
    HLX_SHARED_NODE_DELETED = 1,
    HLX_SHARED_NODE_MODIFIED = 2,
    HLX_SHARED_NODE_STARTING = 3,
    HLX_SHARED_COMPARE_VERSION = 4,
    HLX_SHARED_REGISTER_UDP = 5,
    HLX_SHARED_ECHO = 6,
    HLX_SHARED_PING = 7,
    HLX_SHARED_RESYNCHRONIZE = 8,
    HLX_SHARED_TCHUSS = 9,
    HLX_SHARED_GET_FUNCTION_LIST = 10,
    HLX_SHARED_SET_FUNCTION_LIST = 11,
    HLX_SHARED_SET_INDEX_FOR_FUNCTION = 12,
    HLX_SHARED_GET_FUNCTION_FOR_INDEX = 13,
    HLX_SHARED_MAIN_THREAD_DEFERRED = 14,
    HLX_SHARED_COUNT = 15,
};
/* The largest index a peer may name; above it the tables would grow on its word. */
enum { HLX_MAX_FUNCTION_INDEX = 65535 };

typedef struct HLXEndpoint HLXEndpoint;
typedef int (*HLXFunctionHandler)(HLXEndpoint *endpoint, HLXOSCMessage *message, HLXConnection *connection,
                                  int32_t count, HLXAtom *atoms, void *data);
typedef void (*HLXEventFunc)(HLXEndpoint *endpoint, int code, void *data, void *owner);

typedef struct HLXFunctionEntry {
    char *name;
    int kind;
    HLXFunctionHandler handler;
    void *data;
} HLXFunctionEntry;

typedef struct HLXDispatchTask {
    struct HLXDispatchTask *next; /* in a record's list of waiting calls */
    HLXOSCMessage *message;
    HLXConnection *connection;
} HLXDispatchTask;

typedef struct HLXConnectionRecord {
    HLXConnection *connection;
    HLXFunctionEntry **indexTable; /* the peer's indices to local functions */
    size_t indexSize;
    HLXDispatchTask *waiting;
    apr_thread_mutex_t *mutex; /* nested */
    double roundTripTCP;
    double roundTripUDP;
    int outstandingTCP;
    int outstandingUDP;
    int removalScheduled;
    int reachable;
    int64_t uid;
} HLXConnectionRecord;

typedef struct HLXStateUpdateListener HLXStateUpdateListener;

struct HLXEndpoint {
    int role;
    volatile int running;
    int64_t ownUid;
    apr_pool_t *pool;
    HLXState *state;
    HLXStateUpdateListener *tcpListener;
    HLXStateUpdateListener *udpListener;
    apr_thread_t *readers[2];
    apr_thread_t *pinger;
    apr_thread_mutex_t *pingMutex;
    apr_thread_cond_t *pingCond;
    int64_t pingNumber;
    HLXConnectionSet *connections;
    /* Local functions in the order added, and by name. */
    HLXFunctionEntry **locals;
    size_t localCount;
    size_t localCapacity;
    apr_hash_t *localsByName;
    /* Remote names by index, and the newest index of each name. */
    char **remoteNames;
    size_t remoteCount;
    size_t remoteCapacity;
    apr_hash_t *remoteByName;
    apr_thread_mutex_t *tableMutex; /* the tables above */
    HLXMessageDispatch *queue;
    HLXEventFunc eventCallback;
    void *owner;
    apr_hash_t *records;
    apr_thread_rwlock_t *recordsLock;
    int64_t nextUid;
    int64_t *releasedUids; /* most recent last */
    size_t releasedCount;
    size_t releasedCapacity;
    apr_time_t lastPing;
    int64_t newestCreationSequence;
    void (*pingHook)(HLXEndpoint *endpoint);
    void (*restoreHook)(HLXEndpoint *endpoint, HLXConnection *connection);
    void (*resyncHook)(HLXEndpoint *endpoint, HLXConnection *connection, int64_t sequence);
    void (*removeHook)(HLXEndpoint *endpoint, HLXConnection *connection);
    void (*udpRegisteredHook)(HLXEndpoint *endpoint, HLXConnection *connection);
    void *roleData;
    /* Settings the owner may change at any time. */
    int dumpreceived;
    int dumpsent;
    int debugprint;
    int sendpings;
    int echopings;
    int rude;
};

/* Functions and calls. */
int HLXEndpoint_AddFunction(HLXEndpoint *endpoint, const char *name, int kind, HLXFunctionHandler handler,
                            void *data);
int HLXEndpoint_AddRemoteFunction(HLXEndpoint *endpoint, const char *name);
apr_status_t HLXEndpoint_CallRemoteFunction(HLXEndpoint *endpoint, HLXConnection *connection, const char *name,
                                            int32_t count, const HLXAtom *atoms);
apr_status_t HLXEndpoint_CallRemoteIndexedFunction(HLXEndpoint *endpoint, HLXConnection *connection, int64_t index,
                                                   int32_t count, const HLXAtom *atoms);
HLXOSCMessage *HLXCreateNamedFunctionCallMsg(const char *name, void *owner);
HLXOSCMessage *HLXCreateIndexedFunctionCallMsg(int64_t index, void *owner);
HLXByteBuffer *HLXCreatePacketForNamedFunction(const char *name, int32_t count, const HLXAtom *atoms);
HLXByteBuffer *HLXCreatePacketForIndexedFunction(int64_t index, int32_t count, const HLXAtom *atoms);
void HLXEndpoint_HandleReadBytes(HLXByteBuffer *packet, HLXConnection *connection, int network, void *endpoint);
void HLXEndpoint_ScheduleFunction(HLXEndpoint *endpoint, HLXOSCMessage *message, HLXConnection *connection,
                                  int copy);
void HLXEndpoint_ScheduleFunctionMaybeLock(HLXEndpoint *endpoint, HLXOSCMessage *message,
                                           HLXConnection *connection, int lock, int copy);
int HLXEndpoint_HandleFunction(HLXEndpoint *endpoint, HLXOSCMessage *message, HLXConnection *connection);
int HLXEndpoint_HandleFunctionMaybeLock(HLXEndpoint *endpoint, HLXOSCMessage *message, HLXConnection *connection,
                                        int lock);
/* 0 found, 1 found nothing, -1 badly formatted (logged). */
int HLXEndpoint_GetFunctionData(HLXEndpoint *endpoint, HLXOSCMessage *message, HLXConnectionRecord *record,
                                HLXFunctionEntry **entry);
void HLXEndpoint_SetIndexForFunction(HLXEndpoint *endpoint, HLXConnection *connection, const char *name,
                                     int64_t index);
void HLXEndpoint_Process(HLXEndpoint *endpoint, int64_t budget);
void HLXEndpoint_MainThreadDefer(HLXEndpoint *endpoint, HLXFunctionHandler function, HLXConnection *connection,
                                 int32_t count, const HLXAtom *atoms);
int HLXEndpoint_AssertFunctionMatch(HLXEndpoint *endpoint, const char *name, int64_t index);
/* The remote name at an index, or none. */
const char *HLXEndpoint_GetRemoteName(HLXEndpoint *endpoint, int64_t index);

/* Life, connections and threads. */
HLXEndpoint *HLXEndpoint_Create(HLXEventFunc callback, void *owner);
void HLXEndpoint_Start(HLXEndpoint *endpoint, int tcpMask, int udpMask);
void HLXEndpoint_Stop(HLXEndpoint *endpoint);
void HLXEndpoint_Free(HLXEndpoint *endpoint);
void HLXEndpoint_AddConnection(HLXEndpoint *endpoint, HLXConnection *connection);
void HLXEndpoint_RemoveConnection(HLXEndpoint *endpoint, HLXConnection *connection);
int HLXEndpoint_DoRemoveConnection(HLXEndpoint *endpoint, HLXOSCMessage *message, HLXConnection *connection,
                                   int32_t count, HLXAtom *atoms, void *data);
void HLXEndpoint_ClearAllConnections(HLXEndpoint *endpoint);
int64_t HLXEndpoint_GetConnectionUID(HLXEndpoint *endpoint, HLXConnection *connection);
HLXState *HLXEndpoint_GetState(HLXEndpoint *endpoint);
void HLXEndpoint_SetValidateOutgoingOSC(HLXEndpoint *endpoint, int on);
int HLXEndpoint_RestoreConnection(HLXEndpoint *endpoint, HLXOSCMessage *message, HLXConnection *connection,
                                  int32_t count, HLXAtom *atoms, void *data);
/* The record of a connection; the caller holds the records' lock. */
HLXConnectionRecord *HLXEndpoint_GetRecordNoLock(HLXEndpoint *endpoint, HLXConnection *connection);
void HLXEndpoint_RaiseEvent(HLXEndpoint *endpoint, int code, void *data);

/* Shared link handlers. */
int HLXEndpoint_CompareVersion(HLXEndpoint *endpoint, HLXOSCMessage *message, HLXConnection *connection,
                               int32_t count, HLXAtom *atoms, void *data);
int HLXEndpoint_RegisterUDP(HLXEndpoint *endpoint, HLXOSCMessage *message, HLXConnection *connection, int32_t count,
                            HLXAtom *atoms, void *data);
int HLXEndpoint_Echo(HLXEndpoint *endpoint, HLXOSCMessage *message, HLXConnection *connection, int32_t count,
                     HLXAtom *atoms, void *data);
int HLXEndpoint_Ping(HLXEndpoint *endpoint, HLXOSCMessage *message, HLXConnection *connection, int32_t count,
                     HLXAtom *atoms, void *data);
int HLXEndpoint_Resynchronize(HLXEndpoint *endpoint, HLXOSCMessage *message, HLXConnection *connection,
                              int32_t count, HLXAtom *atoms, void *data);
int HLXEndpoint_Tchuss(HLXEndpoint *endpoint, HLXOSCMessage *message, HLXConnection *connection, int32_t count,
                       HLXAtom *atoms, void *data);

/* Logs a message's dump at a level. */
void HLXEndpoint_LogMessage(int level, const HLXOSCMessage *message);

#ifdef __cplusplus
}
#endif

#endif
