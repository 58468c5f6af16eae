#include "app/zov_object.h"

#include "core/object/dispatch.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

namespace {

t_class *s_zov_class = nullptr;

void *zov_new()
{
    return object_alloc(s_zov_class);
}

}

extern "C" {

void zov_initclass(void)
{
    if (s_zov_class)
        return;
    t_class *c = class_new("zov", fn_cast<method>(zov_new), nullptr, sizeof(t_object), nullptr, ATOM_PRIVATE, 0);
    run_class_registration(c);
    class_register(_sym_nobox, c);
    s_zov_class = c;
}

void m_obj_init(void)
{
    t_symbol *name = gensym("zov");
    if (name->s_thing)
        return;
    zov_initclass();
    auto *x = static_cast<t_object *>(zov_new());
    if (!x)
        return;
    name->s_thing = x;
    // Registered, so that patchers and other clients can attach to it.
    object_register(_sym_nobox, symbol_unique(), x);
}

}
