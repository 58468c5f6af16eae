/* OSC 1.0 values of the protocol: messages with the address "/" and
 * 'h', 'd', 's', 'S' and 'b' arguments, bundles of messages, NTP time tags
 * and the text dumps of the log. Received packets are parsed in place:
 * a wrapped message records where its arguments lie and copies nothing. */
#ifndef HLX_OSC_H
#define HLX_OSC_H

#include "hlx_atom.h"

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct HLXOSCMessage {
    void *owner;
    int ownsBuffers;
    int isMutable;
    int32_t tagCount;   /* arguments; the ',' is not counted */
    char *tags;         /* NUL-terminated */
    uint8_t **argLocations;
    /* A wrapped message: the packet it lies in. */
    const uint8_t *packet;
    size_t packetLength;
    /* A mutable message: its argument and tag buffers. */
    uint8_t *argBuffer;
    size_t argUsed;
    size_t argCapacity;
    size_t tagCapacity;
    int32_t refCount; /* changed atomically */
} HLXOSCMessage;

typedef struct HLXOSCBundle {
    uint64_t timetag; /* seconds in the low 32 bits, fraction in the high 32 */
    size_t count;
    size_t capacity;
    HLXOSCMessage **messages;
} HLXOSCBundle;

typedef struct hlx_timetag {
    uint32_t seconds;  /* since 1 January 1900 */
    uint32_t fraction; /* units of 2^-32 s */
} hlx_timetag;

/* Building. */
HLXOSCMessage *HLXOSCMessage_CreateMutable(void *owner);
HLXOSCMessage *HLXOSCMessage_Create(int32_t count, void *owner);
HLXOSCMessage *HLXOSCMessage_Alloc(void);
HLXOSCMessage *HLXOSCMessage_Copy(const HLXOSCMessage *message, void *owner);
void HLXOSCMessage_AddData(HLXOSCMessage *message, const void *bytes, size_t length, char tag);
void HLXOSCMessage_AddInt64(HLXOSCMessage *message, int64_t value);
void HLXOSCMessage_AddDouble(HLXOSCMessage *message, double value);
void HLXOSCMessage_AddString(HLXOSCMessage *message, const char *value);
void HLXOSCMessage_AddSymbol(HLXOSCMessage *message, const char *value);
void HLXOSCMessage_AddBlob(HLXOSCMessage *message, const void *bytes, uint32_t count);
void HLXAddArgsToMsg(HLXOSCMessage *message, int32_t count, const HLXAtom *atoms, int32_t first);
void HLXOSCMessage_Retain(HLXOSCMessage *message);
void HLXOSCMessage_Release(HLXOSCMessage *message);

void *HLXOSCMessageStore_Create(void);
void HLXOSCMessageStore_Free(void *store);
HLXOSCMessage *HLXOSCMessageStore_CreateOSCMessageWithSignature(void *store);

/* Parsing and measuring. Every reader is bounded by the packet's length. */
int HLXOSC_IsBundle(const void *bytes, size_t length);
/* The bytes an argument of this tag takes, or -1 when it would run past
 * the available bytes. */
int64_t HLXOSC_ArgLength(char tag, const void *bytes, size_t available);
/* The length of the message packet at bytes, or -1 when it is none. */
int64_t HLXOSC_MessageLength(const void *bytes, size_t available);
/* Parses a packet in place; nothing (and tag count 0) when it is no message. */
HLXOSCMessage *HLXOSCMessage_WrapAroundData(HLXOSCMessage *message, const void *bytes, size_t length);
void HLXInitAtomsFromOSC(const HLXOSCMessage *message, HLXAtom *atoms, int32_t first);
/* Wraps, then 1 to 32,000 tags and a first byte that is not zero. */
int HLXOSCMessage_IsSane(const void *bytes, size_t length);
/* The packet length a message serialises to. */
size_t HLXOSCMessage_GetLength(const HLXOSCMessage *message);

/* Serialising: the length needed is always reported; 0 when written. */
int HLXOSCMessage_Serialize(const HLXOSCMessage *message, void *buffer, size_t *length);
HLXOSCBundle *HLXOSCBundle_Create(uint64_t timetag);
void HLXOSCBundle_AddMessage(HLXOSCBundle *bundle, HLXOSCMessage *message);
void HLXOSCBundle_Free(HLXOSCBundle *bundle);
int HLXOSCBundle_Serialize(const HLXOSCBundle *bundle, void *buffer, size_t *length);

/* Each element of a bundle packet, wrapped; elements that are no message
 * (nested bundles) are skipped. 0, or -1 for a malformed bundle (logged). */
typedef void (*HLXOSCBundleElementFunc)(HLXOSCMessage *element, size_t index, void *data);
int HLXOSCBundle_Iterate(const void *bytes, size_t length, HLXOSCBundleElementFunc func, void *data);
/* 1 when every element is a sane message. */
int HLXOSCBundle_Validate(const void *bytes, size_t length);

/* Time tags. */
void hlx_timetag_now(hlx_timetag *out);
hlx_timetag hlx_timetag_from_unix(int64_t seconds, int64_t microseconds);
double hlx_timetag_diff(hlx_timetag a, hlx_timetag b);

/* Text dumps, on standard output (not the log). */
size_t HLXOSCMessage_hPrettySPrint(const HLXOSCMessage *message, char *buffer);
size_t HLXOSCMessage_PrettySPrint(const HLXOSCMessage *message, char *buffer);
size_t HLXOSCMessage_PrintLen(const HLXOSCMessage *message);
void HLXOSCMessage_PrettyPrint(const HLXOSCMessage *message);
void HLXOSCMessage_PrettyPrintBuffer(const void *bytes, size_t length);
void HLXOSCBundle_PrettyPrint(const void *bytes, size_t length);

#ifdef __cplusplus
}
#endif

#endif
