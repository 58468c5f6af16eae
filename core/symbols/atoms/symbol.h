// The symbol table: static and run-time symbols, the "---" context prefix and
// unique names with their pool of released names.
#pragma once

#include "zov/symbol.h"

#include <cstddef>

// Rests a released unique name in the pool symbol_unique draws from once it
// holds more than 10,000. ERR_NONE when pooled, ERR_DUPLICATE when it already
// was, ERR_FAILED for a name not of the unique form, ERR_NO_MEMORY.
t_zov_err symbol_unique_release(t_symbol *s);

// gensym for text whose length is known, text[len] being its terminator:
// the symbol gensym(text) gives, of the text up to its first NUL.
t_symbol *gensym_len(const char *text, size_t len);

// Brings in, one level a call, what gensym_len(text, len) will read, for a
// caller that looks the name up a few steps later: level 0 the chain head
// of the name's hash, 1 the chain's first record, 2 that record's text and
// the record after it. The text must stay unchanged from level to level.
// False once nothing further is to be brought in.
bool symbol_prefetch(const char *text, size_t len, int level);
