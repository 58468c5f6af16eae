// Parameter owners for the benchmarks: a box class whose "float" reports
// through the parameter and whose "setvalueof" sends what it takes out of
// its outlet, and plain owners for filling a hub with records.
#pragma once

#include "core/object/messages/dispatch.h"
#include "parameters/record/param_object.h"
#include "parameters/record/param_attr_util.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/parameter.h"
#include "zov/symbol.h"

#include <cstddef>

namespace zov_bench {

struct param_box {
    t_object ob;
    void *obex;
    void *outlet;
    double value;
};

inline void param_box_float(param_box *x, double f)
{
    x->value = f;
    object_parameter_value_changed(&x->ob, 1);
}

inline t_zov_err param_box_getvalueof(param_box *x, long *ac, t_atom **av)
{
    if (atom_alloc(ac, av, nullptr) != ERR_NONE)
        return ERR_NO_MEMORY;
    atom_setfloat(*av, x->value);
    return ERR_NONE;
}

inline t_zov_err param_box_setvalueof(param_box *x, long ac, t_atom *av)
{
    if (ac > 0 && av) {
        x->value = atom_getfloat(av);
        outlet_float(x->outlet, x->value);
    }
    return ERR_NONE;
}

inline t_class *param_box_class()
{
    static t_class *c = [] {
        t_class *k = class_new("benchparambox", nullptr, nullptr, sizeof(param_box), nullptr, 0);
        class_obexoffset_set(k, offsetof(param_box, obex));
        class_addmethod(k, fn_cast<method>(param_box_float), "float", ATOM_FLOAT, 0);
        class_addmethod(k, fn_cast<method>(param_box_getvalueof), "getvalueof", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(param_box_setvalueof), "setvalueof", ATOM_PRIVATE, 0);
        class_register(_sym_box, k);
        class_addattr(k, attribute_new("parameter_enable", _sym_char, 0,
                                       fn_cast<method>(object_parameter_enable_get),
                                       fn_cast<method>(object_parameter_enable_set)));
        return k;
    }();
    return c;
}

// An owner in the patcher, its parameter mode on (so its record is loaded).
inline param_box *param_box_new(t_object *patcher)
{
    auto *x = static_cast<param_box *>(object_alloc(param_box_class()));
    x->outlet = outlet_new(x, nullptr);
    object_obex_store(x, _sym_pound_P, patcher);
    object_attr_setlong(x, gensym("parameter_enable"), 1);
    return x;
}

// An owner whose record is made, named and ordered but not yet entered in
// the patcher's hub.
inline t_param_object *param_record_unloaded(t_object *patcher, t_symbol *name, t_atom_long order)
{
    auto *x = static_cast<param_box *>(object_alloc(param_box_class()));
    object_obex_store(x, _sym_pound_P, patcher);
    auto *r = reinterpret_cast<t_param_object *>(object_parameter_lookup(&x->ob, 1));
    r->parameter_longname = name;
    r->parameter_order = order;
    return r;
}

}
