/*
 * Holds OSC messages in two forms behind one reference-counted type. A mutable message grows a tag
 * string and an argument buffer as values are added, and is turned into a packet by serialising. A
 * fixed message is a view of a finished packet, with tags and argument locations pointing straight
 * into it, so its numbers can be overwritten in place but no argument can be added. Incoming bytes
 * pass through one bounds-checking walk before a message points at them, and the readers rely on
 * the locations it found.
 */
#include "hlx_osc.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

enum { HLX_STORE_BLOCK = 4352, HLX_MAX_SANE_TAGS = 32000 };

/* Rounds up to the next multiple of 4: 5 becomes 8, and 8 stays 8. */
static size_t pad4(size_t n)
{
    return (n + 3) & ~(size_t)3;
}

/* Bytes 0-3 hold "/" and zeros; the tag string starts at 4 with ','. */
static size_t tag_area(int32_t tags)
{
    /* Four address bytes, the ',', the tags and a closing NUL make tags + 6, rounded up to a
       multiple of 4. Two tags fill 8 bytes exactly; a third takes the area to 12. */
    return ((size_t)tags + 9) & ~(size_t)3;
}

static void put_be64(uint8_t *to, uint64_t v)
{
    for (int i = 7; i >= 0; --i, v >>= 8)
        to[i] = (uint8_t)v;
}

static uint32_t get_be32(const uint8_t *from)
{
    return (uint32_t)from[0] << 24 | (uint32_t)from[1] << 16 | (uint32_t)from[2] << 8 | from[3];
}

/* Starts with one reference and everything else zero: no tags, no packet and no buffers to free.
   It can be released as it is or given a packet by HLXOSCMessage_WrapAroundData. */
HLXOSCMessage *HLXOSCMessage_Alloc(void)
{
    HLXOSCMessage *message = calloc(1, sizeof *message);
    message->refCount = 1;
    return message;
}

HLXOSCMessage *HLXOSCMessage_CreateMutable(void *owner)
{
    HLXOSCMessage *message = HLXOSCMessage_Alloc();
    message->owner = owner;
    message->ownsBuffers = 1;
    message->isMutable = 1;
    message->tagCapacity = 8;
    /* One byte beyond the capacity is kept for the NUL that ends the tag string. */
    message->tags = calloc(message->tagCapacity + 1, 1);
    message->argLocations = calloc(message->tagCapacity, sizeof *message->argLocations);
    message->argCapacity = 256;
    message->argBuffer = calloc(message->argCapacity, 1);
    return message;
}

/* Makes a fixed message of count 64-bit integers, all zero, to be filled in later through
   HLXAddArgsToMsg. For count 2 the packet is 8 + 2 * 8 = 24 bytes. A negative count is taken as 0. */
HLXOSCMessage *HLXOSCMessage_Create(int32_t count, void *owner)
{
    if (count < 0)
        count = 0;
    const size_t length = tag_area(count) + 8 * (size_t)count;
    uint8_t *packet = calloc(length, 1);
    packet[0] = '/';
    packet[4] = ',';
    memset(packet + 5, 'h', (size_t)count);
    HLXOSCMessage *message = HLXOSCMessage_WrapAroundData(HLXOSCMessage_Alloc(), packet, length);
    message->owner = owner;
    /* Wrapping only borrows the packet; this hands it to the message, so that the last release
       frees it. */
    message->ownsBuffers = 1;
    return message;
}

/* The copy is mutable whichever form the source has, so this is also the way to get an extendable
   message out of a fixed one. */
HLXOSCMessage *HLXOSCMessage_Copy(const HLXOSCMessage *message, void *owner)
{
    HLXOSCMessage *copy = HLXOSCMessage_CreateMutable(owner);
    for (int32_t i = 0; i < message->tagCount; ++i) {
        const uint8_t *at = message->argLocations[i];
        /* An argument ends where the next one starts; the last one ends with the used part of the
           buffer or with the packet. No tag has to be understood for this. */
        const uint8_t *end = i + 1 < message->tagCount ? message->argLocations[i + 1]
                             : message->isMutable      ? message->argBuffer + message->argUsed
                                                       : message->packet + message->packetLength;
        /* The argument's padded bytes go over as they are. */
        HLXOSCMessage_AddData(copy, at, (size_t)(end - at), message->tags[i]);
    }
    return copy;
}

/* The other Add methods end up here. Bytes are stored as given, so numbers must already be
   big-endian. A null or fixed message is left unchanged. */
void HLXOSCMessage_AddData(HLXOSCMessage *message, const void *bytes, size_t length, char tag)
{
    if (!message || !message->isMutable)
        return;
    if ((size_t)message->tagCount == message->tagCapacity) {
        message->tagCapacity *= 2;
        message->tags = realloc(message->tags, message->tagCapacity + 1);
        message->argLocations = realloc(message->argLocations, message->tagCapacity * sizeof *message->argLocations);
    }
    message->tags[message->tagCount++] = tag;
    message->tags[message->tagCount] = '\0';
    const size_t p = pad4(length);
    /* Growth starts when the buffer would be exactly full, not just when it would overflow: 248
       bytes used plus 8 more takes 256 to 512. */
    if (message->argUsed + p >= message->argCapacity) {
        size_t capacity = message->argCapacity;
        while (message->argUsed + p >= capacity)
            capacity *= 2;
        /* Every recorded location moves with the buffer. */
        for (int32_t i = 0; i + 1 < message->tagCount; ++i)
            message->argLocations[i] = (uint8_t *)(message->argLocations[i] - message->argBuffer);
        message->argBuffer = realloc(message->argBuffer, capacity);
        message->argCapacity = capacity;
        for (int32_t i = 0; i + 1 < message->tagCount; ++i)
            message->argLocations[i] = message->argBuffer + (size_t)message->argLocations[i];
    }
    uint8_t *at = message->argBuffer + message->argUsed;
    message->argLocations[message->tagCount - 1] = at;
    memcpy(at, bytes, length);
    /* Zeroes the padding: a 5-byte argument takes 8 bytes, the last three of them 0. */
    memset(at + length, 0, p - length);
    message->argUsed += p;
}

void HLXOSCMessage_AddInt64(HLXOSCMessage *message, int64_t value)
{
    uint8_t bytes[8];
    put_be64(bytes, (uint64_t)value);
    HLXOSCMessage_AddData(message, bytes, 8, 'h');
}

void HLXOSCMessage_AddDouble(HLXOSCMessage *message, double value)
{
    uint64_t bits;
    /* Copies the bit pattern, since a cast would convert the number instead. */
    memcpy(&bits, &value, 8);
    uint8_t bytes[8];
    put_be64(bytes, bits);
    HLXOSCMessage_AddData(message, bytes, 8, 'd');
}

void HLXOSCMessage_AddString(HLXOSCMessage *message, const char *value)
{
    if (!value)
        value = "";
    /* The terminator is stored too, because readers find a string's end by its NUL. "abcd" is 5
       bytes and takes 8. */
    HLXOSCMessage_AddData(message, value, strlen(value) + 1, 's');
}

void HLXOSCMessage_AddSymbol(HLXOSCMessage *message, const char *value)
{
    if (!value)
        value = "";
    HLXOSCMessage_AddData(message, value, strlen(value) + 1, 'S');
}

/* Puts a big-endian count before the bytes. The count excludes the padding: 5 bytes are stored as
   4 + 5 = 9 and padded to 12, which is what HLXOSC_ArgLength works out for them. */
void HLXOSCMessage_AddBlob(HLXOSCMessage *message, const void *bytes, uint32_t count)
{
    if (!message || !message->isMutable)
        return;
    uint8_t *blob = malloc(4 + (size_t)count);
    blob[0] = (uint8_t)(count >> 24);
    blob[1] = (uint8_t)(count >> 16);
    blob[2] = (uint8_t)(count >> 8);
    blob[3] = (uint8_t)count;
    if (count)
        memcpy(blob + 4, bytes, count);
    HLXOSCMessage_AddData(message, blob, 4 + (size_t)count, 'b');
    free(blob);
}

/* Appends to a mutable message, where first plays no part. In a fixed one, atom i overwrites
   argument first + i. Atoms that fall outside the arguments or aren't numbers are passed over:
   with two arguments and first 1, atom 0 goes to slot 1 and atom 1 is dropped. */
void HLXAddArgsToMsg(HLXOSCMessage *message, int32_t count, const HLXAtom *atoms, int32_t first)
{
    for (int32_t i = 0; i < count; ++i) {
        const HLXAtom *a = &atoms[i];
        if (message->isMutable) {
            switch (a->tag) {
            case 'S': HLXOSCMessage_AddSymbol(message, a->value.s); break;
            case 's': HLXOSCMessage_AddString(message, a->value.s); break;
            case 'b': HLXOSCMessage_AddBlob(message, a->value.b, (uint32_t)a->length); break;
            case 'd': HLXOSCMessage_AddDouble(message, a->value.d); break;
            case 'h': HLXOSCMessage_AddInt64(message, a->value.i); break;
            default: break;
            }
            continue;
        }
        /* A fixed message: numbers into their 8-byte slots, in place. */
        const int32_t slot = first + i;
        if (slot < 0 || slot >= message->tagCount || (a->tag != 'd' && a->tag != 'h'))
            continue;
        uint64_t bits;
        if (a->tag == 'd')
            memcpy(&bits, &a->value.d, 8);
        else
            bits = (uint64_t)a->value.i;
        /* The tags lie inside the packet, so this changes its type string as well. That lets a
           slot created as 'h' carry a double. */
        message->tags[slot] = a->tag;
        put_be64(message->argLocations[slot], bits);
    }
}

void HLXOSCMessage_Retain(HLXOSCMessage *message)
{
    __atomic_add_fetch(&message->refCount, 1, __ATOMIC_ACQ_REL);
}

/* Only the caller that takes the count to zero frees. The acquire-release order makes the other
   threads' earlier writes visible to it first. The owner pointer is left alone. */
void HLXOSCMessage_Release(HLXOSCMessage *message)
{
    if (!message || __atomic_sub_fetch(&message->refCount, 1, __ATOMIC_ACQ_REL) != 0)
        return;
    if (message->ownsBuffers) {
        if (message->isMutable) {
            free(message->argBuffer);
            free(message->tags);
        } else {
            /* The tags are part of this block here, so they get no free of their own. */
            free((void *)message->packet);
        }
    }
    /* The location table is allocated by the message in both forms, even when the packet is
       borrowed. */
    free(message->argLocations);
    free(message);
}

void *HLXOSCMessageStore_Create(void)
{
    return calloc(HLX_STORE_BLOCK, 1);
}

void HLXOSCMessageStore_Free(void *store)
{
    free(store);
}

/* The store is recorded as the owner, but the message takes its memory from the heap, so it needs
   its own release whatever happens to the store. */
HLXOSCMessage *HLXOSCMessageStore_CreateOSCMessageWithSignature(void *store)
{
    return HLXOSCMessage_CreateMutable(store);
}

/* Seven matching bytes are enough, so a true result doesn't promise a full header. Check for 16
   bytes before reading the time tag. */
int HLXOSC_IsBundle(const void *bytes, size_t length)
{
    return bytes && length >= 7 && memcmp(bytes, "#bundle", 7) == 0;
}

/* Gives the padded size of one argument, or -1 if it doesn't fit in the available bytes. The
   string search stops at that limit too, so an unterminated string is refused. */
int64_t HLXOSC_ArgLength(char tag, const void *bytes, size_t available)
{
    const uint8_t *b = bytes;
    size_t n;
    switch (tag) {
    case 'h':
    case 'd': n = 8; break;
    case 'i':
    case 'f':
    case 'c':
    case 'm': n = 4; break;
    case 's':
    case 'S': {
        const uint8_t *nul = memchr(b, 0, available);
        if (!nul)
            return -1;
        n = pad4((size_t)(nul - b) + 1);
        break;
    }
    case 'b':
        if (available < 4)
            return -1;
        n = 4 + pad4(get_be32(b));
        break;
    /* Other tags, such as 'T' or 'N', carry no argument bytes. */
    default: n = 0; break;
    }
    return n <= available ? (int64_t)n : -1;
}

/* Walks the tag table within the packet: the argument count, and each
 * argument's offset when offsets is given; -1 when anything runs past. */
static int64_t walk(const uint8_t *bytes, size_t length, int32_t *tags, size_t *offsets)
{
    /* The ',' must be at offset 4, so a packet with the address "/foo" padded to 8 bytes is
       refused. */
    if (!bytes || length < 8 || bytes[0] != '/' || bytes[4] != ',')
        return -1;
    const uint8_t *nul = memchr(bytes + 5, 0, length - 5);
    if (!nul)
        return -1;
    const size_t t = (size_t)(nul - (bytes + 5));
    /* Keeps the count within int32_t, with room for the 9 that tag_area adds. */
    if (t > INT32_MAX - 9)
        return -1;
    size_t at = tag_area((int32_t)t);
    if (at > length)
        return -1;
    for (size_t i = 0; i < t; ++i) {
        if (offsets)
            offsets[i] = at;
        /* The result is at most length - at, so at never passes length and the subtraction can't
           wrap. With the single tag 'h', at goes from 8 to 16. */
        const int64_t n = HLXOSC_ArgLength((char)bytes[5 + i], bytes + at, length - at);
        if (n < 0)
            return -1;
        at += (size_t)n;
    }
    if (tags)
        *tags = (int32_t)t;
    return (int64_t)at;
}

int64_t HLXOSC_MessageLength(const void *bytes, size_t available)
{
    return walk(bytes, available, NULL, NULL);
}

/* Makes the message a fixed view of the bytes. Nothing is copied, so they must outlive it unless
   it is given ownership afterwards. On a parse failure it returns NULL, and the caller still has
   to release the message, which then has no arguments. */
HLXOSCMessage *HLXOSCMessage_WrapAroundData(HLXOSCMessage *message, const void *bytes, size_t length)
{
    if (!message)
        return NULL;
    message->tagCount = 0;
    int32_t t = 0;
    if (walk(bytes, length, &t, NULL) < 0)
        return NULL;
    /* The first walk found the count, which sizes the table that the second one fills. The extra
       entry avoids a zero-size request when there are no arguments. */
    size_t *offsets = malloc(((size_t)t + 1) * sizeof *offsets);
    walk(bytes, length, &t, offsets);
    free(message->argLocations);
    message->argLocations = malloc(((size_t)t + 1) * sizeof *message->argLocations);
    for (int32_t i = 0; i < t; ++i)
        message->argLocations[i] = (uint8_t *)bytes + offsets[i];
    free(offsets);
    message->packet = bytes;
    message->packetLength = length;
    /* The walk has found a NUL after the tags, so this can be used as a C string. */
    message->tags = (char *)bytes + 5;
    message->tagCount = t;
    message->isMutable = 0;
    message->refCount = 1;
    return message;
}

static int64_t get_be64(const uint8_t *from)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = v << 8 | from[i];
    return (int64_t)v;
}

/* Argument first lands in atoms[0], so the array needs room for tagCount - first atoms. Tags
   without a case here leave their atom as it was. */
void HLXInitAtomsFromOSC(const HLXOSCMessage *message, HLXAtom *atoms, int32_t first)
{
    for (int32_t i = first < 0 ? 0 : first; i < message->tagCount; ++i) {
        HLXAtom *a = &atoms[i - first];
        const uint8_t *at = message->argLocations[i];
        switch (message->tags[i]) {
        case 'h': HLXAtom_SetInt(a, get_be64(at)); break;
        case 'd': {
            const uint64_t bits = (uint64_t)get_be64(at);
            double d;
            memcpy(&d, &bits, 8);
            HLXAtom_SetDouble(a, d);
            break;
        }
        case 's': HLXAtom_SetString(a, (const char *)at); break;
        case 'S': HLXAtom_SetSymbol(a, (const char *)at); break;
        case 'b': HLXAtom_SetBlob(a, at + 4, get_be32(at)); break;
        default: break;
        }
    }
}

/* Stricter than wrapping: the packet must also have between 1 and 32000 arguments. One without
   arguments can be wrapped but is not sane. */
int HLXOSCMessage_IsSane(const void *bytes, size_t length)
{
    int32_t t = 0;
    if (walk(bytes, length, &t, NULL) < 0)
        return 0;
    return t >= 1 && t <= HLX_MAX_SANE_TAGS && ((const uint8_t *)bytes)[0] != 0;
}

size_t HLXOSCMessage_GetLength(const HLXOSCMessage *message)
{
    if (message->isMutable)
        return tag_area(message->tagCount) + message->argUsed;
    return message->packetLength;
}

/* For mutable messages only. With a null or short buffer it returns -1 but still sets *length, so
   it can be called once for the size and again to write. */
int HLXOSCMessage_Serialize(const HLXOSCMessage *message, void *buffer, size_t *length)
{
    if (!message || !message->isMutable)
        return -1;
    const size_t needed = HLXOSCMessage_GetLength(message);
    const size_t room = *length;
    *length = needed;
    if (!buffer || room < needed)
        return -1;
    uint8_t *b = buffer;
    const size_t tags = tag_area(message->tagCount);
    /* Clears the rest of the address, the NUL after the tags and their padding in one go. */
    memset(b, 0, tags);
    b[0] = '/';
    b[4] = ',';
    memcpy(b + 5, message->tags, (size_t)message->tagCount);
    memcpy(b + tags, message->argBuffer, message->argUsed);
    return 0;
}
