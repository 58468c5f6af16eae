// The cheap box the patcher benchmarks build by the thousand: its own first
// inlet, one outlet, nothing hosted.
#pragma once

#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/jbox.h"
#include "zov/object.h"
#include "zov/outlet.h"

namespace zov_bench {

struct cheap_box {
    t_jbox box;
};

// The constructor's body: a box of class C from its box dictionary.
inline void *cheap_box_make(t_class *c, long argc, t_atom *argv)
{
    auto *x = static_cast<cheap_box *>(object_alloc(c));
    if (jbox_new(&x->box, JBOX_DRAWFIRSTIN, argc, argv) != ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->box.b_firstin = &x->box.b_ob;
    outlet_append(x, nullptr, nullptr);
    jbox_ready(&x->box);
    return x;
}

// Registers the class NAME in "box" with the constructor NEW (which calls
// cheap_box_make) and the extra class flags.
inline t_class *cheap_box_class(const char *name, method constructor, long classflags = 0)
{
    t_class *c = class_new(name, constructor, fn_cast<method>(+[](cheap_box *x) { jbox_free(&x->box); }),
                           sizeof(cheap_box), nullptr, ATOM_VARARGS, 0);
    c->c_flags |= classflags;
    jbox_initclass(c, JBOX_DRAWFIRSTIN);
    class_register(_sym_box, c);
    return c;
}

}
