#include "core/object/classes/class_hooks.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace {

using hook_map = std::unordered_map<std::string, std::vector<class_registration_hook>>;

// Filled during static initialisation of the application, so it is built on
// first use rather than relying on the order of static constructors.
hook_map &hooks()
{
    static hook_map map;
    return map;
}

void run_hooks(t_class *c, const char *classname)
{
    if (!c || !classname)
        return;
    auto it = hooks().find(classname);
    if (it == hooks().end())
        return;
    // A hook may list further hooks; walk by index so growth is safe.
    const std::vector<class_registration_hook> &list = it->second;
    for (size_t i = 0; i < list.size(); ++i)
        list[i](c);
}

}

extern "C" {

void register_class_registration_hook(const char *classname, class_registration_hook fn)
{
    if (!classname || !fn)
        return;
    hooks()[classname].push_back(fn);
}

void run_class_registration(t_class *c)
{
    if (c && c->c_sym)
        run_hooks(c, c->c_sym->s_name);
}

void run_class_registration_with_name(t_class *c, const char *classname)
{
    run_hooks(c, classname);
}

}
