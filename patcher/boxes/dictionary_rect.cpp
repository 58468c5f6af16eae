// Rectangles and points under dictionary keys, as float atoms.
#include "zov/jgraphics_atoms.h"

#include "zov/atom.h"
#include "zov/dictionary.h"

namespace {

// The first n values of the key as floats; -1 (out untouched) with fewer.
t_zov_err get_floats(t_dictionary *d, t_symbol *key, long n, double *out)
{
    long ac = 0;
    t_atom *av = nullptr;
    t_zov_err err = dictionary_getatoms(d, key, &ac, &av);
    if (err != ERR_NONE)
        return err;
    // A longer list is accepted and its tail ignored: five atoms under a rectangle's key give the
    // first four. Three atoms fail before out is written.
    if (ac < n || !av)
        return ERR_FAILED;
    for (long i = 0; i < n; ++i)
        out[i] = atom_getfloat(av + i);
    return ERR_NONE;
}

// The local array holds four atoms, so n must not exceed 4; the callers here pass 4 and 2.
t_zov_err append_floats(t_dictionary *d, t_symbol *key, long n, const double *values)
{
    t_atom av[4];
    for (long i = 0; i < n; ++i)
        atom_setfloat(av + i, values[i]);
    return dictionary_appendatoms(d, key, n, av);
}

}

extern "C" {

t_zov_err dictionary_gettrect(t_dictionary *d, t_symbol *key, t_rect *r)
{
    // Read into a local first, so a failed read leaves *r as it was.
    double v[4];
    t_zov_err err = get_floats(d, key, 4, v);
    if (err != ERR_NONE)
        return err;
    if (!r)
        return ERR_FAILED;
    *r = {v[0], v[1], v[2], v[3]};
    return ERR_NONE;
}

t_zov_err dictionary_appendtrect(t_dictionary *d, t_symbol *key, const t_rect *r)
{
    if (!r)
        return ERR_FAILED;
    // The order x, y, width, height is the one dictionary_gettrect reads back.
    const double v[4] = {r->x, r->y, r->width, r->height};
    return append_floats(d, key, 4, v);
}

t_zov_err dictionary_gettpt(t_dictionary *d, t_symbol *key, t_pt *pt)
{
    double v[2];
    // Two atoms are enough, so a rectangle's key read this way gives its top left corner.
    t_zov_err err = get_floats(d, key, 2, v);
    if (err != ERR_NONE)
        return err;
    if (!pt)
        return ERR_FAILED;
    *pt = {v[0], v[1]};
    return ERR_NONE;
}

t_zov_err dictionary_appendtpt(t_dictionary *d, t_symbol *key, const t_pt *pt)
{
    if (!pt)
        return ERR_FAILED;
    const double v[2] = {pt->x, pt->y};
    return append_floats(d, key, 2, v);
}

}
