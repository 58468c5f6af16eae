// Parameters by long name, and what a box is to the parameter system: the
// small interface the mappings, the OSC access and the browsers use
// without knowing parameter records.
#include "zov/parameter_api.h"

#include "parameters/object/param_api.h"
#include "parameters/record/param_attr_util.h"
#include "parameters/record/param_object.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/jbox.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/parameter.h"
#include "zov/symbol.h"

namespace {

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// The record named so that is no bogus one, with an owner.
t_param_object *named_record(t_object *context, t_symbol *name)
{
    // The info starts zeroed, so a lookup that fills in no owner ends here as null.
    t_parameter_info info{};
    if (!name || parameter_api_getinfo(context, name, &info) != ERR_NONE || !info.owner)
        return nullptr;
    return param_record_of(info.owner);
}

bool is_value_parameter(const t_param_object *r)
{
    // Takes null, so callers can hand over a lookup result unchecked. Non-numeric parameters are
    // refused as well as bogus ones.
    return r && !r->parameter_bogus && param_object_is_numeric(r);
}

// The object a box holds; a plain object stands for itself.
t_object *held_object(t_object *box)
{
    if (!box)
        return nullptr;
    t_object *o = jbox_getobject(box);
    return o ? o : box;
}

// The box's record, else the record of the object it holds.
t_param_object *box_record(t_object *box)
{
    if (!box)
        return nullptr;
    if (t_param_object *r = param_record_of(box))
        return r;
    // When the box turns out to be its own object there is nothing new to look up, since its
    // record was already sought above.
    t_object *o = jbox_getobject(box);
    return o && o != box ? param_record_of(o) : nullptr;
}

t_param_object *box_value_parameter(t_object *context, t_object *box)
{
    if (!context)
        return nullptr;
    t_param_object *r = box_record(box);
    return is_value_parameter(r) ? r : nullptr;
}

bool declares_range(t_object *o)
{
    // The attribute must exist before it is read; an object without it declares no range.
    return object_attr_get(o, sym("##parameter_hasminmax##")) && object_attr_getlong(o, sym("##parameter_hasminmax##"));
}

// Parameter mode off, but a range declared: it could become a parameter.
bool potential_parameter(t_object *o)
{
    return o && object_attr_get(o, sym("parameter_enable")) && !object_attr_getlong(o, sym("parameter_enable")) &&
           declares_range(o);
}

// The caller picks the error for a missing output pointer or failed allocation, because the two
// value getters report it differently.
t_zov_err one_float(long *ac, t_atom **av, double v, t_zov_err no_memory)
{
    if (!ac || !av || param_attr_room(ac, av, 1))
        return no_memory;
    atom_setfloat(*av, v);
    *ac = 1;
    return ERR_NONE;
}

} // namespace

extern "C" {

t_zov_err parameter_api_setvalue(t_object *context, t_symbol *name, long ac, t_atom *av)
{
    return parameter_api_dosetvalue(context, name, ac, av, 0);
}

t_zov_err parameter_api_setvalue_ext(t_object *context, t_symbol *name, long ac, t_atom *av)
{
    return parameter_api_dosetvalue(context, name, ac, av, 1);
}

t_zov_err parameter_api_getvalue(t_object *context, t_symbol *name, long *ac, t_atom **av)
{
    t_param_object *r = named_record(context, name);
    if (!r)
        return ERR_FAILED;
    // The value is read through the owner's value call in read mode. It yields both scales; the
    // normalised one is dropped and the real one returned.
    double normalised = 0, real = 0;
    if (object_parameter_value_set(r->owner, PARAMETER_VALUE_READ, &normalised, &real, 0) != ERR_NONE)
        return ERR_FAILED;
    return one_float(ac, av, real, ERR_FAILED);
}

t_zov_err parameter_api_getnormalizedvalue(t_object *context, t_symbol *name, long *ac, t_atom **av)
{
    t_param_object *r = named_record(context, name);
    if (!is_value_parameter(r))
        return ERR_FAILED;
    // The stored automation value goes through the record's own mapping before it is returned,
    // which is why a record that is not numeric is refused above.
    return one_float(ac, av, param_object_linear2distance(r, r->parameter_automation_value), ERR_NO_MEMORY);
}

t_zov_err parameter_api_getvalue_ext(t_object *context, t_symbol *name, long *ac, t_atom **av)
{
    if (!ac || !av)
        return ERR_FAILED;
    t_param_object *r = named_record(context, name);
    // The owner's own valueof attribute comes first. Only when the record, the attribute or the
    // read fails does the hub's lookup by name get its turn.
    if (r && object_attr_get(r->owner, sym("valueof")) &&
        object_attr_getvalueof(r->owner, sym("valueof"), ac, av) == ERR_NONE)
        return ERR_NONE;
    t_object *hub = param_api_hub_of(context);
    void *found = hub ? object_method(hub, sym("api_param_object_fromparamname"), name) : nullptr;
    // The hub's answer is an untyped pointer, so it must pass the record check before the cast. A
    // null from a missing hub is dealt with on the same line.
    if (!param_object_is(found))
        return ERR_FAILED;
    auto *record = static_cast<t_param_object *>(found);
    if (!record->owner)
        return ERR_FAILED;
    return object_getvalueof_ext(record->owner, ac, av, record) == ERR_NONE ? ERR_NONE : ERR_FAILED;
}

long parameter_api_objectisparameter(t_object *context, t_object *box)
{
    return box_value_parameter(context, box) ? 1 : 0;
}

long parameter_api_objectismappable(t_object *context, t_object *box, long allowpotential)
{
    t_object *o = held_object(box);
    // Starts at 1, so an object without the entry counts as mappable. Only an explicit 0 is a
    // veto, and it wins even over a box that is a numeric parameter.
    t_atom_long mappable = 1;
    if (o && object_obex_lookuplong(o, sym("parameter_mappable"), &mappable) == ERR_NONE && !mappable)
        return 0;
    if (box_value_parameter(context, box))
        return 1;
    return allowpotential && potential_parameter(o) ? 1 : 0;
}

long parameter_api_getparameterenablestate(t_object *context, t_object *box)
{
    t_object *o = held_object(box);
    if (!o)
        return 0;
    // The answers are 0 for neither, 1 for a numeric parameter whose parameter_enable is marked
    // invisible, 2 for an object that has parameter_enable and a declared range without being a
    // numeric parameter now, and 3 for a numeric parameter whose parameter_enable is visible.
    if (box_value_parameter(context, box))
        return object_attr_attr_getlong(o, sym("parameter_enable"), sym("invisible")) ? 1 : 3;
    return object_attr_get(o, sym("parameter_enable")) && declares_range(o) ? 2 : 0;
}

// Null stands for no numeric parameter, so a box with a non-numeric record gets no name here
// either.
t_symbol *parameter_api_getparamname(t_object *context, t_object *box)
{
    t_param_object *r = box_value_parameter(context, box);
    return r ? r->parameter_longname : nullptr;
}

}
