// Display and edit texts of a record's values, and edited texts back.
#pragma once

struct t_param_object;

// The display text of a linear value, with its unit. With text, in a new
// 256-byte buffer handed back through it (the caller frees it with
// sysmem_freeptr); without, in the record's display buffer.
const char *param_object_parameter_string_get(t_param_object *x, char **text, double linear);
// The edit text (no unit) of a linear value, in the record's display buffer.
const char *param_object_parameter_editstring_get(t_param_object *x, double linear);
// The linear value of an edited text; 0 without a number or an owner.
double param_object_parameter_value_get_editstring(t_param_object *x, const char *text);
