// Making and registering the "nobox" classes of the network objects, whose
// constructors and messages all take C arguments.
#pragma once

#include "core/object/messages/dispatch.h"
#include "zov/class.h"

#include <initializer_list>

struct network_method {
    const char *name;
    method fn;
};

// A method entry for any function type.
template <typename F>
network_method message(const char *name, F fn)
{
    return {name, fn_cast<method>(fn)};
}

// Registered after prepare (attributes, say) has run on it.
t_class *network_class(const char *name, method mnew, method mfree, long size,
                       std::initializer_list<network_method> methods, void (*prepare)(t_class *) = nullptr);
