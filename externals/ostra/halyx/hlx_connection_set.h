/* The connections of one endpoint: a list in the order added, two poll sets
 * (TCP and UDP) a reader thread waits on, and writing one packet to every
 * usable member. Adding and removing take the lock as writer; polling,
 * writing to all and printing as reader, so they run together. */
#ifndef HLX_CONNECTION_SET_H
#define HLX_CONNECTION_SET_H

#include "hlx_connection.h"

#include <apr_poll.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { HLX_POLL_TCP = 1, HLX_POLL_UDP = 2 };
/* Write flags: as a frame, as a datagram, or both. */
enum { HLX_WRITE_TCP = 1, HLX_WRITE_UDP = 2 };

typedef void (*HLXPacketFunc)(HLXByteBuffer *packet, HLXConnection *connection, int which, void *endpoint);

typedef struct HLXConnectionSetMember {
    struct HLXConnectionSetMember *prev;
    struct HLXConnectionSetMember *next;
    HLXConnection *connection;
} HLXConnectionSetMember;

typedef struct HLXConnectionSet {
    apr_pool_t *pool;
    HLXPreallocatedStore *store;
    HLXConnectionSetMember members; /* sentinel */
    int count;
    apr_pollset_t *pollsets[2];   /* TCP, UDP */
    apr_pool_t *pollPools[2];
    int polled[2];                /* sockets in each poll set */
    int rebuild[2];
    apr_thread_rwlock_t *lock;
    /* Adding or removing waits for the lock: polls hold off, since two
     * readers polling in turn would otherwise never leave it free, and a
     * poll under way is woken, so that no change waits out its time. */
    int writersWaiting;
    /* Guards the poll sets against being rebuilt while a writer wakes them. */
    apr_thread_mutex_t *wakeMutex;
    int validate;
} HLXConnectionSet;

HLXConnectionSet *HLXConnectionSet_Create(void);
void HLXConnectionSet_Free(HLXConnectionSet *set);
void HLXConnectionSet_Add(HLXConnectionSet *set, HLXConnection *connection);
void HLXConnectionSet_Remove(HLXConnectionSet *set, HLXConnection *connection);
apr_status_t HLXConnectionSet_RebuildPollset(HLXConnectionSet *set, int which);
apr_status_t HLXConnectionSet_PollConnections(HLXConnectionSet *set, apr_interval_time_t timeout, int which,
                                              HLXPacketFunc callback, void *endpoint);
void HLXConnectionSet_WriteNoLock(HLXConnectionSet *set, const void *bytes, apr_size_t length, int flags);
void HLXConnectionSet_Write(HLXConnectionSet *set, const void *bytes, apr_size_t length, int flags);
void HLXConnectionSet_PrintDebugState(HLXConnectionSet *set);

#ifdef __cplusplus
}
#endif

#endif
