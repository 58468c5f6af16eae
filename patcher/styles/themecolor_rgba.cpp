// Small operations on colours, and colour attributes read and written as
// four values.
#include "patcher/boxes/attr_values.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/jcolor.h"
#include "zov/sysmem.h"

extern "C" {

void jrgba_to_atoms(const t_jrgba *c, t_atom *av)
{
    // The order is red, green, blue, alpha, and av must have room for four atoms.
    atom_setfloat(av, c->red);
    atom_setfloat(av + 1, c->green);
    atom_setfloat(av + 2, c->blue);
    atom_setfloat(av + 3, c->alpha);
}

t_zov_err atoms_to_jrgba(long ac, const t_atom *av, t_jrgba *c)
{
    // On failure c is not written, so the caller's values stand.
    if (ac < 3 || !av || !c)
        return -1;
    c->red = atom_getfloat(av);
    c->green = atom_getfloat(av + 1);
    c->blue = atom_getfloat(av + 2);
    // Three values mean an opaque colour.
    c->alpha = ac > 3 ? atom_getfloat(av + 3) : 1.0;
    return 0;
}

void jrgba_set(t_jrgba *c, double red, double green, double blue, double alpha)
{
    if (c)
        *c = {red, green, blue, alpha};
}

void jrgba_copy(t_jrgba *dest, const t_jrgba *src)
{
    if (dest && src)
        *dest = *src;
}

long jrgba_compare(const t_jrgba *a, const t_jrgba *b)
{
    // Gives 1 for equal and 0 for different, the reverse of strcmp. Components must match exactly,
    // and a null colour equals nothing, not even another null.
    return a && b && a->red == b->red && a->green == b->green && a->blue == b->blue && a->alpha == b->alpha;
}

t_zov_err object_attr_getcolor(void *x, t_symbol *attrname, t_jrgba *c)
{
    double v[4];
    // Read into a local array first, so a failed read leaves the caller's colour unchanged.
    t_zov_err err = c ? attr_read_floats(x, attrname, 4, v) : -1;
    if (err == ERR_NONE)
        *c = {v[0], v[1], v[2], v[3]};
    return err;
}

t_zov_err object_attr_setcolor(void *x, t_symbol *attrname, const t_jrgba *c)
{
    if (!x || !c)
        return -1;
    return object_attr_setjrgba(x, attrname, c);
}

}
