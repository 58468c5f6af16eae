// The shared text functions: bounded formatting and copying, case, Pascal
// strings, quoting and escaping of symbol text, float-text trimming and
// substitution.
#pragma once

#include "zov/zstring.h"
