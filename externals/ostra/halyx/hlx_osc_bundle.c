/*
 * Builds OSC bundles from messages and reads received ones back element by element. Messages
 * collect in a growing array, and serialising lays them out behind a 16-byte header, each after
 * its big-endian byte count. For reading, one walker checks header and counts and passes the
 * elements to a visitor, which wraps them as messages for a caller's function or tests their
 * sanity. The time tag helpers stand apart and share no state with the bundles.
 */
#include "hlx_log.h"
#include "hlx_osc.h"

#include <apr_time.h>
#include <stdlib.h>
#include <string.h>

enum { HLX_BUNDLE_HEADER = 16 };

static const char *const malformed_bundle =
    "HLXOSCBundleIterator Malformed OSC bundle--total size of bundle elements greater than size of bundle\n";

static void put_be32(uint8_t *to, uint32_t v)
{
    to[0] = (uint8_t)(v >> 24);
    to[1] = (uint8_t)(v >> 16);
    to[2] = (uint8_t)(v >> 8);
    to[3] = (uint8_t)v;
}

static uint32_t get_be32(const uint8_t *from)
{
    return (uint32_t)from[0] << 24 | (uint32_t)from[1] << 16 | (uint32_t)from[2] << 8 | from[3];
}

HLXOSCBundle *HLXOSCBundle_Create(uint64_t timetag)
{
    HLXOSCBundle *bundle = calloc(1, sizeof *bundle);
    bundle->timetag = timetag;
    bundle->capacity = 32;
    bundle->messages = malloc(bundle->capacity * sizeof *bundle->messages);
    return bundle;
}

/* The bundle takes its own reference, so the caller must still release the one it holds. */
void HLXOSCBundle_AddMessage(HLXOSCBundle *bundle, HLXOSCMessage *message)
{
    if (bundle->count == bundle->capacity) {
        bundle->capacity *= 2;
        bundle->messages = realloc(bundle->messages, bundle->capacity * sizeof *bundle->messages);
    }
    HLXOSCMessage_Retain(message);
    bundle->messages[bundle->count++] = message;
}

void HLXOSCBundle_Free(HLXOSCBundle *bundle)
{
    if (!bundle)
        return;
    for (size_t i = 0; i < bundle->count; ++i)
        HLXOSCMessage_Release(bundle->messages[i]);
    free(bundle->messages);
    free(bundle);
}

/* Also serves as a size query: *length is set to the bytes needed even when the buffer is null or
   too small. One message of 16 bytes needs 16 + 4 + 16 = 36. */
int HLXOSCBundle_Serialize(const HLXOSCBundle *bundle, void *buffer, size_t *length)
{
    size_t needed = HLX_BUNDLE_HEADER;
    for (size_t i = 0; i < bundle->count; ++i)
        needed += 4 + HLXOSCMessage_GetLength(bundle->messages[i]);
    const size_t room = *length;
    *length = needed;
    if (!buffer || room < needed)
        return -1;
    uint8_t *b = buffer;
    memcpy(b, "#bundle", 8);
    /* The low half of the time tag goes first: 0x0000000200000001 puts 1 in bytes 8-11 and 2 in
       bytes 12-15. */
    put_be32(b + 8, (uint32_t)bundle->timetag);
    put_be32(b + 12, (uint32_t)(bundle->timetag >> 32));
    size_t at = HLX_BUNDLE_HEADER;
    for (size_t i = 0; i < bundle->count; ++i) {
        const HLXOSCMessage *m = bundle->messages[i];
        size_t n = HLXOSCMessage_GetLength(m);
        put_be32(b + at, (uint32_t)n);
        at += 4;
        /* A mutable message keeps tags and arguments in separate buffers and has to be assembled;
           a fixed one already is a packet. */
        if (m->isMutable)
            HLXOSCMessage_Serialize(m, b + at, &n);
        else
            memcpy(b + at, m->packet, n);
        at += n;
    }
    return 0;
}

/* Walks the elements after the header: each one's bytes and count. 0, or
 * -1 for a malformed bundle (logged) or when the visitor says stop (0). */
typedef int (*element_visitor)(const uint8_t *bytes, size_t count, size_t index, void *data);

static int walk_elements(const void *bytes, size_t length, element_visitor visit, void *data)
{
    if (!HLXOSC_IsBundle(bytes, length) || length < HLX_BUNDLE_HEADER)
        return -1;
    const uint8_t *b = bytes;
    size_t at = HLX_BUNDLE_HEADER;
    for (size_t index = 0; at < length; ++index) {
        const size_t remaining = length - at;
        /* An element needs its 4-byte count and at least one byte more. Testing remaining first
           keeps remaining - 4 from wrapping around. */
        if (remaining < 5 || get_be32(b + at) > remaining - 4) {
            HLXError_Log(1, "%s", malformed_bundle);
            return -1;
        }
        const size_t count = get_be32(b + at);
        if (!visit(b + at + 4, count, index, data))
            return -1;
        at += count + 4;
    }
    return 0;
}

typedef struct iteration {
    HLXOSCBundleElementFunc func;
    void *data;
} iteration;

/* An element that doesn't parse is skipped but still uses up its index. The message borrows the
   bundle's bytes, so one that the function retains is usable only while they last. */
static int hand_on(const uint8_t *bytes, size_t count, size_t index, void *data)
{
    const iteration *it = data;
    HLXOSCMessage *element = HLXOSCMessage_Alloc();
    if (HLXOSCMessage_WrapAroundData(element, bytes, count) && it->func)
        it->func(element, index, it->data);
    HLXOSCMessage_Release(element);
    return 1;
}

int HLXOSCBundle_Iterate(const void *bytes, size_t length, HLXOSCBundleElementFunc func, void *data)
{
    iteration it = {func, data};
    return walk_elements(bytes, length, hand_on, &it);
}

static int is_sane(const uint8_t *bytes, size_t count, size_t index, void *data)
{
    (void)index;
    (void)data;
    return HLXOSCMessage_IsSane(bytes, count);
}

/* A bare 16-byte header passes, as the visitor is never called. */
int HLXOSCBundle_Validate(const void *bytes, size_t length)
{
    return walk_elements(bytes, length, is_sane, NULL) == 0;
}

hlx_timetag hlx_timetag_from_unix(int64_t seconds, int64_t microseconds)
{
    hlx_timetag t;
    /* OSC counts seconds from 1900, Unix from 1970. The sum is cut to 32 bits, so it wraps to 0 at
       Unix second 2085978496. */
    t.seconds = (uint32_t)((uint64_t)seconds + 2208988800u);
    /* Scales to fractions of 2^32: 500000 gives 2147483647. Nothing carries into seconds, so the
       input must be below 1000000. */
    t.fraction = (uint32_t)((double)microseconds * 4294.967295);
    return t;
}

void hlx_timetag_now(hlx_timetag *out)
{
    const apr_time_t now = apr_time_now();
    *out = hlx_timetag_from_unix(apr_time_sec(now), apr_time_usec(now));
}

double hlx_timetag_diff(hlx_timetag a, hlx_timetag b)
{
    /* The signed 64-bit subtraction lets the result go negative. {10, 0} minus {9, 2147483648} is
       1 - 0.5 = 0.5. */
    return (double)((int64_t)a.seconds - (int64_t)b.seconds) +
           ((double)a.fraction - (double)b.fraction) * (1.0 / 4294967296.0);
}
