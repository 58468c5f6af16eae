// What an input box sends: a receiver that records each message as text
// ("accel d0.1 s:phone").
#pragma once

#include "support/dispatch_recorder.h"
#include "zov/class.h"
#include "zov/object.h"

#include <string>
#include <vector>

namespace ostra_test {

// One list for the whole test program, whichever receiver took the message, so a test empties it
// before the step it checks.
inline std::vector<std::string> g_received;

// Without atoms the name stands alone, with no trailing space.
inline void received(t_object *, t_symbol *s, long ac, t_atom *av)
{
    g_received.push_back(std::string(s->s_name) + (ac ? " " + zov_test::describe_atoms(ac, av) : ""));
}

inline t_object *new_receiver()
{
    // The class is built and registered on the first call; later receivers share it.
    static t_class *c = [] {
        t_class *k = class_new("ostra_input_receiver", nullptr, nullptr, sizeof(t_object), nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(reinterpret_cast<void (*)()>(received)), "anything",
                        ATOM_VARARGS, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return static_cast<t_object *>(object_alloc(c));
}

}
