/*
 * Defines a class whose objects each carry one symbol, and a matcher that compares an object with
 * a symbol. Creating an object registers the class on first use; later calls reuse the stored
 * class pointer.
 */
#include "zov/symobject.h"

#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/symbol.h"

namespace {
t_class *s_symobject_class = nullptr;
}

extern "C" {

void symobject_initclass(void)
{
    if (s_symobject_class)
        return;
    t_class *c = class_new("symobject", fn_cast<method>(symobject_new), nullptr, sizeof(t_symobject), nullptr,
                           ATOM_DEFAULT_SYMBOL, 0);
    if (!c)
        return;
    class_register(gensym("nobox"), c);
    // Stored last, so a failed class_new leaves it null and the next call tries again.
    s_symobject_class = c;
}

t_symobject *symobject_new(t_symbol *sym)
{
    symobject_initclass();
    auto *x = static_cast<t_symobject *>(object_alloc(s_symobject_class));
    if (!x)
        return nullptr;
    x->sym = sym ? sym : ps_;
    x->flags = 0;
    x->thing = nullptr;
    return x;
}

long symobject_linklist_match(void *a, void *b)
{
    auto *x = static_cast<t_symobject *>(a);
    return object_valid(x) && x->sym == static_cast<t_symbol *>(b) ? 1 : 0;
}

}
