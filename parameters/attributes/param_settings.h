// The accessors of the parameter settings on a `valueof` attribute: each
// finds the owner's record and reads or writes its attribute of the same
// name, so that the record's checks and notifications apply.
#pragma once

#include "parameters/attributes/attr_param.h"

#include "zov/types.h"

namespace param_settings {

// One atom of the record's value (long 0 without a record).
t_zov_err direct_long_get(t_attr_param *x, t_attr *attr, long *ac, t_atom **av);
t_zov_err direct_float_get(t_attr_param *x, t_attr *attr, long *ac, t_atom **av);
t_zov_err direct_symbol_get(t_attr_param *x, t_attr *attr, long *ac, t_atom **av);
// The first atom, converted, to the record's attribute.
t_zov_err direct_long_set(t_attr_param *x, t_attr *attr, long ac, t_atom *av);
t_zov_err direct_float_set(t_attr_param *x, t_attr *attr, long ac, t_atom *av);
t_zov_err direct_symbol_set(t_attr_param *x, t_attr *attr, long ac, t_atom *av);
// The atoms as they are, both ways.
t_zov_err forward_get(t_attr_param *x, t_attr *attr, long *ac, t_atom **av);
t_zov_err forward_set(t_attr_param *x, t_attr *attr, long ac, t_atom *av);

t_zov_err linknames_set(t_attr_param *x, t_attr *attr, long ac, t_atom *av);
t_zov_err type_set(t_attr_param *x, t_attr *attr, long ac, t_atom *av);
t_zov_err type_enable_get(t_attr_param *x, t_attr *attr, long *ac, t_atom **av);
t_zov_err type_enable_set(t_attr_param *x, t_attr *attr, long ac, t_atom *av);
t_zov_err zovval_get(t_attr_param *x, t_attr *attr, long *ac, t_atom **av);
t_zov_err zovval_set(t_attr_param *x, t_attr *attr, long ac, t_atom *av);
t_zov_err dovaval_set(t_attr_param *x, t_attr *attr, long ac, t_atom *av);
t_zov_err initial_set(t_attr_param *x, t_attr *attr, long ac, t_atom *av);
t_zov_err initial_editable_get(t_attr_param *x, t_attr *attr, long *ac, t_atom **av);
t_zov_err initial_editable_set(t_attr_param *x, t_attr *attr, long ac, t_atom *av);
t_zov_err path_get(t_attr_param *x, t_attr *attr, long *ac, t_atom **av);
t_zov_err ignore_set(t_attr_param *x, t_attr *attr, long ac, t_atom *av);
t_zov_err scriptname_get(t_attr_param *x, t_attr *attr, long *ac, t_atom **av);
t_zov_err scriptname_set(t_attr_param *x, t_attr *attr, long ac, t_atom *av);

}
