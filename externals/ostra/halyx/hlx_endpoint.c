/* Remote function calls of an endpoint: the function tables, building and
 * sending calls, screening and scheduling incoming calls, the main-thread
 * loop and the negotiation of indices. */
#include "hlx_endpoint.h"

#include "hlx_log.h"

#include <apr_strings.h>
#include <apr_time.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The longest dump text handle_message logs; its stack buffer has one byte more for the
   terminator. */
enum { HLX_DUMP_LOG_MAX = 2055 };

static const char bad_function[] = "HLXEndpoint: Could not handle badly formatted Function message:\n";

/* Returns before the text is built when the level is above the current one, which saves the
   allocation and the formatting. The text is passed through "%s" so that percent signs in it are
   not taken as conversions. */
void HLXEndpoint_LogMessage(int level, const HLXOSCMessage *message)
{
    if (level > HLXError_GetLogLevel())
        return;
    const size_t n = HLXOSCMessage_PrintLen(message);
    char *text = malloc(n + 1);
    HLXOSCMessage_PrettySPrint(message, text);
    HLXError_Log(level, "%s", text);
    free(text);
}

/* Reads the big-endian bytes of an OSC 64-bit integer one by one, so neither alignment nor the
   host's byte order matters. 00 00 00 00 00 00 01 02 gives 258, and eight FF bytes give -1. */
static int64_t be64(const uint8_t *at)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = v << 8 | at[i];
    return (int64_t)v;
}

/* Capacity starts at 10 and doubles, so needing 11 gives 20. The array may move and new slots are
   not cleared; the callers hold tableMutex and fill the slot themselves. */
static void grow(void **items, size_t *capacity, size_t needed, size_t size)
{
    if (needed <= *capacity)
        return;
    size_t c = *capacity ? *capacity : 10;
    while (c < needed)
        c *= 2;
    *items = realloc(*items, c * size);
    *capacity = c;
}

/* Returns 1 when added, and 0 for a NULL argument or a name already taken, in which case the first
   registration stays. */
int HLXEndpoint_AddFunction(HLXEndpoint *e, const char *name, int kind, HLXFunctionHandler handler, void *data)
{
    if (!e || !name)
        return 0;
    apr_thread_mutex_lock(e->tableMutex);
    if (apr_hash_get(e->localsByName, name, APR_HASH_KEY_STRING)) {
        apr_thread_mutex_unlock(e->tableMutex);
        return 0;
    }
    /* Each entry is allocated by itself, so pointers given out by local_named stay valid when grow
       moves the array. entry->name is also the hash key and has to live as long as the table. */
    HLXFunctionEntry *entry = calloc(1, sizeof *entry);
    entry->name = strdup(name);
    entry->kind = kind;
    entry->handler = handler;
    entry->data = data;
    grow((void **)&e->locals, &e->localCapacity, e->localCount + 1, sizeof *e->locals);
    e->locals[e->localCount++] = entry;
    apr_hash_set(e->localsByName, entry->name, APR_HASH_KEY_STRING, entry);
    apr_thread_mutex_unlock(e->tableMutex);
    return 1;
}

/* The string can be used after the lock is released, because names are freed only in
   hlx_endpoint_free_tables. An index outside the table gives NULL. */
const char *HLXEndpoint_GetRemoteName(HLXEndpoint *e, int64_t index)
{
    apr_thread_mutex_lock(e->tableMutex);
    const char *name = index >= 0 && (size_t)index < e->remoteCount ? e->remoteNames[index] : NULL;
    apr_thread_mutex_unlock(e->tableMutex);
    return name;
}

static HLXFunctionEntry *local_named(HLXEndpoint *e, const char *name)
{
    if (!name)
        return NULL;
    apr_thread_mutex_lock(e->tableMutex);
    HLXFunctionEntry *entry = apr_hash_get(e->localsByName, name, APR_HASH_KEY_STRING);
    apr_thread_mutex_unlock(e->tableMutex);
    return entry;
}

/* Gives the name the next free index and announces the pair to all connections. Registering A, B
   and A again gives 0, 1 and 2: indices 0 and 2 both lead to A, while the by-name table holds 2. */
int HLXEndpoint_AddRemoteFunction(HLXEndpoint *e, const char *name)
{
    if (!e || !name)
        return 0;
    apr_thread_mutex_lock(e->tableMutex);
    grow((void **)&e->remoteNames, &e->remoteCapacity, e->remoteCount + 1, sizeof *e->remoteNames);
    const int64_t index = (int64_t)e->remoteCount;
    char *copy = strdup(name);
    e->remoteNames[e->remoteCount++] = copy;
    /* A name registered twice: the name now means its newer index. */
    int64_t *slot = apr_hash_get(e->remoteByName, copy, APR_HASH_KEY_STRING);
    if (!slot)
        slot = apr_palloc(e->pool, sizeof *slot);
    *slot = index;
    apr_hash_set(e->remoteByName, copy, APR_HASH_KEY_STRING, slot);
    apr_thread_mutex_unlock(e->tableMutex);
    /* Sent after tableMutex is released, so other threads need not wait for the table during a
       network write. */
    HLXAtom atoms[2];
    HLXAtom_SetString(&atoms[0], name);
    HLXAtom_SetInt(&atoms[1], index);
    HLXEndpoint_CallRemoteFunction(e, NULL, "HLXSharedSetIndexForFunction", 2, atoms);
    return 1;
}

int HLXEndpoint_AssertFunctionMatch(HLXEndpoint *e, const char *name, int64_t index)
{
    const char *at = HLXEndpoint_GetRemoteName(e, index);
    if (at && name && strcmp(at, name) == 0)
        return 1;
    HLXError_Log(0, "HLXEndpoint_AssertFunctionMatch: Named function and indexed function don't match\n");
    return 0;
}

/* The first argument of a call message selects the function: a string here, a 64-bit integer in
   the indexed form. HLXEndpoint_GetFunctionData tells them apart by the tags 's' and 'h'; the
   function's own arguments follow. */
HLXOSCMessage *HLXCreateNamedFunctionCallMsg(const char *name, void *owner)
{
    HLXOSCMessage *m = HLXOSCMessage_CreateMutable(owner);
    HLXOSCMessage_AddString(m, name);
    return m;
}

HLXOSCMessage *HLXCreateIndexedFunctionCallMsg(int64_t index, void *owner)
{
    HLXOSCMessage *m = HLXOSCMessage_CreateMutable(owner);
    HLXOSCMessage_AddInt64(m, index);
    return m;
}

static HLXByteBuffer *serialize(const HLXOSCMessage *m)
{
    size_t length = HLXOSCMessage_GetLength(m);
    HLXByteBuffer *b = HLXByteBuffer_Create(length);
    HLXOSCMessage_Serialize(m, b->bytes, &length);
    b->length = length;
    return b;
}

/* Takes over the message and releases it, so callers pass one made just for this. A count of zero
   or NULL atoms give a call without arguments. */
static HLXByteBuffer *packet_for(HLXOSCMessage *m, int32_t count, const HLXAtom *atoms)
{
    if (count > 0 && atoms)
        HLXAddArgsToMsg(m, count, atoms, 0);
    HLXByteBuffer *b = serialize(m);
    HLXOSCMessage_Release(m);
    return b;
}

HLXByteBuffer *HLXCreatePacketForNamedFunction(const char *name, int32_t count, const HLXAtom *atoms)
{
    return packet_for(HLXCreateNamedFunctionCallMsg(name, NULL), count, atoms);
}

HLXByteBuffer *HLXCreatePacketForIndexedFunction(int64_t index, int32_t count, const HLXAtom *atoms)
{
    return packet_for(HLXCreateIndexedFunctionCallMsg(index, NULL), count, atoms);
}

/* Frees the buffer whether or not the write succeeds, so the caller must not touch it again. With
   no connection the packet goes to the whole connection set, and the result is then always
   APR_SUCCESS. */
static apr_status_t send_packet(HLXEndpoint *e, HLXConnection *c, HLXByteBuffer *b)
{
    if (e->dumpsent) {
        HLXOSCMessage *m = HLXOSCMessage_Alloc();
        printf("%s", e->role == HLX_ROLE_CLIENT ? "Client " : "Server ");
        printf("sent OSC message:\n");
        if (HLXOSCMessage_WrapAroundData(m, b->bytes, b->length))
            HLXOSCMessage_PrettyPrint(m);
        printf("\n");
        HLXOSCMessage_Release(m);
    }
    apr_status_t rv = APR_SUCCESS;
    if (c)
        rv = HLXConnection_Write(c, b->bytes, b->length);
    else
        HLXConnectionSet_Write(e->connections, b->bytes, b->length, HLX_WRITE_TCP);
    HLXByteBuffer_Free(b);
    return rv;
}

apr_status_t HLXEndpoint_CallRemoteFunction(HLXEndpoint *e, HLXConnection *c, const char *name, int32_t count,
                                            const HLXAtom *atoms)
{
    if (!e || !name)
        return APR_EINVAL;
    HLXByteBuffer *b = HLXCreatePacketForNamedFunction(name, count, atoms);
    HLXError_Log(3, "Endpoint calling remote function %s\n", name);
    return send_packet(e, c, b);
}

apr_status_t HLXEndpoint_CallRemoteIndexedFunction(HLXEndpoint *e, HLXConnection *c, int64_t index, int32_t count,
                                                   const HLXAtom *atoms)
{
    if (!e)
        return APR_EINVAL;
    return send_packet(e, c, HLXCreatePacketForIndexedFunction(index, count, atoms));
}

/* Incoming packets. */

static void handle_message(HLXEndpoint *e, HLXOSCMessage *m, const uint8_t *bytes, size_t length, HLXConnection *c)
{
    /* The raw bytes are checked before the message is printed or its arguments are read. */
    if (!HLXOSCMessage_IsSane(bytes, length)) {
        HLXError_Log(1, "HLXEndpoint_HandleReadBytes: Received insane message\n");
        return;
    }
    /* A longer text is left out of the log, but the call is still scheduled. */
    if (e->dumpreceived && HLXOSCMessage_PrintLen(m) <= HLX_DUMP_LOG_MAX) {
        char text[HLX_DUMP_LOG_MAX + 1];
        HLXOSCMessage_PrettySPrint(m, text);
        HLXError_Log(2, e->role == HLX_ROLE_CLIENT ? "Client Received OSC message: %s\n"
                                                     : "Server Received OSC message: %s\n",
                     text);
    }
    /* copy is set because the message wraps the bytes of a packet that belongs to the caller, and
       a queued task outlives this call. */
    HLXEndpoint_ScheduleFunctionMaybeLock(e, m, c, 1, 1);
}

/* Carries two values through the iterator's single data pointer. */
typedef struct element_context {
    HLXEndpoint *endpoint;
    HLXConnection *connection;
} element_context;

static void handle_element(HLXOSCMessage *element, size_t index, void *data)
{
    (void)index;
    element_context *ctx = data;
    handle_message(ctx->endpoint, element, element->packet, element->packetLength, ctx->connection);
}

void HLXEndpoint_HandleReadBytes(HLXByteBuffer *packet, HLXConnection *c, int network, void *endpoint)
{
    (void)network;
    HLXEndpoint *e = endpoint;
    if (!packet || !e)
        return;
    const uint8_t *bytes = packet->bytes;
    const size_t length = packet->length;
    if (length >= 8 && memcmp(bytes, "#bundle", 8) == 0) {
        /* An OSC bundle starts with the eight-byte marker, terminator included, and an eight-byte
           time tag, and its size is a multiple of four. A packet of exactly 16 bytes is thus a
           bundle without elements. */
        if (length % 4 != 0 || length < 16)
            return;
        element_context ctx = {e, c};
        if (HLXOSCBundle_Iterate(bytes, length, handle_element, &ctx) < 0)
            HLXError_Log(2, "Apparently the iterator is no longer valid");
        return;
    }
    HLXOSCMessage *m = HLXOSCMessage_Alloc();
    if (HLXOSCMessage_WrapAroundData(m, bytes, length))
        handle_message(e, m, bytes, length, c);
    HLXOSCMessage_Release(m);
}

/* Lookup and scheduling. */

int HLXEndpoint_GetFunctionData(HLXEndpoint *e, HLXOSCMessage *m, HLXConnectionRecord *record,
                                HLXFunctionEntry **entry)
{
    *entry = NULL;
    /* Returns 0 with *entry set, 1 for a well-formed call whose function is not known here, and -1
       for a malformed one, which is logged. */
    if (m->tagCount < 1)
        goto fail;
    if (m->tags[0] == 's') {
        *entry = local_named(e, (const char *)m->argLocations[0]);
        return *entry ? 0 : 1;
    }
    /* An indexed call is refused without a connection record, even if the index is in the shared
       table. */
    if (m->tags[0] != 'h' || !record)
        goto fail;
    const int64_t index = be64(m->argLocations[0]);
    if (index < 0)
        goto fail;
    /* Indices given out by HLXEndpoint_AddRemoteFunction come first, then the connection's own
       table as filled by HLXEndpoint_SetIndexForFunction. */
    const char *shared = HLXEndpoint_GetRemoteName(e, index);
    if (shared) {
        *entry = local_named(e, shared);
        return *entry ? 0 : 1;
    }
    /* Scheduling already holds this mutex when it calls here, so it has to be one the same thread
       can lock again. An empty slot inside the table means not known yet; an index past its end
       counts as malformed. */
    apr_thread_mutex_lock(record->mutex);
    const int inside = (uint64_t)index < record->indexSize;
    if (inside)
        *entry = record->indexTable[index];
    apr_thread_mutex_unlock(record->mutex);
    if (!inside)
        goto fail;
    return *entry ? 0 : 1;
fail:
    HLXError_Log(1, bad_function);
    return -1;
}

/* The task holds its own references to message and connection, which free_task gives back. With
   copy 0 the message is shared, so its bytes must last as long as the task. */
static void queue_task(HLXEndpoint *e, HLXOSCMessage *m, HLXConnection *c, int copy)
{
    HLXDispatchTask *task = calloc(1, sizeof *task);
    if (copy) {
        task->message = HLXOSCMessage_Copy(m, NULL);
    } else {
        HLXOSCMessage_Retain(m);
        task->message = m;
    }
    if (c)
        HLXConnection_Retain(c);
    task->connection = c;
    HLXMessageDispatch_PushMessage(e->queue, task);
}

static void free_task(HLXDispatchTask *task)
{
    HLXOSCMessage_Release(task->message);
    if (task->connection)
        HLXConnection_Release(task->connection);
    free(task);
}

/* Leaves recordsLock held for reading even when no record is found, so each call needs its
   unlock_record. The order, recordsLock and then the record's mutex, is the same in
   HLXEndpoint_SetIndexForFunction; reversing it in one place could deadlock. */
static void lock_record(HLXEndpoint *e, HLXConnection *c, HLXConnectionRecord **record)
{
    apr_thread_rwlock_rdlock(e->recordsLock);
    *record = c ? HLXEndpoint_GetRecordNoLock(e, c) : NULL;
    if (*record)
        apr_thread_mutex_lock((*record)->mutex);
}

static void unlock_record(HLXEndpoint *e, HLXConnectionRecord *record)
{
    if (record)
        apr_thread_mutex_unlock(record->mutex);
    apr_thread_rwlock_unlock(e->recordsLock);
}

/* Decides whether a call is run now, queued for the main thread, parked until its index is known,
   or dropped. With lock 0 the caller must already hold recordsLock, as
   HLXEndpoint_SetIndexForFunction does. */
void HLXEndpoint_ScheduleFunctionMaybeLock(HLXEndpoint *e, HLXOSCMessage *m, HLXConnection *c, int lock, int copy)
{
    HLXConnectionRecord *record = NULL;
    if (lock)
        lock_record(e, c, &record);
    else if (c)
        record = HLXEndpoint_GetRecordNoLock(e, c);
    HLXFunctionEntry *entry = NULL;
    const int found = HLXEndpoint_GetFunctionData(e, m, record, &entry);
    if (found == 0) {
        /* Functions of the main kind are always queued. Others run right here on the calling
           thread, with the record still locked, and are queued only if they answer HLX_NOT_YET. */
        if (entry->kind == HLX_KIND_MAIN || HLXEndpoint_HandleFunctionMaybeLock(e, m, c, 0) == HLX_NOT_YET)
            queue_task(e, m, c, copy);
    } else if (found == 1 && m->tags[0] == 'h') {
        if (!record) {
            HLXError_Log(0, "HLXEndpoint_DeferUnknownFunctionCall: Cannot defer function, as no data exists for the "
                            "given connection\n");
        } else {
            HLXDispatchTask *task = calloc(1, sizeof *task);
            /* Copied whatever the copy argument says, since the call may wait long after the
               packet is gone. */
            task->message = HLXOSCMessage_Copy(m, NULL);
            HLXConnection_Retain(c);
            task->connection = c;
            apr_thread_mutex_lock(record->mutex);
            /* Follows the next pointers to the end and appends there, so parked calls are later
               taken in order of arrival. */
            HLXDispatchTask **at = &record->waiting;
            while (*at)
                at = &(*at)->next;
            *at = task;
            apr_thread_mutex_unlock(record->mutex);
        }
        /* Asks the peer for the name behind the index. A call with unknown index 4 is parked and 4
           is asked for; the answer, HLXSharedSetIndexForFunction with a name and 4, gets the call
           scheduled again. */
        HLXAtom index;
        HLXAtom_SetInt(&index, be64(m->argLocations[0]));
        HLXEndpoint_CallRemoteFunction(e, c, "HLXSharedGetFunctionForIndex", 1, &index);
    } else if (found == 1) {
        /* Asking the peer cannot help a call that already carries its name, so it is reported and
           dropped. */
        HLXError_Log(1, "HLXEndpoint_ScheduleFunction: Can't schedule function--no data for unindexed function: %s\n",
                     (const char *)m->argLocations[0]);
    }
    if (lock)
        unlock_record(e, record);
}

void HLXEndpoint_ScheduleFunction(HLXEndpoint *e, HLXOSCMessage *m, HLXConnection *c, int copy)
{
    HLXEndpoint_ScheduleFunctionMaybeLock(e, m, c, 1, copy);
}

/* Looks up the function, unpacks the arguments and runs the handler on the current thread.
   Malformed and unknown calls return HLX_HANDLED, so the caller does not queue them again. */
int HLXEndpoint_HandleFunctionMaybeLock(HLXEndpoint *e, HLXOSCMessage *m, HLXConnection *c, int lock)
{
    if (m->tagCount < 1) {
        HLXError_Log(1, "HLXEndpoint: Could not handle function message, message too short\n");
        HLXOSCMessage_PrettyPrint(m);
        return HLX_HANDLED;
    }
    HLXConnectionRecord *record = NULL;
    if (lock)
        lock_record(e, c, &record);
    else if (c)
        record = HLXEndpoint_GetRecordNoLock(e, c);
    HLXFunctionEntry *entry = NULL;
    const int found = HLXEndpoint_GetFunctionData(e, m, record, &entry);
    /* Released before the handler runs, because handlers such as set_index_for_function take these
       locks themselves. The entry stays valid, as entries are freed only with the tables. */
    if (lock)
        unlock_record(e, record);
    if (found != 0) {
        if (found == 1)
            HLXError_Log(1, bad_function);
        HLXOSCMessage_PrettyPrint(m);
        return HLX_HANDLED;
    }
    /* The first tag belongs to the function's name or index, not to its arguments. */
    const int32_t count = m->tagCount - 1;
    HLXAtom stack[16];
    HLXAtom *atoms = NULL;
    if (count > 0) {
        /* Up to 16 arguments use the stack; 18 tags mean 17 arguments and a heap array. Either way
           the atoms are gone once this function returns, so a handler must copy what it keeps.
           Without arguments it gets NULL. */
        atoms = count <= 16 ? stack : malloc((size_t)count * sizeof *atoms);
        memset(atoms, 0, (size_t)count * sizeof *atoms);
        HLXInitAtomsFromOSC(m, atoms, 1);
        if (e->role == HLX_ROLE_SERVER)
            HLXError_Log(3, "HLXServer calling local function %s\n", entry->name);
    }
    const int result = entry->handler ? entry->handler(e, m, c, count, atoms, entry->data) : HLX_HANDLED;
    if (atoms && atoms != stack)
        free(atoms);
    /* Reported as handled, so that a message the handler rejects is not tried again. */
    if (result == HLX_BAD_FORMAT) {
        HLXError_Log(1, bad_function);
        HLXOSCMessage_PrettyPrint(m);
        return HLX_HANDLED;
    }
    return result;
}

int HLXEndpoint_HandleFunction(HLXEndpoint *e, HLXOSCMessage *m, HLXConnection *c)
{
    return HLXEndpoint_HandleFunctionMaybeLock(e, m, c, 1);
}

/* The main-thread loop. */

void HLXEndpoint_Process(HLXEndpoint *e, int64_t budget)
{
    /* Popping gives nothing before this call. HLXMessageDispatch_FinishWork at the end sends a new
       wake-up for whatever the budget leaves behind. */
    HLXMessageDispatch_BeginWork(e->queue);
    const apr_time_t start = apr_time_now();
    /* The budget is in microseconds, the unit of apr_time_now. It is checked between tasks, so one
       slow handler can overrun it. */
    int64_t remaining = budget;
    for (;;) {
        HLXDispatchTask *task = NULL;
        /* Priority messages go first while more than half the budget is left; after that the
           ordinary queue has its turn unless it is empty. With a budget of 10000 the change comes
           at 5000, so a stream of priority messages cannot take all the time. */
        if ((remaining > budget / 2 || HLXMessageDispatch_IsEmpty(e->queue)) &&
            !HLXMessageDispatch_IsPriorityEmpty(e->queue))
            task = HLXMessageDispatch_PopPriorityMessage(e->queue, remaining);
        if (!task)
            task = HLXMessageDispatch_PopMessage(e->queue, remaining);
        if (!task)
            break;
        /* A main-kind call that is not ready goes to the back of the ordinary queue and may come
           up again in this same run. It is passed on without a copy; queue_task takes its own
           references before free_task drops the old ones. */
        if (HLXEndpoint_HandleFunctionMaybeLock(e, task->message, task->connection, 1) == HLX_NOT_YET) {
            HLXError_Log(3, "HLXEndpoint_Process Recirculating queued message, queue count %d, pqueue count %d\n",
                         !HLXMessageDispatch_IsEmpty(e->queue), !HLXMessageDispatch_IsPriorityEmpty(e->queue));
            HLXEndpoint_ScheduleFunctionMaybeLock(e, task->message, task->connection, 1, 0);
        }
        free_task(task);
        remaining = budget - (int64_t)(apr_time_now() - start);
        if (remaining <= 0 || (HLXMessageDispatch_IsEmpty(e->queue) && HLXMessageDispatch_IsPriorityEmpty(e->queue)))
            break;
    }
    HLXMessageDispatch_FinishWork(e->queue);
}

/* Deferring to the main thread. The marker tells calls queued here from the
 * same selector sent by a peer, which never runs anything. */

static char deferred_marker;

/* Has a function run later from HLXEndpoint_Process. Its address travels as a blob in the first
   argument, so the message means something only within this process. */
void HLXEndpoint_MainThreadDefer(HLXEndpoint *e, HLXFunctionHandler function, HLXConnection *c, int32_t count,
                                 const HLXAtom *atoms)
{
    HLXOSCMessage *m = HLXCreateNamedFunctionCallMsg("HLXSharedMainThreadDeferredFunc", &deferred_marker);
    HLXOSCMessage_AddBlob(m, &function, (uint32_t)sizeof function);
    if (count > 0 && atoms)
        HLXAddArgsToMsg(m, count, atoms, 0);
    /* Queued without a copy, so that main_thread_execute sees the very message that has the marker
       as its owner. The task holds a reference, and the one from creation can go. */
    queue_task(e, m, c, 0);
    HLXOSCMessage_Release(m);
}

static int main_thread_execute(HLXEndpoint *e, HLXOSCMessage *m, HLXConnection *c, int32_t count, HLXAtom *atoms,
                               void *data)
{
    (void)data;
    if (count < 1) {
        HLXError_Log(1, "HLXEndpoint_MainThreadExecute: Expected at least one argumet, got %d", count);
        return HLX_HANDLED;
    }
    HLXFunctionHandler function;
    /* The marker counts by its address, not its value. The blob must also be exactly as long as a
       function pointer before it is copied into one. */
    if (m->owner != &deferred_marker || atoms[0].tag != 'b' || atoms[0].length != sizeof function)
        return HLX_BAD_FORMAT;
    memcpy(&function, atoms[0].value.b, sizeof function);
    /* The blob is left out: three arguments here are two for the deferred function, which gets
       NULL as its data. */
    return function(e, m, c, count - 1, count > 1 ? atoms + 1 : NULL, NULL);
}

/* Index negotiation. */

static int get_function_list(HLXEndpoint *e, HLXOSCMessage *m, HLXConnection *c, int32_t count, HLXAtom *atoms,
                             void *data)
{
    (void)m, (void)count, (void)atoms, (void)data;
    /* Names are collected under tableMutex in order of registration, the order in which a
       receiving set_function_list numbers them, and are sent after the lock is released. */
    HLXOSCMessage *reply = HLXCreateIndexedFunctionCallMsg(HLX_SHARED_SET_FUNCTION_LIST, NULL);
    apr_thread_mutex_lock(e->tableMutex);
    for (size_t i = 0; i < e->localCount; ++i)
        HLXOSCMessage_AddString(reply, e->locals[i]->name);
    apr_thread_mutex_unlock(e->tableMutex);
    if (c)
        send_packet(e, c, serialize(reply));
    HLXOSCMessage_Release(reply);
    return HLX_HANDLED;
}

/* Each string becomes a remote function with the next free index, which
   HLXEndpoint_AddRemoteFunction then announces. Arguments of other types are passed over. */
static int set_function_list(HLXEndpoint *e, HLXOSCMessage *m, HLXConnection *c, int32_t count, HLXAtom *atoms,
                             void *data)
{
    (void)m, (void)c, (void)data;
    for (int32_t i = 0; i < count; ++i)
        if (atoms[i].tag == 's')
            HLXEndpoint_AddRemoteFunction(e, HLXAtom_GetString(&atoms[i]));
    return HLX_HANDLED;
}

void HLXEndpoint_SetIndexForFunction(HLXEndpoint *e, HLXConnection *c, const char *name, int64_t index)
{
    if (!name || index < 0)
        return;
    /* The index may come from a peer and determines the table's size, so it is bounded before
       anything is allocated. */
    if (index > HLX_MAX_FUNCTION_INDEX) {
        HLXError_Log(1, bad_function);
        return;
    }
    apr_thread_rwlock_rdlock(e->recordsLock);
    HLXConnectionRecord *record = c ? HLXEndpoint_GetRecordNoLock(e, c) : NULL;
    if (!record) {
        apr_thread_rwlock_unlock(e->recordsLock);
        return;
    }
    apr_thread_mutex_lock(record->mutex);
    if ((uint64_t)index >= record->indexSize) {
        /* Index 5 gives 11 slots, index 0 gives one. New slots are cleared because
           HLXEndpoint_GetFunctionData reads NULL as a function not known yet. */
        const size_t size = (size_t)index * 2 + 1;
        record->indexTable = realloc(record->indexTable, size * sizeof *record->indexTable);
        memset(record->indexTable + record->indexSize, 0, (size - record->indexSize) * sizeof *record->indexTable);
        record->indexSize = size;
    }
    record->indexTable[index] = local_named(e, name);
    HLXDispatchTask **at = &record->waiting;
    while (*at) {
        HLXDispatchTask *task = *at;
        /* A matching task is unlinked before it is scheduled; at then stays in place, as it
           already points to the following task. */
        if (task->message->tagCount >= 1 && task->message->tags[0] == 'h' &&
            be64(task->message->argLocations[0]) == index) {
            *at = task->next;
            /* lock is 0 because recordsLock and the record's mutex are held here already, and no
               copy is needed as a parked task has its own message. */
            HLXEndpoint_ScheduleFunctionMaybeLock(e, task->message, task->connection, 0, 0);
            free_task(task);
        } else {
            at = &task->next;
        }
    }
    apr_thread_mutex_unlock(record->mutex);
    apr_thread_rwlock_unlock(e->recordsLock);
}

static int set_index_for_function(HLXEndpoint *e, HLXOSCMessage *m, HLXConnection *c, int32_t count,
                                  HLXAtom *atoms, void *data)
{
    (void)m, (void)data;
    if (count < 2) {
        HLXError_Log(1, "HLXEndpoint_RemoteSetIndexForFunction: Expected 2 arguments but got %d", count);
        return HLX_HANDLED;
    }
    if (atoms[1].tag != 'h')
        return HLX_HANDLED;
    HLXEndpoint_SetIndexForFunction(e, c, HLXAtom_GetString(&atoms[0]), HLXAtom_GetInt(&atoms[1]));
    return HLX_HANDLED;
}

/* Answers the question a peer sends for an index it does not know. An index outside the table gets
   no reply. */
static int get_function_for_index(HLXEndpoint *e, HLXOSCMessage *m, HLXConnection *c, int32_t count,
                                  HLXAtom *atoms, void *data)
{
    (void)m, (void)data;
    if (count < 1) {
        HLXError_Log(1, "HLXEndpoint_GetFunctionForIndex: Expected 1 argument but got %d", count);
        return HLX_HANDLED;
    }
    const int64_t index = HLXAtom_GetInt(&atoms[0]);
    apr_thread_mutex_lock(e->tableMutex);
    /* The name is copied under the lock so that the reply can be built and sent after it is
       released. */
    char *name = index >= 0 && (size_t)index < e->remoteCount ? strdup(e->remoteNames[index]) : NULL;
    apr_thread_mutex_unlock(e->tableMutex);
    if (!name)
        return HLX_HANDLED;
    HLXAtom reply[2];
    HLXAtom_SetString(&reply[0], name);
    HLXAtom_SetInt(&reply[1], index);
    HLXEndpoint_CallRemoteFunction(e, c, "HLXSharedSetIndexForFunction", 2, reply);
    free(name);
    return HLX_HANDLED;
}

/* All are of the main kind, so HLXEndpoint_Process runs them with no record lock held, and
   HLXEndpoint_SetIndexForFunction can take the locks itself. Peers call them by these strings, so
   changing one breaks calls from the other side. */
void hlx_endpoint_add_call_functions(HLXEndpoint *e);
void hlx_endpoint_add_call_functions(HLXEndpoint *e)
{
    HLXEndpoint_AddFunction(e, "HLXSharedGetFunctionList", HLX_KIND_MAIN, get_function_list, NULL);
    HLXEndpoint_AddFunction(e, "HLXSharedSetFuctionList", HLX_KIND_MAIN, set_function_list, NULL);
    HLXEndpoint_AddFunction(e, "HLXSharedSetIndexForFunction", HLX_KIND_MAIN, set_index_for_function, NULL);
    HLXEndpoint_AddFunction(e, "HLXSharedGetFunctionForIndex", HLX_KIND_MAIN, get_function_for_index, NULL);
    HLXEndpoint_AddFunction(e, "HLXSharedMainThreadDeferredFunc", HLX_KIND_MAIN, main_thread_execute, NULL);
}

/* Takes no table lock and leaves the hash tables pointing at freed names, so no other thread may
   use the endpoint by now and no lookup may follow. */
void hlx_endpoint_free_tables(HLXEndpoint *e);
void hlx_endpoint_free_tables(HLXEndpoint *e)
{
    for (size_t i = 0; i < e->localCount; ++i) {
        free(e->locals[i]->name);
        free(e->locals[i]);
    }
    free(e->locals);
    for (size_t i = 0; i < e->remoteCount; ++i)
        free(e->remoteNames[i]);
    free(e->remoteNames);
    /* Whatever is still queued. */
    HLXMessageDispatch_BeginWork(e->queue);
    HLXDispatchTask *task;
    /* Emptied task by task because free_task also gives back the message and connection
       references. */
    while ((task = HLXMessageDispatch_PopMessage(e->queue, 1000000)))
        free_task(task);
    while ((task = HLXMessageDispatch_PopPriorityMessage(e->queue, 1000000)))
        free_task(task);
    HLXMessageDispatch_FinishWork(e->queue);
}

/* Frees a whole list of parked calls; next is read first because free_task frees the node that
   holds it. NULL is an empty list. */
void hlx_endpoint_free_waiting(HLXDispatchTask *task);
void hlx_endpoint_free_waiting(HLXDispatchTask *task)
{
    while (task) {
        HLXDispatchTask *next = task->next;
        free_task(task);
        task = next;
    }
}
