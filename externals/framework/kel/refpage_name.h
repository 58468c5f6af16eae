// The class method that names a device's reference page, for devices whose
// page is not the class's C++ name.
#pragma once

#include "min.h"

#include <cstring>

namespace orv::kel {

/// Adds "wrapper_refpagename", which writes Name and its terminating zero
/// into the buffer it is given; not callable from a patcher.
template <const char *Name> void add_refpage_name(t_class *c)
{
    const auto write = +[](void *, char *buffer) { std::memcpy(buffer, Name, std::strlen(Name) + 1); };
    class_addmethod(c, orv::min::as_method(write), "wrapper_refpagename", ATOM_PRIVATE, 0);
}

} // namespace orv::kel
