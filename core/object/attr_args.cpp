// Attribute arguments of new objects. Until classes have attributes no
// argument starts an attribute.
#include "core/object/attr_args.h"

#include "zov/object.h"

#include <cstring>

extern "C" {

long attr_args_offset(long ac, t_atom *)
{
    return ac;
}

void attr_args_dictionary(dictionary *, long, t_atom *) {}

dictionary *object_dictionaryarg(long ac, t_atom *av)
{
    if (ac <= 0 || !av || av[0].a_type != ATOM_OBJECT || !object_valid(av[0].a_w.w_obj))
        return nullptr;
    t_class *c = object_class(av[0].a_w.w_obj);
    if (!c || !c->c_sym || std::strcmp(c->c_sym->s_name, "dictionary") != 0)
        return nullptr;
    return static_cast<dictionary *>(av[0].a_w.w_obj);
}

}
