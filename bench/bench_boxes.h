// The cheap box the patcher benchmarks build by the thousand: its own first
// inlet, one outlet, nothing hosted.
#pragma once

#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/jbox.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/symbol.h"

#include <random>
#include <vector>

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

// A patcher of n boxes of the registered box class NAME, 40 x 20 at places
// drawn from SEED within 2000 x 2000; the atoms hold the boxes.
inline t_object *patcher_of_boxes(const char *name, long n, unsigned seed, std::vector<t_atom> &boxes)
{
    auto *p = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
    t_atom a;
    atom_setobj(&a, p);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> place(0, 2000);
    boxes.resize(static_cast<size_t>(n));
    for (long i = 0; i < n; ++i) {
        auto *b = static_cast<t_jbox *>(object_new_typed(_sym_box, gensym(name), 1, &a));
        jbox_setrect(b, _sym_patching_rect, place(random), place(random), 40, 20);
        atom_setobj(&boxes[static_cast<size_t>(i)], b);
    }
    return p;
}

}
