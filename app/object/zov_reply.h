// Replies of the application object's "get" messages: a typed message to the
// object bound to the receiver's name; nothing when nothing is bound.
#pragma once

#include "zov/types.h"

void zov_reply_long(t_symbol *receiver, t_atom_long value);
void zov_reply_float(t_symbol *receiver, double value);
// The selector alone, without arguments.
void zov_reply_bare(t_symbol *receiver, t_symbol *selector);
