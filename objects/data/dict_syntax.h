// What the dict box and its wrapper share of the dictionary message syntax
// beyond the exported functions.
#pragma once

#include "zov/dataobj.h"

namespace dataobj {

// Quiets key errors of the parser on this thread; saved and restored
// around each parse by key_silence.
extern thread_local char t_silent;

class key_silence {
public:
    explicit key_silence(char quiet) : m_saved(t_silent) { t_silent = quiet; }
    ~key_silence() { t_silent = m_saved; }
    key_silence(const key_silence &) = delete;
    key_silence &operator=(const key_silence &) = delete;

private:
    char m_saved;
};

struct parsed_key {
    t_dictionary *dict = nullptr;
    t_symbol *key = nullptr;
    long index = -1;
    bool has_index = false; // written in brackets, possibly negative
};

// 0 with the place a key path names; want_index reads a last "[N]".
t_zov_err key_parse(t_object *x, t_dictionary *d, const t_atom *akey, bool create, bool want_index,
                    parsed_key *out);
// The key atom as a symbol (symbol, string text, integer), or null.
t_symbol *atom_to_key(const t_atom *a);
t_zov_err jsonfromstring_validate(long *size, char **json, const char *text, bool validate);

}
