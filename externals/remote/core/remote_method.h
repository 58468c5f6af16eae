#pragma once
// A function of any signature as the engine's method pointer.

#include "zov/types.h"

template <typename F>
method as_method(F f)
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(f));
}
