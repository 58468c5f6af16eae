/* One argument value handed into or out of an OSC message. The caller owns
 * the atom; strings and blobs are pointers, never copies. */
#ifndef HLX_ATOM_H
#define HLX_ATOM_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef enum HLXAtomType {
    HLX_INT64 = 0,
    HLX_DOUBLE = 1,
    HLX_STRING = 2,
    HLX_SYMBOL = 3,
    HLX_BLOB = 4,
} HLXAtomType;

typedef struct HLXAtom {
    char tag; /* 'h', 'd', 's', 'S' or 'b' */
    HLXAtomType type;
    uint64_t length; /* 8 for numbers, string length + 1 (0 for none), blob bytes */
    union {
        int64_t i;
        double d;
        const char *s;
        const void *b;
    } value;
} HLXAtom;

HLXAtomType HLXAtom_GetType(const HLXAtom *atom);
int64_t HLXAtom_GetInt(const HLXAtom *atom);
double HLXAtom_GetDouble(const HLXAtom *atom);
const char *HLXAtom_GetString(const HLXAtom *atom);
double HLXAtom_GetValueAsDouble(const HLXAtom *atom);
void HLXAtom_SetInt(HLXAtom *atom, int64_t value);
void HLXAtom_SetDouble(HLXAtom *atom, double value);
void HLXAtom_SetString(HLXAtom *atom, const char *value);
void HLXAtom_SetSymbol(HLXAtom *atom, const char *value);
void HLXAtom_SetBlob(HLXAtom *atom, const void *bytes, uint64_t count);

#ifdef __cplusplus
}
#endif

#endif
