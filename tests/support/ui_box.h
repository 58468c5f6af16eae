// Interface box classes for tests: the box is its own object, made from
// [patcher, box dictionary] like any box.
#pragma once

#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/jbox.h"
#include "zov/object.h"
#include "zov/symbol.h"

namespace zov_test {

// An instance of T (which begins with its t_jbox) of the box class named s;
// init runs between jbox_new (with the box flags) and jbox_ready. Null when
// the box cannot be made.
template <typename T>
T *ui_box_new(t_symbol *s, long argc, t_atom *argv, void (*init)(T *) = nullptr, long flags = 0)
{
    auto *x = static_cast<T *>(object_alloc(class_findbyname(_sym_box, s)));
    if (!x)
        return nullptr;
    auto *b = reinterpret_cast<t_jbox *>(x);
    if (jbox_new(b, flags, argc, argv) != ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    b->b_firstin = &b->b_ob;
    if (init)
        init(x);
    jbox_ready(b);
    return x;
}

// A box class of that name made with box flags 0; null when it exists
// already. The caller adds its methods and registers it in "box".
inline t_class *ui_box_class(const char *name, long size, method newfn, method freefn)
{
    if (class_findbyname(_sym_box, gensym(name)))
        return nullptr;
    t_class *c = class_new(name, newfn, freefn, size, nullptr, ATOM_VARARGS, 0);
    jbox_initclass(c, 0);
    return c;
}

}
