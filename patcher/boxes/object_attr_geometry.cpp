// Attributes of any object read and written as rectangles, points and
// sizes: fixed counts of float values.
#include "patcher/boxes/attr_values.h"

#include "zov/jpatcher_api.h"

namespace {

// Sizes the stack array in attr_write_floats. A rectangle's four values are the largest count
// passed in this file, and larger counts are refused there.
constexpr long kMaxValues = 4;

}

// Copies out only when the attribute holds exactly n values, so out keeps its old contents on
// failure: asking for 2 values of an attribute that holds 4 gives -1. The caller's out must have
// room for n doubles.
t_zov_err attr_read_floats(void *x, t_symbol *name, long n, double *out)
{
    if (!x || !name || !out)
        return -1;
    long ac = 0;
    t_atom *av = nullptr;
    t_zov_err err = object_attr_getvalueof(x, name, &ac, &av);
    if (err == ERR_NONE && (ac != n || !av))
        err = -1;
    if (err == ERR_NONE)
        for (long i = 0; i < n; ++i)
            out[i] = atom_getfloat(av + i);
    // The atom array is this function's to release once the getter has filled it in, so it goes on
    // the mismatch path as well.
    if (av)
        sysmem_freeptr(av);
    return err;
}

t_zov_err attr_write_floats(void *x, t_symbol *name, long n, const double *in)
{
    if (!x || !in || n < 0 || n > kMaxValues)
        return -1;
    t_atom av[kMaxValues];
    for (long i = 0; i < n; ++i)
        atom_setfloat(av + i, in[i]);
    return object_attr_setvalueof(x, name, n, av);
}

extern "C" {

t_zov_err object_attr_get_rect(t_object *o, t_symbol *name, t_rect *rect)
{
    double v[4];
    // A null rect skips the read and leaves v unset, which is harmless because v is looked at only
    // when err is ERR_NONE.
    t_zov_err err = rect ? attr_read_floats(o, name, 4, v) : -1;
    if (err == ERR_NONE)
        *rect = {v[0], v[1], v[2], v[3]};
    return err;
}

t_zov_err object_attr_set_rect(t_object *o, t_symbol *name, const t_rect *rect)
{
    if (!rect)
        return -1;
    const double v[4] = {rect->x, rect->y, rect->width, rect->height};
    return attr_write_floats(o, name, 4, v);
}

// The form for callers that don't need an error code: the result of object_attr_set_rect is
// dropped, and a null object or name does nothing.
void object_attr_set_xywh(t_object *o, t_symbol *name, double x, double y, double width, double height)
{
    if (!o || !name)
        return;
    const t_rect r{x, y, width, height};
    object_attr_set_rect(o, name, &r);
}

t_zov_err object_attr_getpt(t_object *o, t_symbol *name, t_pt *pt)
{
    double v[2];
    t_zov_err err = pt ? attr_read_floats(o, name, 2, v) : -1;
    if (err == ERR_NONE)
        *pt = {v[0], v[1]};
    return err;
}

t_zov_err object_attr_setpt(t_object *o, t_symbol *name, const t_pt *pt)
{
    if (!pt)
        return -1;
    const double v[2] = {pt->x, pt->y};
    return attr_write_floats(o, name, 2, v);
}

t_zov_err object_attr_getsize(t_object *o, t_symbol *name, t_size *size)
{
    double v[2];
    t_zov_err err = size ? attr_read_floats(o, name, 2, v) : -1;
    if (err == ERR_NONE)
        *size = {v[0], v[1]};
    return err;
}

t_zov_err object_attr_setsize(t_object *o, t_symbol *name, const t_size *size)
{
    if (!size)
        return -1;
    const double v[2] = {size->width, size->height};
    return attr_write_floats(o, name, 2, v);
}

}
