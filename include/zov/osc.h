/* Open Sound Control 1.0 packets: a growable packet buffer, bundle
   headers, encoding atoms into size-prefixed bundle elements, decoding
   messages and bundles into atoms and dictionaries, and the address-pattern
   matcher. Numbers on the wire are big-endian. Valid C and C++. */
#ifndef ZOV_OSC_H
#define ZOV_OSC_H

#include "zov/types.h"

#include <stdint.h>

ZOV_EXTERN_C_BEGIN

struct dictionary;

typedef struct _osc_packet {
    int32_t capacity; /* bytes allocated */
    int32_t length;   /* bytes used */
    char *buffer;     /* owned; null when the capacity is 0 */
} t_osc_packet;

/* Packets. A time tag is 8 bytes copied as they are; null writes zeros. */

/* With a size, a zero-filled buffer of that size; with 0, none. */
ZOV_API t_osc_packet *osc_packet_alloc(long size);
/* As osc_packet_alloc, the bundle header written (length 16). */
ZOV_API t_osc_packet *osc_packet_allocwithbundleheader(long size, const void *timetag);
/* With the bundle flag the bundle header is written (length 16). */
ZOV_API void osc_packet_init(t_osc_packet *p, long size, long bundle, const void *timetag);
/* 0 when the bytes fitted, 1 when the buffer grew (in steps of 8,192). */
ZOV_API long osc_packet_appendptr(t_osc_packet *p, long count, const void *bytes);
/* A buffer of the new size when it differs (grown space zeroed, the
   length cut to fit); unchanged when it cannot grow. */
ZOV_API void osc_packet_resize(t_osc_packet *p, long size);
/* A new record of the same capacity holding the used bytes. */
ZOV_API t_osc_packet *osc_packet_clone(const t_osc_packet *p);
/* The destination's length. */
ZOV_API long osc_packet_clonetoexisting(t_osc_packet *dst, const t_osc_packet *src);
ZOV_API void osc_packet_freecontents(t_osc_packet *p);
/* The record only: the buffer stays with whoever took it. */
ZOV_API void osc_packet_shallowfree(t_osc_packet *p);
ZOV_API void osc_packet_deepfree(t_osc_packet *p);

/* A string's size on the wire: its zero and padding to 4; 0 for none. */
ZOV_API long osc_pstrlen(const char *text);

ZOV_API int32_t osc_util_readInt32(const void *bytes);
ZOV_API float osc_util_readFloat(const void *bytes);
ZOV_API double osc_util_readDouble(const void *bytes);
/* 4. */
ZOV_API long osc_util_writeInt32(void *buffer, int32_t value);
ZOV_API long osc_util_writeFloat(void *buffer, float value);
/* Copies count bytes; answers their padded size, the caller having zeroed
   the padding. */
ZOV_API long osc_util_writeString(void *buffer, long count, const char *text);
/* 16. */
ZOV_API long osc_util_writeOSCBundleHeader(void *buffer, const void *timetag);

/* Addresses read no further than the length: the text before its zero, or
   the length's bytes when none comes. The empty symbol for none. */
ZOV_API t_symbol *osc_util_OSCAddressToSymbol(long length, const char *address);
/* Without its first offset characters; the empty symbol unless the offset
   is below both the length and the address's length. */
ZOV_API t_symbol *osc_util_routeOSCAddressToSymbol(long length, const char *address, long offset);

/* Appends one bundle element (size, address, type tags, arguments) at
   *offset in *buffer of *capacity bytes, growing it; the three places
   receive the new end, capacity and buffer. 0, or -4 when it cannot grow. */
ZOV_API t_zov_err osc_util_ZovAtomsToOSCMessage(const char *address, long argc, const t_atom *argv,
                                                int32_t *offset, int32_t *capacity, char **buffer);

/* Decoding reads no byte at or past the length. A message that would need
   to is malformed: -1, with the atoms decoded so far (as for an unknown
   type tag). The caller frees the atom array with sysmem_freeptr and the
   objects inside it ("s" gives string objects, "b" dictionaries). */
ZOV_API t_zov_err osc_util_OSCMessageToZovAtoms(long length, const char *message, t_symbol **address,
                                                long *argc, t_atom **argv);
ZOV_API t_zov_err osc_util_OSCMessagePayloadToZovAtoms(long length, const char *message, long *argc,
                                                       t_atom **argv);
/* The selector is the address after its first offset characters
   (as osc_util_routeOSCAddressToSymbol). */
ZOV_API t_zov_err osc_util_routeOSCMessageToZovAtoms(long length, const char *message, long offset,
                                                     t_symbol **address, long *argc, t_atom **argv);
/* A bundle element: its 32-bit size, then the message that size bounds. */
ZOV_API t_zov_err osc_util_OSCMessageElemToZovAtoms(const char *element, t_symbol **address, long *argc,
                                                    t_atom **argv);
ZOV_API t_zov_err osc_util_routeOSCMessageElemToZovAtoms(const char *element, long offset, t_symbol **address,
                                                         long *argc, t_atom **argv);
/* One entry per message, keyed by its address. -1 for a malformed bundle
   (a size not a multiple of 4, no "#bundle", an element past the end),
   and then nothing is added. */
ZOV_API t_zov_err osc_util_OSCBundleToDictionary(long length, const char *bundle, struct dictionary *d);
/* Kept for the callers that name it: dictionaries are not encoded. */
ZOV_API void osc_util_DictionaryToOSCBundle(void);

/* Sends "FullPacket" with the length and the bytes' address, which stay
   the caller's and are valid during the call only; with no bytes, the
   empty bundle (16). */
ZOV_API void osc_util_outletOSC(void *owner, void *outlet, long length, const char *bytes);

/* Matcher results; only OSC_MATCH_FULL is a match. */
enum {
    OSC_MATCH_NONE = 0,
    OSC_MATCH_ADDRESS_COMPLETE = 1, /* the address ended, the pattern goes on */
    OSC_MATCH_PATTERN_COMPLETE = 2, /* the pattern ended, the address goes on */
    OSC_MATCH_FULL = 3,
    OSC_MATCH_ERR_OPEN_BRACKET = 4,
    OSC_MATCH_ERR_CLOSE_BRACKET = 5,
    OSC_MATCH_ERR_OPEN_BRACE = 6,
    OSC_MATCH_ERR_CLOSE_BRACE = 7,
    OSC_MATCH_ERR_STACK = 11,
    OSC_MATCH_ERR_HASH = 12
};

/* The places receive the positions of the state examined last. */
ZOV_API long osc_match_pattern(const char *pattern, const char *address, int *pattern_offset,
                               int *address_offset);

ZOV_EXTERN_C_END

#endif
