// The owner's side: making its record, switching its parameter mode, and
// finding its hub and host device.
#include "core/object/messages/dispatch.h"
#include "zov/parameter.h"

#include "parameters/hub/param_hub.h"
#include "parameters/attributes/attr_param.h"
#include "parameters/object/object_parameter_settings.h"
#include "zov/param_global.h"
#include "parameters/parameter_hub.h"
#include "parameters/parameter_init.h"
#include "parameters/record/param_attr_util.h"
#include "parameters/record/param_object.h"

#include "patcher/documents/patcher_hierarchy.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/symbol.h"

namespace {

// Makes an owner's record on demand, turns its parameter mode on and off, and leads from an object
// to its record, hub and device. Switching off does not free the record: object_parameter_free
// detaches it and deletes the valueof attribute, and parameter_bogus at 1 marks that state.
// Switching on builds the attribute again and reattaches the marked record. First settings are
// applied once, when object_parameter_lookup makes the record.
t_symbol *sym(const char *s)
{
    return gensym(s);
}

bool is_patcher(t_object *o)
{
    return o && object_classname(o) == sym("jpatcher");
}

t_object *patcher_of(t_object *o)
{
    t_object *p = nullptr;
    if (o)
        object_obex_lookup(o, _sym_pound_P, &p);
    return p;
}

t_param_object *as_record(t_object *o)
{
    return param_object_is(o) ? reinterpret_cast<t_param_object *>(o) : nullptr;
}

// The value attribute: an "attr_param" on the owner itself, reading and
// writing the owner's value through the record.
t_object *make_value_attr(t_object *owner, t_param_object *x)
{
    t_object *attr = attr_param_new(owner, sym("valueof"), sym("float64"), 0, fn_cast<method>(object_valueof_get),
                                    fn_cast<method>(object_valueof_set));
    // Until object_addattr succeeds the attribute belongs to this function, which frees it on
    // failure. The caller then gets null, and object_parameter_enable_set reports ERR_FAILED.
    if (!attr || object_addattr(owner, attr) != ERR_NONE) {
        if (attr)
            object_free(attr);
        return nullptr;
    }
    object_attach_byptr_register(owner, attr, _sym_nobox);
    t_atom a;
    atom_setlong(&a, x->parameter_type_enable);
    object_attr_setvalueof(attr, sym("parameter_type_enable"), 1, &a);
    atom_setlong(&a, 1);
    object_attr_setvalueof(attr, sym("parameter_initial_editable"), 1, &a);
    // The record learns of its attribute before the owner's parameter_attr_override method, if it
    // has one, is handed it. The mirrors are enabled last, after any such override.
    x->value_attr = attr;
    x->value_attr_known = 1;
    if (zgetfn(owner, sym("parameter_attr_override")))
        object_method(owner, sym("parameter_attr_override"), attr);
    object_parameter_enable_dummy_attrs(owner);
    return attr;
}

} // namespace

extern "C" {

t_object *object_parameter_lookup(t_object *owner, long create)
{
    if (!owner)
        return nullptr;
    // An existing record is returned as it is, whatever create says, and its settings are not
    // applied again.
    if (t_param_object *x = param_record_of(owner))
        return &x->ob;
    if (!create)
        return nullptr;
    parameter_init(); // programs that host the kernel without the patcher start-up
    t_param_object *x = param_object_new(owner);
    if (!x) {
        object_error(owner, "%s: could not create parameter object", object_classname(owner)->s_name);
        return nullptr;
    }
    t_object *box = param_owner_box(owner);
    if (box && box != owner && !(object_class(owner)->c_flags & CLASS_FLAG_UIOBJECT))
        object_attach_byptr_register(x, box, _sym_box);
    // The record is enabled and held by the owner before param_settings_apply runs, because the
    // setters called there work on a record already tied to its owner.
    x->enabled = 1;
    object_obex_storeflags(owner, sym("_parameter"), &x->ob, CONTAINER_FLAG_REF);
    param_settings_apply(x, owner);
    return &x->ob;
}

t_zov_err object_parameter_enable_get(t_object *owner, t_object *, long *ac, t_atom **av)
{
    if (param_attr_room(ac, av, 1))
        return ERR_NO_MEMORY;
    t_param_object *x = param_record_of(owner);
    // The mode reads 1 only for a record that is enabled and not marked bogus. An owner without a
    // record reads 0, and asking does not make one.
    atom_setlong(*av, x && x->enabled && x->parameter_bogus != 1 ? 1 : 0);
    return ERR_NONE;
}

t_zov_err object_parameter_enable_set(t_object *owner, t_object *, long ac, t_atom *av)
{
    if (ac <= 0 || !av)
        return ERR_NONE;
    t_atom_long on = atom_getlong(av);
    // create is true only when switching on, so switching off an owner that has no record makes
    // none and returns ERR_NONE.
    t_param_object *x = as_record(object_parameter_lookup(owner, on != 0));
    if (!x)
        return ERR_NONE;
    x->enabled = on != 0;
    if (!on) {
        // The mark must outlast object_parameter_free: the next switch-on tests it to know that
        // the record was detached and has to be attached again.
        param_object_set_attr_long(x, "parameter_bogus", 1);
        object_parameter_free(owner);
        return ERR_NONE;
    }
    t_object *attr = object_attr_get(owner, sym("valueof"));
    if (!attr)
        attr = make_value_attr(owner, x);
    if (!attr)
        return ERR_FAILED;
    if (x->parameter_bogus == 1) {
        object_attach_byptr_register(owner, x, _sym_nobox);
        param_object_set_attr_long(x, "parameter_bogus", 0);
    }
    // A loaded record keeps what it has. For the others, the type and long name are set to their
    // present values so that their setters run.
    if (x->loaded)
        return ERR_NONE;
    param_object_set_attr_long(x, "parameter_type", x->parameter_type);
    object_attr_setvalueof(attr, sym("parameter_scriptname"), 0, nullptr);
    t_atom a;
    atom_setsym(&a, x->parameter_longname);
    object_attr_setvalueof(attr, sym("parameter_longname"), 1, &a);
    return ERR_NONE;
}

// An owner without a record or without the attribute just skips that half. The attribute is
// detached from the owner before it is deleted, while the pointer is still good.
t_zov_err object_parameter_free(t_object *owner)
{
    object_parameter_disable_dummy_attrs(owner);
    t_param_object *x = param_record_of(owner);
    if (x) {
        object_detach_byptr(owner, x);
        param_object_forget_caches(x);
    }
    if (t_object *attr = object_attr_get(owner, sym("valueof"))) {
        object_detach_byptr(owner, attr);
        object_deleteattr(owner, sym("valueof"));
    }
    return ERR_NONE;
}

t_object *object_parameter_get_hub(t_object *object)
{
    t_object *patcher = is_patcher(object) ? object : patcher_of(object);
    if (!patcher)
        return nullptr;
    t_object *holder = jpatcher_get_hubholder_ext(patcher, object && object_classname(object) == sym("param"));
    return holder ? parameter_get_hub_for_patcher(holder, 0) : nullptr;
}

t_zov_err object_parameter_getplugdevice(t_object *object, t_object **device)
{
    if (!device)
        return ERR_BAD_POINTER;
    *device = nullptr;
    // Hubs and records are tested first because each has its own way to a patcher: the hub's
    // field, or the record's owner. Finding no patcher still returns ERR_NONE, so callers must
    // test *device, not only the result.
    t_object *patcher = nullptr;
    if (param_hub_is(object))
        patcher = reinterpret_cast<t_param_hub *>(object)->patcher;
    else if (t_param_object *x = as_record(object))
        patcher = patcher_of(x->owner);
    else
        patcher = is_patcher(object) ? object : patcher_of(object);
    if (!patcher)
        return ERR_NONE;
    object_method(patcher, sym("getplugdevice"), device);
    return ERR_NONE;
}

long object_parameter_is_in_Dova(t_object *object)
{
    t_object *device = nullptr;
    object_parameter_getplugdevice(object, &device);
    return device && param_plugdevice_is_Dova(device) ? 1 : 0;
}

t_object *object_parameter_getparameter(t_object *object)
{
    t_param_object *x = param_record_of(object);
    return x ? &x->ob : nullptr;
}

long object_parameter_is_parameter(t_object *object)
{
    // Both tests are needed, since a switched-off owner can still have its record.
    return object && object_attr_getlong(object, sym("parameter_enable")) && param_record_of(object) ? 1 : 0;
}

t_object *object_parameter_get_param_object(t_object *object, t_symbol *longname)
{
    t_object *found = nullptr;
    param_hub_getnamedparameter(object_parameter_get_hub(object), longname, &found);
    return found;
}

}
