/*
 * Stores a rectangle as four float atoms in the order x, y, width, height and reads it back in
 * that order.
 */
#include "patcher/dictionary_rect.h"

#include "zov/atom.h"

extern "C" {

t_zov_err dictionary_gettrect(t_dictionary *d, t_symbol *key, t_rect *r)
{
    long ac = 0;
    t_atom *av = nullptr;
    t_zov_err err = dictionary_getatoms(d, key, &ac, &av);
    if (err != ERR_NONE)
        return err;
    // Values past the fourth are ignored, and on each error return *r keeps what it held.
    if (ac < 4 || !av || !r)
        return ERR_FAILED;
    *r = {atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3)};
    return ERR_NONE;
}

t_zov_err dictionary_appendtrect(t_dictionary *d, t_symbol *key, const t_rect *r)
{
    if (!r)
        return ERR_BAD_POINTER;
    t_atom av[4];
    atom_setfloat(av, r->x);
    atom_setfloat(av + 1, r->y);
    atom_setfloat(av + 2, r->width);
    atom_setfloat(av + 3, r->height);
    return dictionary_appendatoms(d, key, 4, av);
}

}
