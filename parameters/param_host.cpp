// The host program's parameter services, as far as the patcher model uses
// them, without a host.
#include "parameters/param_host.h"

#include "zov/symbol.h"

#include <string>

namespace {

struct host_colour {
    long index;
    const char *name;
};

constexpr host_colour k_host_colours[] = {{0, "surface_bg"}, {28, "focus_frame"}};

}

extern "C" {

t_symbol *dova_default_dynamic_color_string(long index)
{
    for (const host_colour &c : k_host_colours)
        if (c.index == index)
            return gensym((std::string("dova_") + c.name).c_str());
    return nullptr;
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
    return nullptr;
}

}
