/*
 * Builds a class in a fixed order: create it, add its methods, let prepare extend it, then
 * register it; a failed class_new gives null and skips the rest.
 */
#include "objects/network/network_class.h"

#include "zov/symbol.h"

t_class *network_class(const char *name, method mnew, method mfree, long size,
                       std::initializer_list<network_method> methods, void (*prepare)(t_class *))
{
    t_class *c = class_new(name, mnew, mfree, size, nullptr, ATOM_PRIVATE, 0);
    if (!c)
        return nullptr;
    for (const network_method &m : methods)
        class_addmethod(c, m.fn, m.name, ATOM_PRIVATE, 0);
    if (prepare)
        prepare(c);
    class_register(gensym("nobox"), c);
    return c;
}
