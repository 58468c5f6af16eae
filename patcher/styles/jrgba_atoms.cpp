// Colours as float atoms and as dictionary values.
#include "zov/jgraphics_atoms.h"

#include "zov/atom.h"
#include "zov/dictionary.h"
#include "zov/jcolor.h"

extern "C" {

// Needs four atoms; a shorter list fails and leaves the colour unchanged, where atomstojrgba would
// fill the gaps.
t_zov_err jrgba_attr_set(t_jrgba *c, long argc, const t_atom *argv)
{
    if (!c || !argv || argc < 4)
        return ERR_FAILED;
    atomstojrgba(4, argv, c);
    return ERR_NONE;
}

void jrgbatoatoms(const t_jrgba *c, t_atom *atoms)
{
    if (c && atoms)
        jrgba_to_atoms(c, atoms);
}

void atomstojrgba(long argc, const t_atom *argv, t_jrgba *c)
{
    if (!c)
        return;
    // Missing components keep these values: atoms 0.2 and 0.4 give 0.2, 0.4, 0, 1, and a null argv
    // gives opaque black. Atoms past the fourth are ignored.
    double v[4] = {0, 0, 0, 1};
    for (long i = 0; argv && i < argc && i < 4; ++i)
        v[i] = atom_getfloat(argv + i);
    *c = {v[0], v[1], v[2], v[3]};
}

t_zov_err dictionary_appendjrgba(t_dictionary *d, t_symbol *key, const t_jrgba *c)
{
    if (!c)
        return ERR_FAILED;
    t_atom av[4];
    jrgba_to_atoms(c, av);
    return dictionary_appendatoms(d, key, 4, av);
}

t_zov_err dictionary_getdefjrgba(t_dictionary *d, t_symbol *key, t_jrgba *c, const t_jrgba *def)
{
    long ac = 0;
    t_atom *av = nullptr;
    t_zov_err err = dictionary_getatoms(d, key, &ac, &av);
    // The error is returned even when the default was copied, so a caller can tell a default from
    // a stored colour.
    if (err != ERR_NONE) {
        if (c && def)
            *c = *def;
        return err;
    }
    if (!c)
        return ERR_FAILED;
    atomstojrgba(ac, av, c);
    return ERR_NONE;
}

}
