// The console's posting path: every row posted anywhere passes here once.
#pragma once

#include "zov/types.h"

extern "C" {

// Names the row (the object's "postname" answer, else its box class name),
// logs it, hands it to the row sink, then tells the listeners: an error
// row (kind 1) goes to error_dispatch, an ordinary row (kind 0) to
// post_dispatch, on the posting thread. The text is only borrowed.
void object_poststring(t_object *x, long kind, long flags, const char *text);

}
