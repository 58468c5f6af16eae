// The host program's parameter services, as far as the patcher model and
// the parameter records use them, without a host.
#include "parameters/param_host.h"

#include "core/object/messages/dispatch.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <cstddef>

#include <cstdio>
#include <string>

namespace {

// Stands in for a host with fixed answers: a small table of theme colours, queries that report no
// device and no older colours, and one global state object. param_global_getinstance makes that
// object on first use, registering its class just before, and later calls share it.
struct host_colour {
    long index;
    const char *name;
};

constexpr host_colour k_host_colours[] = {{0, "surface_bg"}, {28, "focus_frame"}};

// The global parameter state, in its least form: whether records apply
// modulation in their ticks.
struct t_param_global {
    t_object ob;
    char apply_modulation;
};

t_class *s_global_class = nullptr;
t_param_global *s_global = nullptr;

void param_global_initclass()
{
    // Keeps the class from being registered twice when an earlier allocation failed and the
    // instance is asked for again.
    if (s_global_class)
        return;
    s_global_class = class_new("param_global", nullptr, nullptr, sizeof(t_param_global), nullptr, 0);
    class_addattr(s_global_class, attr_offset_new("apply_modulation", _sym_char, 0, nullptr, nullptr,
                                                  offsetof(t_param_global, apply_modulation)));
    class_register(_sym_nobox, s_global_class);
}

}

extern "C" {

// Index 28 gives "dova_focus_frame"; index 1 is not in the table and gives null.
t_symbol *dova_default_dynamic_color_string(long index)
{
    for (const host_colour &c : k_host_colours)
        if (c.index == index)
            return gensym((std::string("dova_") + c.name).c_str());
    return nullptr;
}

const char *dova_default_generate_dynamic_color_string(const char *name)
{
    thread_local char text[256];
    // A null name gives "dova_", and text beyond 255 characters is cut off.
    std::snprintf(text, sizeof text, "dova_%s", name ? name : "");
    return text;
}

long object_is_in_device(t_object *)
{
    return 0;
}

long object_is_in_Dova(t_object *)
{
    return 0;
}

const t_jrgba *param_global_get_legacy_rgba(t_object *, t_symbol *)
{
    return nullptr;
}

t_object *param_global_getinstance(void)
{
    // If allocation fails the pointer stays null, so the next call tries again.
    if (!s_global) {
        param_global_initclass();
        s_global = static_cast<t_param_global *>(object_alloc(s_global_class));
        if (s_global)
            s_global->apply_modulation = 1;
    }
    return s_global ? &s_global->ob : nullptr;
}

long param_plugdevice_is_Dova(t_object *device)
{
    t_symbol *name = device ? object_classname(device) : nullptr;
    // Symbols are interned, so comparing pointers compares names; a null device gives 0.
    return name && (name == gensym("dovaowner") || name == gensym("zfd_device"));
}

}
