// A function as the engine's method type, through the type every function
// type converts to.
#pragma once

#include "zov/types.h"

template <typename F>
method zovnode_method(F f)
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}
