// What the colour table was asked for: the ids whose colour code read
// (jcolor_getcolor; a lookup that only asks whether a name is a colour is
// not a read) while recording was on, so that the shipped colour files can
// be checked against every id the interface draws with.
#pragma once

#include "zov/symbol.h"

#include <vector>

/** Starts (clearing what was heard) or stops recording the ids read. */
void jcolor_record_asked(bool on);
/** The ids read since recording started, each once, in the order first read. */
std::vector<t_symbol *> jcolor_asked_ids();
