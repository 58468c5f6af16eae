#include "ui/sidebars/drawercontroller.h"

#include "core/object/messages/dispatch.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <cstddef>

namespace {

struct t_drawercontroller {
    t_object ob;
    void *obex;
    t_object *rootview;   // not owned
    t_object *activeview; // not owned
    t_symbol *activeviewname;
};

t_class *s_class = nullptr;

void *drawercontroller_alloc(t_object *view)
{
    auto *x = static_cast<t_drawercontroller *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->rootview = view;
    x->activeview = nullptr;
    x->activeviewname = gensym("");
    return x;
}

}

extern "C" {

void drawercontroller_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("drawercontroller", fn_cast<method>(drawercontroller_alloc), nullptr,
                           sizeof(t_drawercontroller), nullptr, ATOM_PRIVATE, 0);
    class_obexoffset_set(c, offsetof(t_drawercontroller, obex));
    class_addattr(c, attr_offset_new("activeview", _sym_object, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_drawercontroller, activeview))));
    class_addattr(c, attr_offset_new("activeviewname", _sym_symbol, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_drawercontroller, activeviewname))));
    class_register(_sym_nobox, c);
    s_class = c;
}

t_object *drawercontroller_new(t_object *view)
{
    drawercontroller_initclass();
    return static_cast<t_object *>(drawercontroller_alloc(view));
}

}
