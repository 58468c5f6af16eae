/* Applying a parameter change received from the other end, on either role,
 * and on the server passing it on to every other client. */
#include "hlx_endpoint.h"
#include "hlx_log.h"
#include "hlx_update_listener.h"

#include <apr_time.h>
#include <stdlib.h>
#include <string.h>

/* Files number in the slot and returns 1 when it is newer than what the slot held, 0 for a late or
   repeated change; previous gets the old value, -1 for an unused slot. The caller holds p->mutex.
   With one slot present, slot 3 grows the array to four and fills slots 1 to 3 with -1. */
static int store_number(HLXParameterRecord *p, int64_t slot, int64_t number, int64_t *previous)
{
    if ((size_t)slot >= p->origins) {
        const size_t size = (size_t)slot + 1;
        p->lastModificationByOrigin = realloc(p->lastModificationByOrigin, size * sizeof(int64_t));
        for (size_t i = p->origins; i < size; ++i)
            p->lastModificationByOrigin[i] = -1;
        p->origins = size;
    }
    *previous = p->lastModificationByOrigin[slot];
    if (number > *previous || *previous < 0) {
        p->lastModificationByOrigin[slot] = number;
        return 1;
    }
    return 0;
}

/* Passes the change on under a number from the server's own count, since a client keeps one slot
   for all origins. The origin stays as received, so the client that made the change can recognise
   and skip it. */
static void forward(HLXEndpoint *e, HLXStateNode *node, int64_t origin, int32_t count, const HLXAtom *values)
{
    HLXParameterRecord *p = node->param;
    pthread_mutex_lock(&p->mutex);
    const int64_t n = (int64_t)++p->modificationCount;
    pthread_mutex_unlock(&p->mutex);
    HLXStateUpdateListener *listeners[2] = {e->tcpListener, e->udpListener};
    for (int i = 0; i < 2; ++i) {
        if (!(HLXStateUpdateListener_GetEventTypes(listeners[i]) & HLX_UPDATE_MODIFIED))
            continue;
        HLXOSCMessage *out = HLXCreateModifiedMsg(n, node->uid, origin, apr_time_now(),
                                                  (int64_t)node->creationSequence, count, values);
        HLXStateUpdateListener_HandleOSCMessage(listeners[i], out, HLX_UPDATE_MODIFIED, node->uid, 0);
        HLXOSCMessage_Release(out);
    }
}

int HLXEndpoint_HandleModifiedMessage(HLXEndpoint *e, HLXOSCMessage *m, HLXConnection *c, int32_t count,
                                      HLXAtom *atoms, void *data)
{
    (void)c, (void)data;
    if (count < 5)
        return HLX_BAD_FORMAT;
    /* Tag 0 belongs to the call index, so the five leading integers have tags 1 to 5 but are atoms
       0 to 4. */
    for (int i = 1; i <= 5; ++i)
        if (m->tags[i] != 'h')
            return HLX_BAD_FORMAT;
    const int64_t number = atoms[0].value.i;
    const int64_t uid = atoms[1].value.i;
    const int64_t origin = atoms[2].value.i;
    const int64_t creation = atoms[4].value.i;
    const int server = e->role == HLX_ROLE_SERVER;
    /* The server keeps a slot per client uid: only uids it has handed out. */
    if (server && (origin < 0 || origin >= e->nextUid))
        return HLX_BAD_FORMAT;
    /* The change belongs to a node newer than newestCreationSequence, so a lookup now could miss
       it or find an older node. */
    if (!server && creation > e->newestCreationSequence)
        return HLX_NOT_YET;
    HLXState *state = e->state;
    /* Held until done, because the setter and the forwarding still use the node. A setter must
       therefore not ask for the write lock. */
    apr_thread_rwlock_rdlock(state->lock);
    HLXStateNode *node = HLXState_GetNodeForUID(state, uid);
    int result = HLX_HANDLED;
    if (!node || node->kind != HLX_NODE_PARAMETER || !node->param) {
        HLXError_Log(3, "HLXEndpoint_HandleModifiedMessage: Skipped modify, no node\n");
        goto done;
    }
    if (origin == e->ownUid)
        goto done;
    /* A uid can be used again after removal. If uid 7 was made at sequence 12 and again at 20, a
       change carrying 12 was meant for the old node and is dropped. */
    if ((int64_t)node->creationSequence > creation) {
        HLXError_Log(3, "HLXEndpoint_HandleModifiedMessage: Skipped modify, dead node\n");
        goto done;
    }
    HLXParameterRecord *p = node->param;
    pthread_mutex_lock(&p->mutex);
    int64_t previous = -1;
    const int stored = store_number(p, server ? origin : 0, number, &previous);
    pthread_mutex_unlock(&p->mutex);
    if (!stored)
        goto done;
    if (previous >= 0 && number > previous + 1 && (p->flags & HLX_PARAM_ORDERED)) {
        result = HLX_NOT_YET;
        goto done;
    }
    /* With count 7 there are two values, atoms 5 and 6, whose tags are 6 and 7. */
    const int32_t values = count - 5;
    HLXAtom *v = values > 0 ? atoms + 5 : NULL;
    if (p->set) {
        for (int32_t i = 0; i < values; ++i) {
            const char tag = m->tags[6 + i];
            if (tag != 'h' && tag != 'd' && tag != 's' && tag != 'S' && tag != 'b') {
                HLXError_Log(1, "HLXEndpoint_HandleModifiedMessage: can only modify state node to one of int64, "
                                "double, string or blob\n");
                memset(&v[i], 0, sizeof v[i]);
            }
        }
        /* The mutex is free while the setter runs, so the setter can lock it itself; beingSet
           marks the time in between. */
        pthread_mutex_lock(&p->mutex);
        p->beingSet = 1;
        pthread_mutex_unlock(&p->mutex);
        p->set(state, node->parent, node, values, v);
        pthread_mutex_lock(&p->mutex);
        p->beingSet = 0;
        pthread_mutex_unlock(&p->mutex);
    }
    if (server && !(p->flags & HLX_PARAM_NO_FORWARD))
        forward(e, node, origin, values, v);
done:
    apr_thread_rwlock_unlock(state->lock);
    return result;
}
