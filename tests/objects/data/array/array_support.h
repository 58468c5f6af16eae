// Helpers of the array processing objects' tests: outputs with their arrays
// written out, atoms from text, and registered (nested) arrays.
#pragma once

#include "tests/objects/data/data_support.h"

#include <functional>

namespace zov_test {

// An "array NAME" reaching a recorder is written down with the array's
// atoms as they are on arrival, "outN [atoms]": an object sends the same
// name each time, so reading it later shows only the last contents.
inline t_symbol *g_last_array = nullptr;

inline void *receiver_array_now(receiver_ob *x, t_symbol *, long ac, t_atom *av)
{
    g_last_array = ac == 1 && av[0].a_type == ATOM_SYMBOL ? av[0].a_w.w_sym : nullptr;
    const std::string text = ac == 1 && av[0].a_type == ATOM_SYMBOL ? array_text(av[0].a_w.w_sym) : "<none>";
    g_received.push_back(std::string(x->name) + " [" + text + "]");
    return x;
}

class array_test : public data_test {
protected:
    static void SetUpTestSuite()
    {
        data_test::SetUpTestSuite();
        class_addmethod(recorder_class(), as_method(receiver_array_now), "array", ATOM_VARARGS, 0);
    }
};

// What reached the outlets.
inline strings decoded()
{
    return box_object::take();
}

// The array the last "array" message named, after the messages are taken.
inline t_atomarray *last_array_retain()
{
    box_object::take();
    return g_last_array ? arrayobj_findregistered_retain(g_last_array) : nullptr;
}

// Registers an array of the atoms under name; object atoms are taken over.
inline void register_array(const char *name, std::vector<t_atom> atoms)
{
    t_atomarray *a = atomarray_newflags(0, nullptr, 3);
    atomarray_setatoms(a, static_cast<long>(atoms.size()), atoms.data());
    t_symbol *n = gensym(name);
    arrayobj_register(&a->ob, &n);
}

inline t_atom nested(std::vector<t_atom> atoms)
{
    t_atomarray *a = atomarray_newflags(0, nullptr, 3);
    atomarray_setatoms(a, static_cast<long>(atoms.size()), atoms.data());
    return O(a);
}

inline std::vector<t_atom> atoms_of(const char *text)
{
    long ac = 0;
    t_atom *av = nullptr;
    std::vector<t_atom> out;
    if (text && *text && atom_setparse(&ac, &av, text) == ERR_NONE)
        out.assign(av, av + ac);
    sysmem_freeptr(av);
    return out;
}

// A patcher stand-in wired back into an iteration object: its left inlet
// takes an int and answers through fn (given that int and the last int at
// its right inlet) into the object's inlet 1, as "int" for one integer and
// "list" otherwise; no atoms, no answer.
struct responder {
    t_object ob;
    t_atom_long right;
    void *target;
    std::function<std::vector<t_atom>(t_atom_long, t_atom_long)> *fn;

    static t_class *cls()
    {
        static t_class *c = [] {
            t_class *k = class_new("array_test_responder", nullptr, nullptr, sizeof(responder), nullptr, 0);
            class_addmethod(k, as_method(+[](responder *x, t_atom_long v) { x->answer(v); }), "int", ATOM_LONG, 0);
            class_addmethod(k, as_method(+[](responder *x, t_atom_long v) { x->right = v; }), "in1", ATOM_LONG, 0);
            class_register(gensym("nobox"), k);
            return k;
        }();
        return c;
    }

    void answer(t_atom_long v)
    {
        std::vector<t_atom> a = (*fn)(v, right);
        if (a.empty())
            return; // no answer now
        const bool one_int = a.size() == 1 && a[0].a_type == ATOM_LONG;
        typedmess(target, gensym(one_int ? "int" : "list"), static_cast<short>(a.size()), a.data());
    }
};

// Owns a responder wired from the outlets given (left inlet, right inlet;
// -1 for none) of x back into x's inlet 1, unwired when it goes.
class wired_responder {
public:
    wired_responder(t_object *x, long to_left, long to_right,
                    std::function<std::vector<t_atom>(t_atom_long, t_atom_long)> fn)
        : x_(x), left_(to_left), right_(to_right), fn_(std::move(fn))
    {
        r_ = static_cast<responder *>(object_alloc(responder::cls()));
        intin(r_, 1);
        r_->target = inlet_nth(x, 1);
        r_->fn = &fn_;
        if (right_ >= 0)
            outlet_add(outlet_nth(x, right_), inlet_nth(r_, 1));
        if (left_ >= 0)
            outlet_add(outlet_nth(x, left_), r_);
    }
    ~wired_responder()
    {
        if (right_ >= 0)
            outlet_rm(outlet_nth(x_, right_), inlet_nth(r_, 1));
        if (left_ >= 0)
            outlet_rm(outlet_nth(x_, left_), r_);
        object_free(r_);
    }
    wired_responder(const wired_responder &) = delete;
    wired_responder &operator=(const wired_responder &) = delete;

private:
    t_object *x_;
    long left_, right_;
    std::function<std::vector<t_atom>(t_atom_long, t_atom_long)> fn_;
    responder *r_;
};

}
