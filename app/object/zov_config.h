// Flags and state that the configuration messages set (app only).
#pragma once

#include "zov/types.h"

extern "C" {

// Set by the command line's "--zfd": the host program started the
// application.
extern long g_zov_dovastartup;
// "setdlgtofilepath": a save dialog for a file starts in the file's folder.
extern long g_zov_setdlgtofilepath;

// The definition "definejargon" stored for the word; null when none.
const char *zov_jargon_definition(t_symbol *word);

// The clue window's text and title (jclue_clear, ui/clue/jclue.h, empties
// it).
void jclue_settext(t_symbol *title, const char *text);

}
