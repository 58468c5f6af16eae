// Note names and typed numbers with units, for parameter texts.
#pragma once

#include "zov/types.h"

extern "C" {

// Makes the regular-expression class ready for the parsers below.
ZOV_API void parameter_utils_init(void);

// The name of note n ("C3" for 60, "C-2" for 0), within size bytes.
ZOV_API void param_utils_parameter_num2note(long n, char *buffer, long size);
// "-" below 0, "+" from 128, else the name of n (of n + 12 with shift).
ZOV_API void param_utils_parameter_cnote2str(long n, char *buffer, long size, long shift);
// The note number of a name ("c#3" 61, "A-1" 21, "60" 60), or -1.
ZOV_API long param_utils_parameter_note2num(const char *text);
// The number of a typed text ("-INF" minus infinity, none 0) and its unit,
// upper-cased and at most three characters ("" without one).
ZOV_API void param_utils_get_value_and_unit(const char *text, double *value, char *unit);

}
