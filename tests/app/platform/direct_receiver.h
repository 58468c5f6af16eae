// An object that records the direct calls the platform glue makes on it.
#pragma once

#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/jgraphics.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <cstdio>
#include <string>
#include <vector>

namespace zov_test {

// The object header must be the first member, since the object system handles the record through a
// t_object pointer. The list is a pointer because object_alloc runs no C++ constructors.
struct direct_receiver {
    t_object ob;
    std::vector<std::string> *calls;
};

namespace direct_receiver_detail {

// Writes the four channels with two decimals, so a red of 0.5 is recorded as "0.50".
inline void colorchanged(direct_receiver *x, const t_jrgba *c)
{
    char text[96];
    std::snprintf(text, sizeof text, "colorchanged %.2f %.2f %.2f %.2f", c->red, c->green, c->blue, c->alpha);
    x->calls->push_back(text);
}
inline void panelclosing(direct_receiver *x)
{
    x->calls->push_back("panelclosing");
}
inline void audiocaptureauth(direct_receiver *x, long granted)
{
    x->calls->push_back("audiocaptureauth " + std::to_string(granted));
}
// The entry is the message's name, not the function's, and the view passed along is not recorded.
inline void vis(direct_receiver *x, t_object *)
{
    x->calls->push_back("patcherview_vis");
}
inline void invis(direct_receiver *x, t_object *)
{
    x->calls->push_back("patcherview_invis");
}
inline void rect(direct_receiver *x, t_object *)
{
    x->calls->push_back("boxscreenrectchanged");
}
// Runs when the object is freed and takes the list with it, so a test must read its calls before
// object_free.
inline void release(direct_receiver *x)
{
    delete x->calls;
}

inline t_class *receiver_class()
{
    // The static is initialized once, so the class is built and registered on the first use and
    // shared by later receivers.
    static t_class *c = [] {
        t_class *k = class_new("i50receiver", nullptr, fn_cast<method>(release), sizeof(direct_receiver), nullptr, 0);
        class_addmethod(k, fn_cast<method>(colorchanged), "colorchanged", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(panelclosing), "panelclosing", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(audiocaptureauth), "audiocaptureauth", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(vis), "patcherview_vis", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(invis), "patcherview_invis", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(rect), "boxscreenrectchanged", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

}

// The list is made here because the class has no constructor of its own. The caller owns the
// result and ends it with object_free.
inline direct_receiver *new_direct_receiver()
{
    auto *x = static_cast<direct_receiver *>(object_alloc(direct_receiver_detail::receiver_class()));
    x->calls = new std::vector<std::string>;
    return x;
}

}
