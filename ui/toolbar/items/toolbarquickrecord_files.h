// Where quick record writes: the sample type the preference names and a
// file name from the start time that no file in the folder and not the
// last recording has.
#pragma once

#include "zov/systime.h"
#include "zov/types.h"

#include <string>

// "int16", "int24", "int32" or "float32"; a format past them records int16.
t_symbol *quickrecord_sampletype(t_atom_long format);
// "Rec-2024.03.05-14h07m09s.wav", with "-2", "-3"... before ".wav" while
// the name is taken in the folder or is last (the last recording's name).
std::string quickrecord_filename(const t_datetime &when, short folder, const std::string &last);
// The "Recordings" folder in the user's folder, made when missing; 0 when
// it cannot be had.
short quickrecord_folder();
