// The lines entered on every command line, newest first, shared by all of
// them and kept in the simple-preferences file between runs.
#pragma once

#include "zov/types.h"

#include <string>

struct dictionary;

// Puts a copy of the line in front unless the newest entry equals it.
void repler_history_add(const char *text);

long repler_history_count(void);
const char *repler_history_entry(long i); // null outside 0 .. count - 1
bool repler_history_dirty(void);
void repler_history_clear(void);

// One step back (older) or forward (newer) from the line shown at *pos.
// Both answer true and set line and *pos when the line changes.
bool repler_history_up(long *pos, std::string &line);
bool repler_history_down(long *pos, std::string &line);

// "repl_history" of the dictionary becomes the history (clean afterwards).
void repler_history_read(struct dictionary *d);
// A dirty history is written under "repl_history" and is clean again.
void repler_history_save(struct dictionary *d);
