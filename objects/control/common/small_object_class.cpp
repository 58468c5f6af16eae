/*
 * Shared steps of the small control objects: registering a class in "box", finding the receiver of
 * a "send" message and passing an integer on to it.
 */
#include "objects/control/common/small_object_class.h"

#include "zov/atom.h"
#include "zov/dispatch.h"
#include "zov/post.h"
#include "zov/symbol.h"

namespace small_object {

t_class *finish(t_class *c)
{
    class_register(gensym("box"), c);
    return c;
}

void *send_target(void *x, long ac, const t_atom *av)
{
    if (ac < 1 || !av || av[0].a_type != ATOM_SYMBOL) {
        object_error(x, "missing or incorrect arguments to send");
        return nullptr;
    }
    // Null without an error when nothing is bound to the name, so callers must check the result
    // before sending.
    return av[0].a_w.w_sym->s_thing;
}

void send_int(void *to, t_atom_long v)
{
    t_atom a;
    atom_setlong(&a, v);
    typedmess(to, gensym("int"), 1, &a);
}

}
