// The reference page of a device class: the class method
// "wrapper_refpagename" writes the page's name, the external class name,
// into the caller's buffer. A device adds it from its "zovclass_setup"
// message, which the framework sends once with the class:
//   orv::min::message<> m_class_setup{this, "zovclass_setup", orv::kel::refpage_setup<k_name>()};
#pragma once

#include "min/atoms.h"
#include "min/message.h"

#include "zov/legacy.h"

#include <cstring>

namespace orv::kel {

/// Adds "wrapper_refpagename" to c: it copies Name and its terminating zero
/// into the buffer it is given. Not callable from a patcher.
template <const char *Name> void add_refpage_name(t_class *c)
{
    class_addmethod(c, orv::min::as_method(+[](void *, char *buffer) { std::memcpy(buffer, Name, std::strlen(Name) + 1); }),
                    "wrapper_refpagename", ATOM_PRIVATE, 0);
}

/// The handler of "zovclass_setup" that names the class's reference page.
template <const char *Name> orv::min::function refpage_setup()
{
    return [](const orv::min::atoms &args, int) {
        if (!args.empty())
            add_refpage_name<Name>(static_cast<t_class *>(atom_getobj(&args[0])));
        return orv::min::atoms{};
    };
}

} // namespace orv::kel
