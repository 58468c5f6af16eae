#include "browsers/objectinfo.h"

#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/registration.h"
#include "zov/symbol.h"

namespace {

t_class *s_class = nullptr;

void *objectinfo_alloc()
{
    auto *x = static_cast<t_objectinfo *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->name = x->name_space = x->kind = x->digest = x->displayname = x->link = nullptr;
    x->marked = 1;
    x->classinfo = nullptr;
    return x;
}

}

void objectinfo_initclass()
{
    if (s_class)
        return;
    t_class *c = class_new("obc_objectinfo", fn_cast<method>(objectinfo_alloc), nullptr, sizeof(t_objectinfo),
                           nullptr, 0);
    class_register(_sym_nobox, c);
    s_class = c;
}

t_objectinfo *objectinfo_new(t_symbol *name, t_symbol *name_space, t_symbol *kind)
{
    objectinfo_initclass();
    auto *x = static_cast<t_objectinfo *>(object_new(_sym_nobox, gensym("obc_objectinfo")));
    if (!x)
        return nullptr;
    x->name = name;
    x->name_space = name_space;
    x->kind = kind;
    return x;
}
