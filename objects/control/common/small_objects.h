// The small box classes of the built-in set, each registered in "box" by its
// set-up function (once, at start-up).
#pragma once

#include "zov/types.h"

extern "C" {

void absval_initclass(void);
void accum_initclass(void);
void active_initclass(void);
void bag_initclass(void);
// "bangbang", alias "b".
void bangbang_initclass(void);
void change_initclass(void);
void grab_initclass(void);
// "int", alias "i".
void integer_initclass(void);
void stripnote_initclass(void);

// The constructor the new-object receiver's "stripnote" calls; the class
// is made when needed.
void *stripnote_new(void);

}
