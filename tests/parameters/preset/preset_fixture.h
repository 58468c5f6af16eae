// The preset box's test fixture: a patcher, a slider box class that takes
// part in presets, and preset boxes made from box dictionaries.
#pragma once

#include "parameters/preset/jpreset.h"
#include "parameters/preset/preset_slots.h"
#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/symbol.h"
#include "core/object/messages/dispatch.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace zov_test {

// A slider box: it stores its value and takes "int".
struct slider {
    // Must stay the first member: as_slider and the box functions treat a pointer to the slider
    // and one to its box as the same address.
    t_jbox box;
    t_atom_long value;
    t_atom_long level; // attribute "level"
    // Held by pointer because object_alloc hands out raw memory and runs no C++ constructors.
    std::vector<t_atom_long> *got;
};

inline t_class *s_slider = nullptr;

inline void *slider_new(t_symbol *s, long argc, t_atom *argv)
{
    // The class follows the name the box is made under, so other classes can share this function;
    // s_slider is the fallback.
    t_class *c = s ? class_findbyname(_sym_box, s) : nullptr;
    auto *x = static_cast<slider *>(object_alloc(c ? c : s_slider));
    x->value = 0;
    x->level = 0;
    // Made before jbox_new, because the failure path frees the object and slider_free deletes this
    // list.
    x->got = new std::vector<t_atom_long>;
    if (jbox_new(&x->box, 0, argc, argv) != ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->box.b_firstin = &x->box.b_ob;
    outlet_append(x, nullptr, nullptr);
    jbox_ready(&x->box);
    return x;
}

inline void slider_free(slider *x)
{
    jbox_free(&x->box);
    delete x->got;
}

inline void slider_int(slider *x, t_atom_long v)
{
    x->value = v;
    x->got->push_back(v);
}

inline void slider_preset(slider *x)
{
    // Answers the "preset" message of a store: the value handed over here comes back later as
    // "int".
    preset_int(&x->box.b_ob, x->value);
}

inline void slider_class()
{
    // The class stays registered for the whole run, while SetUp calls this for each test.
    if (s_slider)
        return;
    t_class *c = class_new("tslider", fn_cast<method>(slider_new), fn_cast<method>(slider_free), sizeof(slider),
                           nullptr, ATOM_VARARGS, 0);
    jbox_initclass(c, 0);
    class_addmethod(c, fn_cast<method>(slider_int), "int", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(slider_preset), "preset", 0);
    class_addattr(c, attr_offset_new("level", _sym_long, 0, nullptr, nullptr, offsetof(slider, level)));
    class_register(_sym_box, c);
    s_slider = c;
}

inline slider *as_slider(t_jbox *b)
{
    return reinterpret_cast<slider *>(b);
}

inline void send(t_jbox *b, const char *selector, std::vector<t_atom> args = {})
{
    // The arguments are taken by value because the call wants atoms it may change. An empty list
    // goes out with a count of 0.
    object_method_typed(&b->b_ob, gensym(selector), static_cast<long>(args.size()), args.data(), nullptr);
}

inline t_atom n(t_atom_long v)
{
    t_atom a;
    atom_setlong(&a, v);
    return a;
}

inline t_atom f(double v)
{
    t_atom a;
    atom_setfloat(&a, v);
    return a;
}

inline t_atom s(const char *text)
{
    t_atom a;
    atom_setsym(&a, gensym(text));
    return a;
}

class jpreset_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        slider_class();
        jpreset_initclass();
    }

    // A preset box from its box dictionary, which names its patcher.
    t_jbox *make_preset(t_dictionary *d) const
    {
        // Added as a reference, so freeing the dictionary below does not free the patcher.
        dictionary_appendobject_flags(d, gensym("#P"), p.patcher(), CONTAINER_FLAG_REF);
        t_atom a;
        atom_setobj(&a, d);
        auto *b = static_cast<t_jbox *>(object_new_typed(_sym_box, gensym("preset"), 1, &a));
        // The dictionary is used up whether or not the box was made: callers must not touch or
        // free it afterwards, and a failure shows as a null box.
        object_free(d);
        return b;
    }

    // A new fixture object is made for each test, so boxes and presets do not carry over between
    // tests.
    zov_test::patcher_fixture p;
};

}
