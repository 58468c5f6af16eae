// The layer's attributes: offset attribute objects made by class name, class
// attributes, set filters and typed access by name.
#include "zov/vidra.h"

#include "zov/attr.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <cstdint>

namespace {

long as_long(void *p) { return long(reinterpret_cast<std::intptr_t>(p)); }

template <typename F> method to_method(F f) { return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f)); }

// (name, type, flags, getter, setter, offset)
void *attr_offset_ctor(t_symbol *name, t_symbol *type, void *flags, method get, method set, void *offset)
{
    if (!name)
        return nullptr;
    return attr_offset_new(name->s_name, type, as_long(flags), get, set, as_long(offset));
}

// (name, type, size, flags, getter, setter, count offset, offset)
void *attr_offset_array_ctor(t_symbol *name, t_symbol *type, void *size, void *flags, method get, method set,
                             void *offsetcount, void *offset)
{
    if (!name)
        return nullptr;
    return attr_offset_array_new(name->s_name, type, as_long(size), as_long(flags), get, set,
                                 as_long(offsetcount), as_long(offset));
}

} // namespace

void vidra_attr_initclasses(void)
{
    // Their constructors answer kernel attribute objects: the classes only
    // give the attribute kinds a name in the layer's name space.
    void *c = vdr_class_new("vdr_attr_offset", to_method(attr_offset_ctor), nullptr, sizeof(t_object),
                            VDR_METHOD_PRIVATE, 0);
    vdr_class_register(c);
    c = vdr_class_new("vdr_attr_offset_array", to_method(attr_offset_array_ctor), nullptr, sizeof(t_object),
                      VDR_METHOD_PRIVATE, 0);
    vdr_class_register(c);
}

t_zov_err vdr_class_addattr(void *c, void *attr)
{
    if (!c || !attr)
        return ERR_BAD_POINTER;
    return class_addattr(static_cast<t_class *>(c), static_cast<t_object *>(attr));
}

void *vdr_class_attr_get(void *c, t_symbol *name)
{
    return c && name ? class_attr_get(static_cast<t_class *>(c), name) : nullptr;
}

t_zov_err vdr_attr_addfilterset_proc(void *attr, method proc)
{
    if (!attr || !proc)
        return ERR_BAD_POINTER;
    return attr_addfilterset_proc(static_cast<t_object *>(attr), proc);
}

// The kernel's attribute calls follow the interface hooks of the class.
t_atom_long vdr_attr_getlong(void *x, t_symbol *name) { return x ? object_attr_getlong(x, name) : 0; }

t_zov_err vdr_attr_setlong(void *x, t_symbol *name, t_atom_long value)
{
    return x ? object_attr_setlong(x, name, value) : t_zov_err(ERR_BAD_POINTER);
}

t_symbol *vdr_attr_getsym(void *x, t_symbol *name) { return x ? object_attr_getsym(x, name) : nullptr; }

t_zov_err vdr_attr_setsym(void *x, t_symbol *name, t_symbol *value)
{
    return x ? object_attr_setsym(x, name, value) : t_zov_err(ERR_BAD_POINTER);
}

t_atom_float vdr_attr_getfloat(void *x, t_symbol *name) { return x ? object_attr_getfloat(x, name) : 0; }

t_zov_err vdr_attr_setfloat(void *x, t_symbol *name, t_atom_float value)
{
    return x ? object_attr_setfloat(x, name, value) : t_zov_err(ERR_BAD_POINTER);
}
