/*
 * Keeps a circular list of connections in step with two poll sets, one for TCP sockets and one for
 * UDP. A change to the list goes through write_lock, which gets polling readers out of the way,
 * and ends by rebuilding both poll sets before the lock is let go. A reader waits on one poll set
 * under the read lock, then asks the members in turn for a packet and hands it to the callback.
 * Writing walks the same list under the read lock.
 */
#include "hlx_connection_set.h"

#include "hlx_log.h"

#include <stdlib.h>

HLXConnectionSet *HLXConnectionSet_Create(void)
{
    HLXConnectionSet *set = calloc(1, sizeof *set);
    apr_pool_create(&set->pool, NULL);
    apr_thread_rwlock_create(&set->lock, set->pool);
    apr_thread_mutex_create(&set->wakeMutex, APR_THREAD_MUTEX_DEFAULT, set->pool);
    /* An empty list is the sentinel linked to itself, so adding the first member or removing the
       last needs no special case. */
    set->members.prev = set->members.next = &set->members;
    return set;
}

void HLXConnectionSet_Free(HLXConnectionSet *set)
{
    if (!set)
        return;
    HLXPreallocatedStore_Free(set->store);
    for (HLXConnectionSetMember *m = set->members.next; m != &set->members;) {
        HLXConnectionSetMember *next = m->next;
        free(m);
        m = next;
    }
    /* The lock, the wake mutex and both poll pools come from this pool and go with it; the nodes
       came from calloc and had to be freed above. */
    apr_pool_destroy(set->pool);
    free(set);
}

/* Needs the lock held as writer, since it destroys the poll sets that readers wait on. The flags
   are set first because a rebuild returns at once when its flag is clear. */
static void mark_and_rebuild(HLXConnectionSet *set)
{
    set->rebuild[0] = set->rebuild[1] = 1;
    HLXConnectionSet_RebuildPollset(set, HLX_POLL_TCP);
    HLXConnectionSet_RebuildPollset(set, HLX_POLL_UDP);
}

/* A reader polls holding the lock as reader; waking its poll lets it go at
 * once instead of after the poll's time. */
static void wake_polls(HLXConnectionSet *set)
{
    apr_thread_mutex_lock(set->wakeMutex);
    for (int i = 0; i < 2; ++i)
        if (set->pollsets[i])
            apr_pollset_wakeup(set->pollsets[i]);
    apr_thread_mutex_unlock(set->wakeMutex);
}

static void write_lock(HLXConnectionSet *set)
{
    /* Raised before the wake, so that a woken reader that comes straight back sees it and holds
       off instead of taking the lock again. */
    __atomic_add_fetch(&set->writersWaiting, 1, __ATOMIC_ACQ_REL);
    wake_polls(set);
    apr_thread_rwlock_wrlock(set->lock);
    __atomic_sub_fetch(&set->writersWaiting, 1, __ATOMIC_ACQ_REL);
}

void HLXConnectionSet_Add(HLXConnectionSet *set, HLXConnection *c)
{
    HLXConnection_SetPreallocatedStore(c, set->store);
    HLXConnectionSetMember *m = calloc(1, sizeof *m);
    m->connection = c;
    write_lock(set);
    ++set->count;
    /* The set holds a reference of its own for each entry, given back in Remove. */
    HLXConnection_Retain(c);
    m->next = &set->members;
    m->prev = set->members.prev;
    set->members.prev->next = m;
    set->members.prev = m;
    mark_and_rebuild(set);
    apr_thread_rwlock_unlock(set->lock);
}

void HLXConnectionSet_Remove(HLXConnectionSet *set, HLXConnection *c)
{
    /* A connection that is not in the list changes no entry, though the poll sets are still
       rebuilt. */
    write_lock(set);
    for (HLXConnectionSetMember *m = set->members.next; m != &set->members; m = m->next) {
        if (m->connection != c)
            continue;
        --set->count;
        m->prev->next = m->next;
        m->next->prev = m->prev;
        free(m);
        HLXConnection_Release(c);
        break;
    }
    mark_and_rebuild(set);
    apr_thread_rwlock_unlock(set->lock);
}

apr_status_t HLXConnectionSet_RebuildPollset(HLXConnectionSet *set, int which)
{
    const int i = which == HLX_POLL_UDP ? 1 : 0;
    if (!set->rebuild[i])
        return APR_SUCCESS;
    /* Each poll set lives in a pool of its own, so rebuilding frees the old
     * one; a writer waking the polls meanwhile must not find it half gone. */
    apr_thread_mutex_lock(set->wakeMutex);
    if (set->pollPools[i])
        apr_pool_destroy(set->pollPools[i]);
    apr_pool_create(&set->pollPools[i], set->pool);
    /* With no members the size asked for is still 1, never 0. */
    const apr_uint32_t size = set->count > 0 ? (apr_uint32_t)set->count : 1;
    apr_status_t rv = apr_pollset_create(&set->pollsets[i], size, set->pollPools[i],
                                         APR_POLLSET_THREADSAFE | APR_POLLSET_WAKEABLE);
    if (rv == APR_ENOTIMPL)
        rv = apr_pollset_create(&set->pollsets[i], size, set->pollPools[i], APR_POLLSET_WAKEABLE);
    set->polled[i] = 0;
    /* A null entry makes wake_polls skip this set and PollConnections sleep instead. The rebuild
       flag stays set, so a later call tries again. */
    if (rv != APR_SUCCESS)
        set->pollsets[i] = NULL;
    apr_thread_mutex_unlock(set->wakeMutex);
    if (rv != APR_SUCCESS)
        return rv;
    for (HLXConnectionSetMember *m = set->members.next; m != &set->members; m = m->next) {
        apr_socket_t *s = i == 0 ? m->connection->tcp : m->connection->udp;
        /* A member may lack one of its sockets: of three members with one lacking UDP, at most two
           enter the UDP set. */
        if (!s)
            continue;
        apr_pollfd_t fd = {0};
        fd.p = set->pollPools[i];
        fd.desc_type = APR_POLL_SOCKET;
        fd.reqevents = APR_POLLIN;
        fd.desc.s = s;
        fd.client_data = m->connection;
        if (apr_pollset_add(set->pollsets[i], &fd) == APR_SUCCESS)
            ++set->polled[i];
    }
    set->rebuild[i] = 0;
    return APR_SUCCESS;
}

apr_status_t HLXConnectionSet_PollConnections(HLXConnectionSet *set, apr_interval_time_t timeout, int which,
                                              HLXPacketFunc callback, void *endpoint)
{
    const int i = which == HLX_POLL_UDP ? 1 : 0;
    while (__atomic_load_n(&set->writersWaiting, __ATOMIC_ACQUIRE) > 0)
        apr_sleep(1000);
    apr_thread_rwlock_rdlock(set->lock);
    if (set->count == 0 || !set->pollsets[i]) {
        /* Unlocked before the sleep, so a writer need not wait it out. */
        apr_thread_rwlock_unlock(set->lock);
        /* Nothing to wait on: the time passes anyway, so callers polling in
         * a loop do not spin. */
        apr_sleep(timeout);
        return APR_SUCCESS;
    }
    apr_int32_t events = 0;
    const apr_pollfd_t *signalled = NULL;
    const apr_status_t rv = apr_pollset_poll(set->pollsets[i], timeout, &events, &signalled);
    /* Woken by a writer (EINTR): the poll ends early, quietly. */
    if (rv != APR_SUCCESS && !APR_STATUS_IS_EAGAIN(rv) && !APR_STATUS_IS_TIMEUP(rv) && !APR_STATUS_IS_ETIMEDOUT(rv)
        && !APR_STATUS_IS_EINTR(rv)) {
        char text[256];
        HLXError_Log(1, "HLXConnectionSet_PollConnections: Read error %d %s\n", rv, HLXStrError(rv, text, sizeof text));
    }
    if (rv == APR_SUCCESS && events > 0) {
        /* The signalled descriptors only tell that something arrived: every member is tried, and
           gives at most one packet per call. */
        for (HLXConnectionSetMember *m = set->members.next; m != &set->members; m = m->next) {
            HLXConnection *c = m->connection;
            if (c->self != c) {
                HLXError_Log(0, "HLXConnectionSet_PollConnections: Connection failed sanity check but is still in "
                                "connection set!");
                continue;
            }
            int fromStore = 0;
            HLXByteBuffer *packet = i == 0 ? HLXConnection_Read(c, &fromStore) : HLXConnection_ReadUDP(c, &fromStore);
            if (!packet)
                continue;
            if (callback)
                callback(packet, c, which, endpoint);
            if (fromStore)
                HLXPreallocatedStore_ReturnBuffer(set->store);
            else
                HLXByteBuffer_Free(packet);
        }
    }
    apr_thread_rwlock_unlock(set->lock);
    return rv;
}

/* The caller holds the lock, as a packet callback already does. With both flags (1 | 2 = 3) a
   member gets the datagram first, then the frame. */
void HLXConnectionSet_WriteNoLock(HLXConnectionSet *set, const void *bytes, apr_size_t length, int flags)
{
    for (HLXConnectionSetMember *m = set->members.next; m != &set->members; m = m->next) {
        HLXConnection *c = m->connection;
        /* Running (0) and paused (1) members are written to; broken (2) and closed (3) ones are
           skipped. */
        if (HLXConnection_GetStatus(c) >= HLX_CONNECTION_BROKEN)
            continue;
        if (flags & HLX_WRITE_UDP)
            HLXConnection_WriteUDP(c, bytes, length);
        if (flags & HLX_WRITE_TCP) {
            /* Copied at each write, so a change to the set's value reaches a member with its next
               frame. */
            c->validate = set->validate;
            HLXConnection_Write(c, bytes, length);
        }
    }
}

void HLXConnectionSet_Write(HLXConnectionSet *set, const void *bytes, apr_size_t length, int flags)
{
    apr_thread_rwlock_rdlock(set->lock);
    HLXConnectionSet_WriteNoLock(set, bytes, length, flags);
    apr_thread_rwlock_unlock(set->lock);
}

void HLXConnectionSet_PrintDebugState(HLXConnectionSet *set)
{
    apr_thread_rwlock_rdlock(set->lock);
    HLXError_Log(2, "HLXConnectionSet %p:\n", (void *)set);
    HLXError_PushIndent();
    int index = 0;
    for (HLXConnectionSetMember *m = set->members.next; m != &set->members; m = m->next) {
        /* Numbered from 0: two members print as 0 of 2 and 1 of 2. */
        HLXError_Log(2, "Connection %d of %d\n", index++, set->count);
        HLXConnection_PrintDebugState(m->connection);
    }
    HLXError_PopIndent();
    apr_thread_rwlock_unlock(set->lock);
}
