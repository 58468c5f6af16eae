// The hint calls: a headline and a text for the active window's information
// bar and the clue window, given directly or looked up by group and key in
// the clue texts. None of it exists in the embedding mode.
#pragma once

#include "zov/types.h"

#include <string>

extern "C" {

// value: 0 a system hint, non-zero a user text, negative the previous value.
ZOV_API void jclue_writetext(long value, void *extra, const char *headline, const char *text);
ZOV_API void jclue_writemessage(t_symbol *group, t_symbol *key);
// Outputs stay untouched when the group, the key or a string is missing.
ZOV_API void jclue_getmessage(t_symbol *group, t_symbol *key, char **headline, char **text);
// Clears the active window's information bar (kind 8: the mouse left a box).
ZOV_API void jclue_clear(long kind, long extra);

}

namespace zov_clue {

struct last_clue {
    std::string headline;
    std::string text;
    std::string message_class; // of the last clue message looked up
    std::string message_key;
    long flag = 0; // the user-text value
};

// What was written last (emptied by jclue_clear).
const last_clue &last();

// The values of the last jclue_clear: the kind decides how long the
// information bar lingers, a non-zero extra clears it at once.
struct last_clear {
    long kind = 0;
    long extra = 0;
};
const last_clear &last_cleared();

// Reads the clue texts from the file, replacing earlier ones (none when it
// cannot be read).
void load_texts(const char *filename, short path);

// The clue window, told of every hint shown (the user-text value as
// stored, the headline and the text).
using window_hook = void (*)(long value, const char *headline, const char *text);
void set_window_hook(window_hook hook);

// The last hint, shown again when the clue window opens.
void show_last();

}
