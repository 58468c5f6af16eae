// The message box "message": a box whose text is a message buffer, sent
// out of its outlet, or to the receivers it names after a semicolon, each
// time a message arrives. Headless: drawing, clicks and flashing belong to
// the patcher view.
#pragma once

#include "zov/binbuf.h"
#include "zov/dictionary.h"
#include "zov/jbox.h"

struct t_jmessage {
    t_jbox box;
    t_binbuf *messages; // the box text as a message buffer, owned
    void *outlet;
};

extern "C" {

ZOV_API void jmessage_initclass(void);

// An old-format "message" record's x, y, width, font word and text into the
// box dictionary. 0.
ZOV_API long jmessage_stdargs(t_dictionary *d, t_symbol *s, long argc, t_atom *argv);

}
