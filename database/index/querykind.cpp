#include "database/index/querykind.h"

#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/registration.h"

namespace {

struct t_querykind {
    t_object ob;
    t_symbol *kind;
};

t_class *s_class = nullptr;

void *querykind_new(t_symbol *kind)
{
    auto *x = static_cast<t_querykind *>(object_alloc(s_class));
    if (x)
        x->kind = kind;
    return x;
}

// Count, names and kinds: nothing found; the arrays stay null.
t_zov_err querykind_execute(t_querykind *, long *count, t_symbol ***names, t_symbol ***kinds)
{
    if (count)
        *count = 0;
    if (names)
        *names = nullptr;
    if (kinds)
        *kinds = nullptr;
    return ERR_NONE;
}

void *querykind_getlabel(t_querykind *x)
{
    return x->kind;
}

}

extern "C" {

void querykind_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("querykind", fn_cast<method>(querykind_new), nullptr, sizeof(t_querykind), nullptr,
                           ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(querykind_execute), "execute", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(querykind_getlabel), "getlabel", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    s_class = c;
}

}
