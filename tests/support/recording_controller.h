// A stand-in for a patcher's editing controller that records the list
// messages it gets, each as "name arg arg…": objects by their box's
// scripting name (cords as "from>to"), numbers as %g. Installed into
// a patcher (and its views' components) in place of the real controller,
// which it gives back when freed.
#pragma once

#include "patcher/record/jpatcher.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jpatchline.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace zov_test {

struct recording_controller {
    t_object ob;
    t_object *patcher;
    t_object *real;
    std::vector<std::string> *heard;
    // Run as each message arrives, after it is recorded (the message's name).
    std::function<void(const std::string &)> *on_message;
    // "connectobjects" makes the cord through the patcher's "connect".
    bool connects;
};

inline std::string recorded_name(t_object *o)
{
    if (!o)
        return "null";
    if (object_classname(o) == gensym("jpatchline"))
        return recorded_name(jpatchline_get_box1(o)) + ">" + recorded_name(jpatchline_get_box2(o));
    t_symbol *v = jbox_get_varname(o);
    return v && *v->s_name ? v->s_name : "?";
}

inline void *recording_controller_list(recording_controller *x, t_symbol *s, long ac, t_atom *av)
{
    std::string line = s->s_name;
    for (long i = 0; i < ac; ++i) {
        line += " ";
        if (atom_gettype(av + i) == ATOM_OBJECT)
            line += recorded_name(static_cast<t_object *>(atom_getobj(av + i)));
        else {
            char number[32];
            std::snprintf(number, sizeof number, "%g", atom_getfloat(av + i));
            line += number;
        }
    }
    x->heard->push_back(line);
    if (*x->on_message)
        (*x->on_message)(s->s_name);
    return nullptr;
}

inline void *recording_controller_connect(recording_controller *x, t_object *from, long outlet, t_object *to,
                                          long inlet, t_symbol *)
{
    x->heard->push_back("connectobjects " + recorded_name(from) + " " + std::to_string(outlet) + " " +
                        recorded_name(to) + " " + std::to_string(inlet));
    if (x->connects) {
        t_atom args[4];
        atom_setobj(args, from);
        atom_setlong(args + 1, outlet);
        atom_setobj(args + 2, to);
        atom_setlong(args + 3, inlet);
        if (method m = zgetfn(x->patcher, gensym("connect")))
            fn_cast<long (*)(t_object *, t_symbol *, long, t_atom *)>(m)(x->patcher, gensym("connect"), 4, args);
    }
    if (*x->on_message)
        (*x->on_message)("connectobjects");
    return nullptr;
}

// Takes the patcher's controller's place until freed.
inline recording_controller *recording_controller_new(t_object *patcher)
{
    static t_class *c = [] {
        t_class *k = class_new("test_recording_controller", nullptr, nullptr, sizeof(recording_controller), nullptr,
                               0);
        for (const char *name : {"cut", "copy", "copycompressed", "paste", "pasteat", "duplicate", "removeobjects",
                                 "removelines"})
            class_addmethod(k, fn_cast<method>(recording_controller_list), name, ATOM_VARARGS, 0);
        class_addmethod(k, fn_cast<method>(recording_controller_connect), "connectobjects", ATOM_PRIVATE, 0);
        return k;
    }();
    auto *x = static_cast<recording_controller *>(object_alloc(c));
    x->patcher = patcher;
    x->heard = new std::vector<std::string>;
    x->on_message = new std::function<void(const std::string &)>;
    x->connects = false;
    t_jpatcher *p = reinterpret_cast<t_jpatcher *>(patcher);
    x->real = p->p_controller;
    p->p_controller = &x->ob;
    return x;
}

inline void recording_controller_free(recording_controller *x)
{
    reinterpret_cast<t_jpatcher *>(x->patcher)->p_controller = x->real;
    delete x->heard;
    delete x->on_message;
    object_free(&x->ob);
}

}
