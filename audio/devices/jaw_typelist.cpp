/*
 * Publishes the shared device types' names through a small engine class whose objects keep no
 * state. Each "gettypes" reads the current array and count from device_types, so its answer
 * follows types added later.
 */
#include "audio/devices/jaw_typelist.h"
#include "audio/devices/device_types.h"

#include "core/object/messages/dispatch.h"

#include "zov/class.h"
#include "zov/object.h"
#include "zov/symbol.h"

namespace {

struct t_jaw_typelist {
    t_object ob;
};

t_class *s_class = nullptr;

void *jaw_typelist_new()
{
    return object_alloc(s_class);
}

// The shared array itself: the caller must not free it.
void jaw_filetypelist_gettypes(t_jaw_typelist *, t_symbol ***types, long *count)
{
    if (types)
        *types = device_types_names();
    if (count)
        *count = device_types_count();
}

} // namespace

void jaw_typelist_initclass()
{
    // A second registration would replace the class that existing objects were allocated from.
    if (s_class)
        return;
    t_class *c = class_new("jaw_typelist", fn_cast<method>(jaw_typelist_new), nullptr, sizeof(t_jaw_typelist),
                           nullptr, 0);
    class_addmethod(c, fn_cast<method>(jaw_filetypelist_gettypes), "gettypes", ATOM_PRIVATE, 0);
    class_register(gensym("nobox"), c);
    s_class = c;
}
