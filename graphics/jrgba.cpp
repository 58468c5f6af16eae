// Colour attributes as t_jrgba records.
#include "zov/jgraphics.h"

#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/jgraphics_atoms.h"
#include "zov/sysmem.h"

extern "C" {

t_zov_err object_attr_setjrgba(void *x, t_symbol *s, const t_jrgba *c)
{
    if (!c)
        return ERR_BAD_POINTER;
    t_atom av[4];
    atom_setfloat(av, c->red);
    atom_setfloat(av + 1, c->green);
    atom_setfloat(av + 2, c->blue);
    atom_setfloat(av + 3, c->alpha);
    return object_attr_setvalueof(x, s, 4, av);
}

t_zov_err object_attr_getjrgba(void *x, t_symbol *s, t_jrgba *c)
{
    if (!c)
        return ERR_BAD_POINTER;
    long ac = 0;
    t_atom *av = nullptr;
    t_zov_err err = object_attr_getvalueof(x, s, &ac, &av);
    if (err == ERR_NONE)
        atomstojrgba(ac, av, c);
    if (av)
        sysmem_freeptr(av);
    return err;
}

}
