/*
 * Keeps a tree of objects and parameters and tells listeners about its changes. An array indexed
 * by uid finds nodes directly, while hash tables find objects by id, parameters by id within their
 * parent, and the nodes of a class. Creating or removing a node needs the write lock and raises
 * the state's sequence; reporting a new parameter value needs the read lock and raises that
 * parameter's own count. Functions ending in NoLock expect the caller to hold the lock, and
 * listeners are called while it is held, so they must not take it for writing.
 */
#include "hlx_state.h"

#include "hlx_log.h"

#include <apr_strings.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Number of slots that a new parameter gets for the last modification by origin. */
enum { HLX_ORIGINS_AT_START = 20 };

/* The nodes of one class, in order of creation. */
typedef struct class_list {
    /* The array belongs to the list, but the nodes in it belong to the tree; removal takes a node
       out before freeing it. */
    HLXStateNode **nodes;
    size_t count;
    size_t capacity;
} class_list;

/* Copies the text for the node to own and stores its length, which later serves as the key length
   in the hash tables. A null text stays null with length 0. */
static char *copy_text(const char *text, size_t *length)
{
    if (!text) {
        *length = 0;
        return NULL;
    }
    *length = strlen(text);
    return strdup(text);
}

/* Doubles the capacity, from 8 up, until the needed count fits: 9 elements give 16, 101 give 128.
   New slots are not initialized, so the caller must fill them before they are read. */
static void grow(void **array, size_t *capacity, size_t needed, size_t element)
{
    if (needed <= *capacity)
        return;
    size_t c = *capacity ? *capacity : 8;
    while (c < needed)
        c *= 2;
    *array = realloc(*array, c * element);
    *capacity = c;
}

/* Sorts in descending order, so that the smallest uid is last and can be taken from the end: 3, 7,
   5 becomes 7, 5, 3, and the next node gets 3. */
int CompareIntPtrs(const void *a, const void *b)
{
    const int64_t x = *(const int64_t *)a, y = *(const int64_t *)b;
    return x < y ? 1 : x > y ? -1 : 0;
}

/* Makes a node that is not yet linked anywhere. Class and id are copied; userData is stored as the
   bare pointer, and HLXStateNode_Free leaves it alone. */
HLXStateNode *HLXStateNode_CreateObject(int64_t uid, const char *cls, const char *id, void *userData)
{
    HLXStateNode *node = calloc(1, sizeof *node);
    node->uid = uid;
    node->kind = HLX_NODE_OBJECT;
    node->cls = copy_text(cls, &node->clsLength);
    node->id = copy_text(id, &node->idLength);
    node->userData = userData;
    return node;
}

HLXStateNode *HLXStateNode_CreateParameter(int64_t uid, const char *cls, const char *id, HLXParamCountFunc count,
                                           HLXParamValuesFunc values, HLXParamSetFunc set, int flags,
                                           void *userData)
{
    /* A parameter is an object node with a record added; the record is what holds the callbacks,
       the flags and the mutex. */
    HLXStateNode *node = HLXStateNode_CreateObject(uid, cls, id, userData);
    node->kind = HLX_NODE_PARAMETER;
    HLXParameterRecord *p = calloc(1, sizeof *p);
    p->origins = HLX_ORIGINS_AT_START;
    p->lastModificationByOrigin = malloc(p->origins * sizeof *p->lastModificationByOrigin);
    /* -1 stands for no modification seen from that origin, as 0 could be a real count. */
    for (size_t i = 0; i < p->origins; ++i)
        p->lastModificationByOrigin[i] = -1;
    pthread_mutex_init(&p->mutex, NULL);
    p->count = count;
    p->values = values;
    p->set = set;
    p->flags = flags;
    node->param = p;
    return node;
}

/* Appends the child, so children keep their order of creation, and enters a parameter that has an
   id in the parent's table. That table and its pool are made on first need, so nodes without named
   parameters carry none. */
void HLXStateNode_AddChild(HLXStateNode *parent, HLXStateNode *child)
{
    grow((void **)&parent->children, &parent->childCapacity, parent->childCount + 1, sizeof *parent->children);
    parent->children[parent->childCount++] = child;
    child->parent = parent;
    if (child->kind == HLX_NODE_PARAMETER && child->id) {
        if (!parent->parameterIds) {
            apr_pool_create(&parent->parameterIdsPool, NULL);
            parent->parameterIds = apr_hash_make(parent->parameterIdsPool);
        }
        /* The hash table keeps the key pointer rather than a copy. The child's id must therefore
           stay allocated until unlink_child removes the entry or the parent's pool is destroyed. */
        apr_hash_set(parent->parameterIds, child->id, (apr_ssize_t)child->idLength, child);
    }
    /* This is just a warning: the child is already linked and stays so. */
    if (child->uid < parent->uid)
        HLXError_Log(1, "HLXStateNode_AddChild: HLXState assumes that a child UID is always greater than the parent, "
                        "but this condiiton has been violated\n");
}

/* Frees one node and its array of child pointers, not the children themselves;
   HLXState_RemoveNodeNoLock removes those first. */
void HLXStateNode_Free(HLXStateNode *node)
{
    if (!node)
        return;
    if (node->param) {
        pthread_mutex_destroy(&node->param->mutex);
        free(node->param->lastModificationByOrigin);
        free(node->param);
    }
    if (node->parameterIdsPool)
        apr_pool_destroy(node->parameterIdsPool);
    free(node->children);
    free(node->cls);
    free(node->id);
    free(node);
}

HLXState *HLXState_Create(void)
{
    HLXState *state = calloc(1, sizeof *state);
    apr_pool_create(&state->pool, NULL);
    apr_thread_rwlock_create(&state->lock, state->pool);
    state->objectIds = apr_hash_make(state->pool);
    state->classes = apr_hash_make(state->pool);
    /* No uid is assigned yet; HLXEndpoint_CreateServer sets 0 for a server. */
    state->ownUid = -1;
    /* The root has no class, id or parent, so it appears in no table but the uid array, and its
       creation does not raise the sequence. */
    state->root = HLXStateNode_CreateObject(0, NULL, NULL, NULL);
    grow((void **)&state->nodes, &state->capacity, 1, sizeof *state->nodes);
    state->nodes[0] = state->root;
    state->highestUid = 0;
    return state;
}

/* Takes no lock, so no other thread may still use the state. The listener entries are freed here,
   the listeners themselves are not. */
void HLXState_Free(HLXState *state)
{
    if (!state)
        return;
    while (state->listeners) {
        HLXStateListenerEntry *next = state->listeners->next;
        free(state->listeners);
        state->listeners = next;
    }
    /* Removing the root takes the whole tree with it. This comes before the class lists are freed,
       since each removal looks its node up in them. */
    HLXState_RemoveNodeNoLock(state, 0);
    for (apr_hash_index_t *i = apr_hash_first(state->pool, state->classes); i; i = apr_hash_next(i)) {
        class_list *list = apr_hash_this_val(i);
        free(list->nodes);
        free(list);
    }
    free(state->nodes);
    free(state->released);
    /* The pool goes last because the lock and the hash tables live in it. */
    apr_pool_destroy(state->pool);
    free(state);
}

/* Takes no lock itself. NULL means a uid out of range or a slot whose node was removed or never
   made. */
HLXStateNode *HLXState_GetNodeForUID(HLXState *state, int64_t uid)
{
    if (uid < 0 || uid > state->highestUid)
        return NULL;
    return state->nodes[uid];
}

/* Makes slots up to uid, empty. */
static void extend_to(HLXState *state, int64_t uid)
{
    if (uid <= state->highestUid)
        return;
    grow((void **)&state->nodes, &state->capacity, (size_t)uid + 1, sizeof *state->nodes);
    /* With a highest uid of 4 and a new uid of 9, slots 5 to 8 become empty. They are not listed
       as released, so the next automatic uid is then 10. */
    for (int64_t i = state->highestUid + 1; i <= uid; ++i)
        state->nodes[i] = NULL;
    state->highestUid = uid;
}

/* Without this, a uid taken by an explicit request would stay in the released list and be given
   out a second time. The memmove keeps the descending order of the rest. */
static void forget_released(HLXState *state, int64_t uid)
{
    for (size_t i = 0; i < state->releasedCount; ++i)
        if (state->released[i] == uid) {
            memmove(state->released + i, state->released + i + 1, (state->releasedCount - i - 1) * sizeof(int64_t));
            --state->releasedCount;
            return;
        }
}

/* Common end of the failed checks: the caller gets 1, and -1 as the uid. It is reached before the
   sequence or a uid is touched, so a failure leaves the state unchanged. */
static int creation_fails(int64_t *outUid)
{
    HLXError_Log(1, "HLXState_CreateNodeWithUID: Creation fail\n");
    if (outUid)
        *outUid = -1;
    return 1;
}

/* Creates a node under an existing parent, with the write lock held by the caller. A negative uid
   asks for a free one, while zero or more asks for exactly that uid, as when repeating a tree from
   the other end. Returns 0 or 1. */
int HLXState_CreateNodeWithUIDNoLock(HLXState *state, int64_t parentUid, int64_t uid, int kind, const char *cls,
                                     const char *id, HLXParamCountFunc count, HLXParamValuesFunc values,
                                     HLXParamSetFunc set, int flags, void *userData, int64_t *outUid)
{
    HLXStateNode *parent = HLXState_GetNodeForUID(state, parentUid);
    if (!parent) {
        HLXError_Log(1, "HLXState_CreateNodeWithUID: Can't make node with no parent!\n");
        return creation_fails(outUid);
    }
    if (uid >= 0 && HLXState_GetNodeForUID(state, uid)) {
        HLXError_Log(1, "HLXState_CreateNodeWithUID: Can't create node with UID: %lld, node %p already exists\n",
                     (long long)uid, (void *)state->nodes[uid]);
        return creation_fails(outUid);
    }
    if (kind == HLX_NODE_PARAMETER) {
        /* A parameter id has to be unique just within its parent, so two objects can each have a
           parameter of the same name. An object id, checked below, is unique in the whole state. */
        if (id && parent->parameterIds && apr_hash_get(parent->parameterIds, id, APR_HASH_KEY_STRING)) {
            HLXError_Log(1, "HLXState_CreateNodeWithUID: Can't create parameter node with duplicate id %s\n", id);
            return creation_fails(outUid);
        }
    } else if (kind == HLX_NODE_OBJECT) {
        if (id && apr_hash_get(state->objectIds, id, APR_HASH_KEY_STRING)) {
            HLXError_Log(1, "HLXState_CreateNodeWithUID: Can't create object node with duplicate id %s\n", id);
            return creation_fails(outUid);
        }
    } else {
        return creation_fails(outUid);
    }
    /* The checks passed: only now is a uid taken. */
    if (uid < 0) {
        if (state->releasedCount > 0) {
            /* The list is in descending order after a removal, so its end is the smallest free
               uid. Reuse keeps the uid array from growing. */
            uid = state->released[--state->releasedCount];
        } else {
            uid = state->highestUid + 1;
            extend_to(state, uid);
        }
    } else {
        extend_to(state, uid);
        /* A uid the other end gave is no longer free here. */
        forget_released(state, uid);
    }

    /* Raised once per created node; the node keeps the number as its creation sequence, and the
       listeners receive the same one. */
    const uint64_t sequence = ++state->sequence;
    HLXStateNode *node = kind == HLX_NODE_PARAMETER
                             ? HLXStateNode_CreateParameter(uid, cls, id, count, values, set, flags, userData)
                             : HLXStateNode_CreateObject(uid, cls, id, userData);
    node->creationSequence = sequence;
    if (node->cls) {
        class_list *list = apr_hash_get(state->classes, node->cls, APR_HASH_KEY_STRING);
        if (!list) {
            list = calloc(1, sizeof *list);
            /* The key is copied into the state's pool because the list outlives the node: it stays
               in the table, perhaps empty, until the state is freed. */
            apr_hash_set(state->classes, apr_pstrdup(state->pool, node->cls), APR_HASH_KEY_STRING, list);
        }
        grow((void **)&list->nodes, &list->capacity, list->count + 1, sizeof *list->nodes);
        list->nodes[list->count++] = node;
    }
    /* Here the key is the node's own id, so the entry has to go before the node is freed. */
    if (kind == HLX_NODE_OBJECT && node->id)
        apr_hash_set(state->objectIds, node->id, (apr_ssize_t)node->idLength, node);
    state->nodes[uid] = node;
    HLXStateNode_AddChild(parent, node);
    /* The node is fully linked by now, so a listener that looks it up finds it. The write lock is
       still held, so a listener must not call functions that lock the state. */
    for (HLXStateListenerEntry *l = state->listeners; l; l = l->next)
        if (l->calls->added)
            l->calls->added(l->listener, sequence, parentUid, uid, kind, node->cls, node->id,
                            kind == HLX_NODE_PARAMETER ? flags : 0);
    if (outUid)
        *outUid = uid;
    return 0;
}

/* Takes the write lock around the whole creation, so the duplicate checks and the insertion cannot
   be separated by another thread. */
int HLXState_CreateNodeWithUID(HLXState *state, int64_t parent, int64_t uid, int kind, const char *cls,
                               const char *id, HLXParamCountFunc count, HLXParamValuesFunc values,
                               HLXParamSetFunc set, int flags, void *userData, int64_t *outUid)
{
    apr_thread_rwlock_wrlock(state->lock);
    const int result =
        HLXState_CreateNodeWithUIDNoLock(state, parent, uid, kind, cls, id, count, values, set, flags, userData, outUid);
    apr_thread_rwlock_unlock(state->lock);
    return result;
}

int HLXState_CreateObject(HLXState *state, int64_t parent, const char *cls, const char *id, void *userData,
                          int64_t *uid)
{
    /* The uid -1 requests an automatic one, and an object has no callbacks and no flags. */
    return HLXState_CreateNodeWithUID(state, parent, -1, HLX_NODE_OBJECT, cls, id, NULL, NULL, NULL, 0, userData, uid);
}

int HLXState_CreateParameter(HLXState *state, int64_t parent, const char *cls, const char *id,
                             HLXParamCountFunc count, HLXParamValuesFunc values, HLXParamSetFunc set, int flags,
                             void *userData, int64_t *uid)
{
    return HLXState_CreateNodeWithUID(state, parent, -1, HLX_NODE_PARAMETER, cls, id, count, values, set, flags,
                                      userData, uid);
}

/* Closes the gap in the children with a memmove, which keeps the order of the rest. */
static void unlink_child(HLXStateNode *parent, HLXStateNode *child)
{
    for (size_t i = 0; i < parent->childCount; ++i)
        if (parent->children[i] == child) {
            memmove(parent->children + i, parent->children + i + 1, (parent->childCount - i - 1) * sizeof *parent->children);
            --parent->childCount;
            break;
        }
    /* Setting a null value deletes the entry from an APR hash table. This needs the child's id, so
       it happens before the node is freed. */
    if (child->kind == HLX_NODE_PARAMETER && child->id && parent->parameterIds)
        apr_hash_set(parent->parameterIds, child->id, (apr_ssize_t)child->idLength, NULL);
}

/* Appends without sorting; HLXState_RemoveNodeNoLock sorts once when the whole subtree is gone. */
static void release_uid(HLXState *state, int64_t uid)
{
    grow((void **)&state->released, &state->releasedCapacity, state->releasedCount + 1, sizeof *state->released);
    state->released[state->releasedCount++] = uid;
}

/* Removes a node with its subtree, with the write lock held by the caller. An unknown uid returns
   1 and changes nothing. */
int HLXState_RemoveNodeNoLock(HLXState *state, int64_t uid)
{
    HLXStateNode *node = HLXState_GetNodeForUID(state, uid);
    if (!node) {
        HLXError_Log(1, "HLXState_RemoveNode: Couldn't remove node, no node with UID: %lld\n", (long long)uid);
        return 1;
    }
    /* Children go first and quietly: one deleted notice stands for the subtree. */
    for (size_t i = 0; i < node->childCount; ++i) {
        /* A child without a parent skips unlink_child, so the array being walked here does not
           shift. The same null parent suppresses the sequence step and the notice for it. */
        node->children[i]->parent = NULL;
        HLXState_RemoveNodeNoLock(state, node->children[i]->uid);
    }
    node->childCount = 0;
    HLXStateNode *parent = node->parent;
    if (parent)
        unlink_child(parent, node);
    state->nodes[uid] = NULL;
    release_uid(state, uid);
    /* The entry is deleted just when it still refers to this node, so another node's entry under
       that id would be kept. */
    if (node->kind == HLX_NODE_OBJECT && node->id &&
        apr_hash_get(state->objectIds, node->id, (apr_ssize_t)node->idLength) == node)
        apr_hash_set(state->objectIds, node->id, (apr_ssize_t)node->idLength, NULL);
    if (node->cls) {
        class_list *list = apr_hash_get(state->classes, node->cls, APR_HASH_KEY_STRING);
        for (size_t i = 0; list && i < list->count; ++i)
            if (list->nodes[i] == node) {
                memmove(list->nodes + i, list->nodes + i + 1, (list->count - i - 1) * sizeof *list->nodes);
                --list->count;
                break;
            }
    }
    if (parent) {
        /* Removing a node with three children releases four uids, but raises the sequence once and
           sends one notice, for the top node. */
        const uint64_t sequence = ++state->sequence;
        qsort(state->released, state->releasedCount, sizeof *state->released, CompareIntPtrs);
        for (HLXStateListenerEntry *l = state->listeners; l; l = l->next)
            if (l->calls->deleted)
                l->calls->deleted(l->listener, sequence, uid);
    }
    /* HLXServer_DumpState and the print functions test for a null root, so the pointer is cleared
       before its memory is freed. */
    if (node == state->root)
        state->root = NULL;
    HLXStateNode_Free(node);
    return 0;
}

int HLXState_RemoveNode(HLXState *state, int64_t uid)
{
    apr_thread_rwlock_wrlock(state->lock);
    const int result = HLXState_RemoveNodeNoLock(state, uid);
    apr_thread_rwlock_unlock(state->lock);
    return result;
}

/* Reads a parameter's current values through its callbacks and passes them to the listeners, with
   origin naming who caused the change. The caller holds the lock, for reading at least. Objects,
   unknown uids and nodes without a parent are ignored. */
void HLXState_NotifyRemoteNoLock(HLXState *state, int64_t uid, int64_t origin)
{
    HLXStateNode *node = HLXState_GetNodeForUID(state, uid);
    if (!node || node->kind != HLX_NODE_PARAMETER || !node->parent)
        return;
    HLXParameterRecord *p = node->param;
    pthread_mutex_lock(&p->mutex);
    /* While the parameter is being set, nothing is reported. The mutex is released before the
       callbacks run, so they are not called with it held. */
    const int beingSet = p->beingSet;
    pthread_mutex_unlock(&p->mutex);
    if (beingSet)
        return;
    const int32_t count = p->count ? p->count(state, node->parent, node, NULL) : 0;
    if (count < 0) {
        HLXError_Log(1, "Client return a negative argument count for node uid: %lld", (long long)uid);
        return;
    }
    HLXAtom stack[16];
    HLXAtom *atoms = count <= 16 ? stack : malloc((size_t)count * sizeof *atoms);
    /* At least one atom is cleared, so the array is initialized even when the count is 0.
       Listeners are still called then, with no values. */
    memset(atoms, 0, (size_t)(count ? count : 1) * sizeof *atoms);
    if (count > 0 && p->values)
        p->values(state, node->parent, node, count, atoms);
    pthread_mutex_lock(&p->mutex);
    /* Readers can arrive here together, so the count is raised under the mutex and each report
       gets its own number. The state's sequence does not change, as it counts changes to the tree. */
    const uint64_t modification = ++p->modificationCount;
    pthread_mutex_unlock(&p->mutex);
    for (HLXStateListenerEntry *l = state->listeners; l; l = l->next)
        if (l->calls->modified)
            l->calls->modified(l->listener, uid, origin, modification, count, atoms);
    if (atoms != stack)
        free(atoms);
}

void HLXState_NotifyRemote(HLXState *state, int64_t uid, int64_t origin)
{
    apr_thread_rwlock_rdlock(state->lock);
    HLXState_NotifyRemoteNoLock(state, uid, origin);
    apr_thread_rwlock_unlock(state->lock);
}

/* For a change made on this end: the state's own uid is the origin. */
void HLXState_Notify(HLXState *state, int64_t uid)
{
    HLXState_NotifyRemote(state, uid, state->ownUid);
}

/* Looks up a parameter by its id below one object. The caller holds the lock, also for as long as
   it uses the returned node. */
static HLXStateNode *named_parameter(HLXState *state, int64_t object, const char *id)
{
    HLXStateNode *node = HLXState_GetNodeForUID(state, object);
    if (!node || !id || !node->parameterIds)
        return NULL;
    return apr_hash_get(node->parameterIds, id, APR_HASH_KEY_STRING);
}

/* Lookup and report share one read lock, so the parameter cannot be removed in between. An unknown
   name is passed over silently. */
void HLXState_NotifyParam(HLXState *state, int64_t object, const char *id)
{
    apr_thread_rwlock_rdlock(state->lock);
    HLXStateNode *p = named_parameter(state, object, id);
    if (p)
        HLXState_NotifyRemoteNoLock(state, p->uid, state->ownUid);
    apr_thread_rwlock_unlock(state->lock);
}

/* Finds objects, not parameters. It returns a uid rather than a node, since a pointer could be
   freed by another thread as soon as the lock is released; -1 means not found. */
int64_t HLXState_GetNodeByID(HLXState *state, const char *id)
{
    if (!id)
        return -1;
    apr_thread_rwlock_rdlock(state->lock);
    const HLXStateNode *node = apr_hash_get(state->objectIds, id, APR_HASH_KEY_STRING);
    const int64_t uid = node ? node->uid : -1;
    apr_thread_rwlock_unlock(state->lock);
    return uid;
}

int64_t HLXState_GetNamedParameter(HLXState *state, int64_t object, const char *id)
{
    apr_thread_rwlock_rdlock(state->lock);
    const HLXStateNode *p = named_parameter(state, object, id);
    const int64_t uid = p ? p->uid : -1;
    apr_thread_rwlock_unlock(state->lock);
    return uid;
}

/* The copy is shallow: class, id, children and param still point into the live node and are valid
   just as long as it exists. Without a node the copy is zeroed and has uid -1. */
void HLXState_GetNodeDataForID(HLXState *state, int64_t uid, HLXStateNode *out)
{
    apr_thread_rwlock_rdlock(state->lock);
    const HLXStateNode *node = HLXState_GetNodeForUID(state, uid);
    if (node) {
        *out = *node;
    } else {
        memset(out, 0, sizeof *out);
        out->uid = -1;
    }
    apr_thread_rwlock_unlock(state->lock);
}

void HLXState_AddUpdateListener(HLXState *state, const HLXStateListenerCalls *calls, void *listener)
{
    HLXStateListenerEntry *entry = calloc(1, sizeof *entry);
    /* The table of calls is kept by pointer, so it must outlive the entry. */
    entry->calls = calls;
    entry->listener = listener;
    apr_thread_rwlock_wrlock(state->lock);
    HLXStateListenerEntry **at = &state->listeners;
    /* Appending at the tail makes listeners hear of a change in the order in which they were
       added. */
    while (*at)
        at = &(*at)->next;
    *at = entry;
    apr_thread_rwlock_unlock(state->lock);
}

/* Removes the first entry with this listener, so one that was added twice needs two calls. The
   write lock waits for running notifications, so a listener cannot remove itself from within a
   callback. */
void HLXState_RemoveUpdateListener(HLXState *state, void *listener)
{
    apr_thread_rwlock_wrlock(state->lock);
    for (HLXStateListenerEntry **at = &state->listeners; *at; at = &(*at)->next)
        if ((*at)->listener == listener) {
            HLXStateListenerEntry *gone = *at;
            *at = gone->next;
            free(gone);
            break;
        }
    apr_thread_rwlock_unlock(state->lock);
}

/* Two null texts are equal, but null and an empty text differ. */
static int same_text(const char *a, const char *b)
{
    return (!a && !b) || (a && b && strcmp(a, b) == 0);
}

static int same_node(const HLXStateNode *a, const HLXStateNode *b)
{
    return a->uid == b->uid && a->kind == b->kind && same_text(a->cls, b->cls) && same_text(a->id, b->id);
}

/* Compares the trees slot by slot: uid, kind, class, id and the same identity for the parent.
   Values, flags, sequences and the order of children play no part. */
int HLXState_IsEqualToState(HLXState *a, HLXState *b)
{
    apr_thread_rwlock_rdlock(a->lock);
    /* A state compared with itself is locked once. */
    if (b != a)
        apr_thread_rwlock_rdlock(b->lock);
    int equal = 1;
    const HLXState *longer = a->highestUid > b->highestUid ? a : b;
    const int64_t shorter = a->highestUid < b->highestUid ? a->highestUid : b->highestUid;
    /* Empty slots beyond the shorter array do not count: with highest uids 3 and 5, the states can
       be equal if slots 4 and 5 are empty. */
    for (int64_t uid = shorter + 1; equal && uid <= longer->highestUid; ++uid)
        if (longer->nodes[uid])
            equal = 0;
    for (int64_t uid = 0; equal && uid <= shorter; ++uid) {
        const HLXStateNode *x = a->nodes[uid], *y = b->nodes[uid];
        if (!x && !y)
            continue;
        if (!x || !y || !same_node(x, y)) {
            equal = 0;
        } else if (x->parent || y->parent) {
            equal = x->parent && y->parent && same_node(x->parent, y->parent);
        }
    }
    if (b != a)
        apr_thread_rwlock_unlock(b->lock);
    apr_thread_rwlock_unlock(a->lock);
    return equal;
}

/* Appends within the buffer's size (always terminated); the text's whole
 * length is counted either way. */
typedef struct text_out {
    char *buffer;
    size_t size;
    /* Length of the full text without the terminator; it can exceed size. */
    size_t length;
} text_out;

static void put(text_out *out, const char *format, ...) __attribute__((format(printf, 2, 3)));
static void put(text_out *out, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    char *at = NULL;
    size_t room = 0;
    /* With a size of 10 and 8 bytes already written, a text of 5 adds one byte and the terminator,
       and the length becomes 13. Later calls then find no room and merely count, as they do with a
       null buffer. */
    if (out->buffer && out->length < out->size) {
        at = out->buffer + out->length;
        room = out->size - out->length;
    }
    const int n = vsnprintf(at, room, format, args);
    va_end(args);
    if (n > 0)
        out->length += (size_t)n;
}

static void put_tabs(text_out *out, int depth)
{
    for (int i = 0; i < depth; ++i)
        put(out, "\t");
}

/* Writes one line per node, and for a node with children a block one tab deeper. A leaf ends after
   its line. */
static void print_tabbed(const HLXStateNode *node, int depth, text_out *out)
{
    put_tabs(out, depth);
    put(out, "NodeUID: %lld, t: %d, c: %s, id: %s\n", (long long)node->uid, node->kind,
        node->cls ? node->cls : "(null)", node->id ? node->id : "(null)");
    if (node->childCount == 0)
        return;
    put_tabs(out, depth);
    put(out, "Children: {\n");
    for (size_t i = 0; i < node->childCount; ++i)
        print_tabbed(node->children[i], depth + 1, out);
    put_tabs(out, depth);
    put(out, "}\n");
}

/* Returns the length of the whole text without the terminator, so a result of size or more means
   that the text was cut. It takes no lock; the caller must keep the tree still. */
size_t HLXState_SPrintTabbed(const HLXStateNode *node, int depth, char *buffer, size_t size)
{
    text_out out = {buffer, size, 0};
    /* Terminates the buffer in advance, so a null node gives an empty text. */
    if (buffer && size > 0)
        buffer[0] = '\0';
    if (node)
        print_tabbed(node, depth, &out);
    return out.length;
}

size_t HLXState_SPrint(HLXState *state, char *buffer, size_t size)
{
    apr_thread_rwlock_rdlock(state->lock);
    const size_t n = HLXState_SPrintTabbed(state->root, 0, buffer, size);
    apr_thread_rwlock_unlock(state->lock);
    return n;
}

/* The extra byte is for the terminator. The lock is released on return, so the tree may have grown
   by the time the text is printed; HLXState_SPrint then cuts it to the buffer. */
size_t HLXState_PrintLen(HLXState *state)
{
    return HLXState_SPrint(state, NULL, 0) + 1;
}

void HLXState_Print(HLXState *state)
{
    apr_thread_rwlock_rdlock(state->lock);
    /* Measuring and writing happen under one read lock, so the tree cannot change between them and
       the text fits exactly. */
    const size_t n = HLXState_SPrintTabbed(state->root, 0, NULL, 0) + 1;
    char *text = malloc(n);
    HLXState_SPrintTabbed(state->root, 0, text, n);
    fputs(text, stdout);
    free(text);
    apr_thread_rwlock_unlock(state->lock);
}

int HLXState_CrashIfBoned(HLXState *state)
{
    (void)state;
    return 0;
}
