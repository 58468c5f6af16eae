// Dragging one inner segment of a cord: its two corners move together,
// across the segment only unless asked to move freely.
#include "ui/patchcords/patchline_edit.h"

#include "zov/atom.h"

extern "C" t_zov_err jpatchline_movesegment(t_jpatchline *x, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    if (rv)
        atom_setlong(rv, -1);
    if (ac < 3 || !av || !x->l_trail)
        return ERR_NONE;
    const long index = static_cast<long>(atom_getlong(av));
    if (index < 1 || index > x->l_trail->count - 1)
        return ERR_NONE;
    double dx = atom_getfloat(av + 1), dy = atom_getfloat(av + 2);
    t_pt &a = x->l_trail->points[index - 1], &b = x->l_trail->points[index];
    if (ac < 4 || atom_getlong(av + 3) == 0) {
        if (a.x == b.x)
            dy = 0;
        else if (a.y == b.y)
            dx = 0;
    }
    a.x += dx;
    a.y += dy;
    b.x += dx;
    b.y += dy;
    jpatchline_notifychanged(x);
    if (rv)
        atom_setlong(rv, 0);
    return ERR_NONE;
}
