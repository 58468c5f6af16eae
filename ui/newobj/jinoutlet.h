// Inlet and outlet boxes: each gives the patcher that holds it one inlet or
// one outlet, shown on the box that hosts the patcher in its parent.
// Headless they draw nothing; the toolkit's library gives them a picture.
#pragma once

#include "zov/dictionary.h"
#include "zov/jbox.h"
#include "zov/jgraphics.h"

struct t_jinoutlet {
    t_jbox box;
    void *port;           // the patcher's inlet (inlet box) or outlet (outlet box)
    t_object *comment;    // a string object, owned
    t_object *patcher;
    long index;           // the port's place among the parent box's, from 1; 0 without one
    t_jrgba tricolor;
    char cool;            // inlet boxes only
};

extern "C" {

ZOV_API void jinlet_initclass(void);
ZOV_API void joutlet_initclass(void);

// The port's place among the ports of the box that hosts the patcher,
// counted from 1; 0 when no box hosts it. Stored as the box's index.
ZOV_API long jinoutlet_getindex(t_jinoutlet *x);
}
