/*
 * Wraps a value in one atom and sends it, under the selector "int" or "float" or one the caller
 * names, to the object its receiver symbol is bound to.
 */
#include "app/object/zov_reply.h"

#include "zov/atom.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/object.h"

namespace {

t_object *bound(t_symbol *receiver)
{
    // A null receiver counts as unbound, so callers may pass one.
    return receiver && receiver->s_thing ? static_cast<t_object *>(receiver->s_thing) : nullptr;
}

}

void zov_reply_long(t_symbol *receiver, t_atom_long value)
{
    if (t_object *to = bound(receiver)) {
        t_atom a;
        atom_setlong(&a, value);
        object_method_typed(to, _sym_int, 1, &a, nullptr);
    }
}

void zov_reply_float(t_symbol *receiver, double value)
{
    if (t_object *to = bound(receiver)) {
        t_atom a;
        atom_setfloat(&a, value);
        object_method_typed(to, _sym_float, 1, &a, nullptr);
    }
}

void zov_reply_bare(t_symbol *receiver, t_symbol *selector)
{
    if (t_object *to = bound(receiver))
        object_method_typed(to, selector, 0, nullptr, nullptr);
}
