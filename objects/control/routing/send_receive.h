// send (alias s) and receive (alias r): messages relayed by name through
// the named binding of that name.
#pragma once

#include "zov/types.h"

extern "C" {

// Each registers its class and alias in "box" once; later calls do nothing.
ZOV_API void send_initclass(void);
ZOV_API void receive_initclass(void);

}

// The name a send or receive is bound to; null for an unbound receive or
// another object.
t_symbol *sendreceive_boundname(t_object *x);
