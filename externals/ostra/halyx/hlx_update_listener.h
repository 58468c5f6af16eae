/* Turning state changes into protocol messages: the four state messages,
 * and the update listener that gathers them for about 10 ms into one bundle
 * sent to every connection by a thread of its own (or, for parameters that
 * ask for it, at once as datagrams). Applying received changes is here too. */
#ifndef HLX_UPDATE_LISTENER_H
#define HLX_UPDATE_LISTENER_H

#include "hlx_connection_set.h"
#include "hlx_osc.h"
#include "hlx_state.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Event mask bits. */
enum { HLX_UPDATE_ADDED = 2, HLX_UPDATE_DELETED = 4, HLX_UPDATE_MODIFIED = 8 };
/* Buffers the bundle thread serialises into without allocating. */
enum { HLX_UPDATE_BUFFERS = 32, HLX_UPDATE_BUFFER_SIZE = 1024, HLX_UPDATE_GATHER_US = 10000 };

typedef struct HLXStateUpdateListener HLXStateUpdateListener;

HLXStateUpdateListener *HLXStateUpdateListener_Create(HLXState *state, int mask, int network,
                                                      HLXConnectionSet *connections);
/* Adds the listener to its state's update listeners. */
void HLXStateUpdateListener_Register(HLXStateUpdateListener *listener);
void HLXStateUpdateListener_SetEventTypes(HLXStateUpdateListener *listener, int mask);
int HLXStateUpdateListener_GetEventTypes(HLXStateUpdateListener *listener);
void HLXStateUpdateListener_Free(HLXStateUpdateListener *listener);
void HLXStateUpdateListener_HandleAddedNode(void *listener, uint64_t sequence, int64_t parent, int64_t uid, int kind,
                                            const char *cls, const char *id, int flags);
void HLXStateUpdateListener_HandleDeletedNode(void *listener, uint64_t sequence, int64_t uid);
void HLXStateUpdateListener_HandleModifiedNode(void *listener, int64_t uid, int64_t origin, uint64_t modification,
                                               int32_t count, const HLXAtom *atoms);
/* Takes its own reference to the message. */
void HLXStateUpdateListener_HandleOSCMessage(HLXStateUpdateListener *listener, HLXOSCMessage *message, int event,
                                             int64_t uid, int lock);

/* The handler of modified and starting messages on both ends. */
struct HLXEndpoint;
int HLXEndpoint_HandleModifiedMessage(struct HLXEndpoint *endpoint, HLXOSCMessage *message,
                                      HLXConnection *connection, int32_t count, HLXAtom *atoms, void *data);

HLXOSCMessage *HLXCreateAddedMsg(uint64_t sequence, int64_t parent, int64_t uid, int kind, const char *cls,
                                 const char *id, int flags);
HLXOSCMessage *HLXCreateRemovedMsg(uint64_t sequence, int64_t uid);
HLXOSCMessage *HLXCreateModifiedMsg(int64_t modification, int64_t uid, int64_t origin, int64_t time,
                                    int64_t creation, int32_t count, const HLXAtom *atoms);
/* Rewrites arguments 1 to 4 and the numeric values of a modified message. */
void HLXUpdateModifiedMsg(HLXOSCMessage *message, int64_t modification, int64_t uid, int64_t origin, int64_t time,
                          int32_t count, const HLXAtom *atoms);

#ifdef __cplusplus
}
#endif

#endif
