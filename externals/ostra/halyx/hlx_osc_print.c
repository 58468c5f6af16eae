/*
 * Turns messages and bundles into readable text, a heading line and then one line per argument.
 * One routine both measures and writes: given no buffer it just counts, so printing runs it twice,
 * to size the text and to fill it. Raw bytes are wrapped as a message first, and bundles go
 * through the bundle iterator, which hands over one element at a time.
 */
#include "hlx_log.h"
#include "hlx_osc.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Each line is made in a scratch line of this size; longer ones are cut. */
enum { HLX_DUMP_LINE = 32000 };

static uint32_t get_be32(const uint8_t *from)
{
    return (uint32_t)from[0] << 24 | (uint32_t)from[1] << 16 | (uint32_t)from[2] << 8 | from[3];
}

static uint64_t get_be64(const uint8_t *from)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = v << 8 | from[i];
    return v;
}

/* The line must have room for HLX_DUMP_LINE bytes, and the argument must already have been
   bounds-checked, as wrapping does. A tag without a case still produces an empty line. */
static void format_argument(char *line, char tag, const uint8_t *at)
{
    switch (tag) {
    case 'h': snprintf(line, HLX_DUMP_LINE, "\ti64: %lld\n", (long long)get_be64(at)); break;
    case 'i': snprintf(line, HLX_DUMP_LINE, "\ti32: %d\n", (int32_t)get_be32(at)); break;
    case 'd': {
        const uint64_t bits = get_be64(at);
        double d;
        memcpy(&d, &bits, 8);
        snprintf(line, HLX_DUMP_LINE, "\td:  %lf\n", d);
        break;
    }
    case 'f': {
        const uint32_t bits = get_be32(at);
        float f;
        memcpy(&f, &bits, 4);
        snprintf(line, HLX_DUMP_LINE, "\td:  %f\n", (double)f);
        break;
    }
    case 's':
    case 'S': snprintf(line, HLX_DUMP_LINE, "\ts:   %s\n", (const char *)at); break;
    case 'c': snprintf(line, HLX_DUMP_LINE, "\tc:  %c\n", (char)get_be32(at)); break;
    case 'b': snprintf(line, HLX_DUMP_LINE, "\tb:  %d%p\n", (int)get_be32(at), (const void *)(at + 4)); break;
    case 'T': snprintf(line, HLX_DUMP_LINE, "\tTRUE\n"); break;
    case 'F': snprintf(line, HLX_DUMP_LINE, "\tFALSE\n"); break;
    case 'N': snprintf(line, HLX_DUMP_LINE, "\tNIL\n"); break;
    case 'I': snprintf(line, HLX_DUMP_LINE, "\tINFINITUM\n"); break;
    default: snprintf(line, HLX_DUMP_LINE, "\n"); break;
    }
}

static size_t append(char *buffer, size_t at, const char *line)
{
    const size_t n = strlen(line);
    /* Copies the NUL as well. The next line overwrites it, so the text is terminated after each
       step. */
    if (buffer)
        memcpy(buffer + at, line, n + 1);
    return at + n;
}

/* Returns the length without the NUL, so the buffer must hold one byte more. There is no size
   parameter; get the length from HLXOSCMessage_PrintLen first. */
size_t HLXOSCMessage_hPrettySPrint(const HLXOSCMessage *message, char *buffer)
{
    /* One scratch line per thread keeps concurrent dumps apart and 32000 bytes off the stack. */
    static _Thread_local char line[HLX_DUMP_LINE];
    if (buffer)
        buffer[0] = '\0';
    /* A message that was never wrapped has null tags, so they are read only when the count is
       above 0. */
    snprintf(line, sizeof line, "OSC Message, types: %s\n", message->tagCount > 0 ? message->tags : "");
    size_t at = append(buffer, 0, line);
    for (int32_t i = 0; i < message->tagCount; ++i) {
        format_argument(line, message->tags[i], message->argLocations[i]);
        at = append(buffer, at, line);
    }
    return at;
}

size_t HLXOSCMessage_PrettySPrint(const HLXOSCMessage *message, char *buffer)
{
    return HLXOSCMessage_hPrettySPrint(message, buffer);
}

size_t HLXOSCMessage_PrintLen(const HLXOSCMessage *message)
{
    return HLXOSCMessage_hPrettySPrint(message, NULL);
}

void HLXOSCMessage_PrettyPrint(const HLXOSCMessage *message)
{
    /* The message must not change between measuring and writing, or the text may outgrow its
       allocation. */
    const size_t n = HLXOSCMessage_PrintLen(message);
    char *text = malloc(n + 1);
    HLXOSCMessage_hPrettySPrint(message, text);
    fputs(text, stdout);
    free(text);
}

void HLXOSCMessage_PrettyPrintBuffer(const void *bytes, size_t length)
{
    HLXOSCMessage *message = HLXOSCMessage_Alloc();
    /* If the bytes don't parse, the message stays without arguments and just the heading is
       printed. */
    HLXOSCMessage_WrapAroundData(message, bytes, length);
    HLXOSCMessage_PrettyPrint(message);
    HLXOSCMessage_Release(message);
}

static void print_element(HLXOSCMessage *element, size_t index, void *data)
{
    (void)data;
    /* The index counts elements that failed to parse too, so the printed numbers can have gaps. */
    printf("%ld OSC Message Size: %u\n", (long)index, (unsigned)element->packetLength);
    HLXOSCMessage_PrettyPrint(element);
}

void HLXOSCBundle_PrettyPrint(const void *bytes, size_t length)
{
    if (!HLXOSC_IsBundle(bytes, length)) {
        printf("HLXOSCBundle: Invalid bundle\n");
        return;
    }
    if (length < 16)
        return;
    const uint8_t *b = bytes;
    printf("HLXOSCBundle: Timetag -- %u %u\n", get_be32(b + 8), get_be32(b + 12));
    /* The time tag is still shown for a length that isn't a multiple of 4, but the elements are
       not. */
    if (length % 4 != 0)
        return;
    HLXOSCBundle_Iterate(bytes, length, print_element, NULL);
}
