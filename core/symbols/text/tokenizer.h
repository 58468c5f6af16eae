// The message-text tokenizer and the short conversions of atoms to text.
#pragma once

#include "zov/tokenizer.h"

#include <cstddef>

// Whole-text reads by the reader the switch selects, with a token buffer of
// their own. A null text or a length of 0 or less yields nothing.

// The number of atoms text[0 .. len) yields, stopping at limit; no symbol is
// made and no string object kept.
t_ptr_int tokenizer_count(const char *text, t_ptr_int len, int flags, t_ptr_int limit);
// Reads at most capacity atoms into av; returns how many it wrote.
t_ptr_int tokenizer_read(const char *text, t_ptr_int len, int flags, t_atom *av, t_ptr_int capacity);
// Whether the len bytes at text are one integer as "%lld" writes it: no
// sign but "-", no leading zero, no "-0", at most 18 digits (so it always
// fits). The reader reads such a text as that long, into *value.
bool tokenizer_plain_integer(const char *text, size_t len, t_atom_long *value);

// appendatom and atoms_totext for callers that know the size of their buffer.
void appendatom_size(const t_atom *a, char *text, size_t size);
void atoms_totext_size(char *text, size_t size, short ac, const t_atom *av);
