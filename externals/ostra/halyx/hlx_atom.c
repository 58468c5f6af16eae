/*
 * Stores one typed value in an atom and reads it back. HLXAtom_GetType answers the type while the
 * value getters test the tag, so each setter writes both and they must stay in step.
 */
#include "hlx_atom.h"

#include <string.h>

HLXAtomType HLXAtom_GetType(const HLXAtom *atom)
{
    return atom->type;
}

/* A double is not converted: 2.5 reads as 0 here, just like a stored 0, so check the type first. */
int64_t HLXAtom_GetInt(const HLXAtom *atom)
{
    return atom->tag == 'h' ? atom->value.i : 0;
}

double HLXAtom_GetDouble(const HLXAtom *atom)
{
    return atom->tag == 'd' ? atom->value.d : 0.0;
}

const char *HLXAtom_GetString(const HLXAtom *atom)
{
    return atom->tag == 's' || atom->tag == 'S' ? atom->value.s : NULL;
}

double HLXAtom_GetValueAsDouble(const HLXAtom *atom)
{
    if (atom->tag == 'd')
        return atom->value.d;
    if (atom->tag == 'h')
        return (double)atom->value.i;
    return 0.0;
}

void HLXAtom_SetInt(HLXAtom *atom, int64_t value)
{
    atom->tag = 'h';
    atom->type = HLX_INT64;
    atom->length = 8;
    atom->value.i = value;
}

void HLXAtom_SetDouble(HLXAtom *atom, double value)
{
    atom->tag = 'd';
    atom->type = HLX_DOUBLE;
    atom->length = 8;
    atom->value.d = value;
}

void HLXAtom_SetString(HLXAtom *atom, const char *value)
{
    atom->tag = 's';
    atom->type = HLX_STRING;
    /* Counts the terminator: "abc" gives 4. */
    atom->length = value ? strlen(value) + 1 : 0;
    atom->value.s = value;
}

void HLXAtom_SetSymbol(HLXAtom *atom, const char *value)
{
    /* Has to come first, since it writes the tag and type of a plain string. */
    HLXAtom_SetString(atom, value);
    atom->tag = 'S';
    atom->type = HLX_SYMBOL;
}

void HLXAtom_SetBlob(HLXAtom *atom, const void *bytes, uint64_t count)
{
    atom->tag = 'b';
    atom->type = HLX_BLOB;
    atom->length = count;
    atom->value.b = bytes;
}
