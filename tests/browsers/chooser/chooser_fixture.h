// A chooser box in a test patcher, made from attribute pairs.
#pragma once

#include "browsers/chooser/chooser.h"
#include "support/kernel_fixture.h"
#include "support/patcher_fixture.h"

#include "core/object/messages/dispatch.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/jdataview.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/symbol.h"

#include <string>
#include <utility>
#include <vector>

namespace zov_test {

// The kernel headless, the patcher, the grid and the chooser classes.
inline void start_chooser_tests()
{
    // The kernel has to be up before classes are registered. chooser_files runs this before each
    // test, so the calls must bear being repeated.
    kernel_init(0x06);
    zov_patcher_init();
    jdataview_initclass();
    chooser_initclass();
}

// One outlet's listener: records "outlet: int n" or "outlet: [selector atoms]".
struct chooser_capture {
    t_object ob;
    // Written in front of each recorded text, so one shared list still tells which outlet sent
    // what.
    long outlet;
    // Borrowed from the chooser_outlets that made the capture, which frees the capture before its
    // list goes.
    std::vector<std::string> *heard;
};

inline std::string chooser_atom_word(const t_atom &a)
{
    switch (atom_gettype(&a)) {
    case ATOM_LONG:
        return std::to_string(atom_getlong(&a));
    case ATOM_SYMBOL:
        return atom_getsym(&a)->s_name;
    default:
        // Other atom types, such as floats, become "?" and so stand out in a comparison.
        return "?";
    }
}

// The class "chooser_capture" ("nobox"), registered once.
inline void chooser_capture_initclass()
{
    // The functions of the local struct share this pointer. make reads it when a capture is
    // created, after class_new has set it.
    static t_class *c = nullptr;
    if (c)
        return;
    struct methods {
        static void *make() { return object_alloc(c); }
        static void record(chooser_capture *x, const std::string &what)
        {
            x->heard->push_back(std::to_string(x->outlet) + ": " + what);
        }
        static void in_int(chooser_capture *x, t_atom_long n) { record(x, "int " + std::to_string(n)); }
        static void anything(chooser_capture *x, t_symbol *s, long ac, t_atom *av)
        {
            std::string text = s->s_name;
            for (long i = 0; i < ac; ++i)
                text += " " + chooser_atom_word(av[i]);
            // The brackets tell a message from a plain integer: "set" with a and 1 at outlet 2
            // gives "2: [set a 1]", while the integer 3 gives "2: int 3".
            record(x, "[" + text + "]");
        }
    };
    c = class_new("chooser_capture", fn_cast<method>(methods::make), nullptr, sizeof(chooser_capture), nullptr, 0,
                  0);
    class_addmethod(c, fn_cast<method>(methods::in_int), "int", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(methods::anything), "anything", ATOM_VARARGS, 0);
    class_register(gensym("nobox"), c);
}

// Listeners on all six outlets of a chooser, recording into one list in
// the order the outlets send.
class chooser_outlets {
public:
    explicit chooser_outlets(t_object *box)
    {
        chooser_capture_initclass();
        for (long k = 0; k < 6; ++k) {
            auto *c = static_cast<chooser_capture *>(object_new(gensym("nobox"), gensym("chooser_capture")));
            // The fields are filled before outlet_add, so the first message already finds its
            // number and list.
            c->outlet = k;
            c->heard = &heard;
            outlet_add(outlet_nth(box, k), c);
            captures.push_back(c);
        }
    }
    ~chooser_outlets()
    {
        for (chooser_capture *c : captures)
            object_free(c);
    }
    // A copy would free the same captures a second time, and they would still record into the
    // first object's list.
    chooser_outlets(const chooser_outlets &) = delete;
    chooser_outlets &operator=(const chooser_outlets &) = delete;

    std::vector<std::string> heard;

private:
    std::vector<chooser_capture *> captures;
};

inline t_object *make_chooser(const patcher_fixture &patcher, std::vector<std::pair<std::string, std::string>> attrs)
{
    // The list is taken by value, so the class and the rectangle are added without changing the
    // caller's attributes.
    attrs.push_back({"zovclass", "chooser"});
    attrs.push_back({"patching_rect", "10 10 120 100"});
    t_dictionary *d = box_dictionary(attrs);
    t_object *box = newobject_fromdictionary(patcher.patcher(), d);
    // The dictionary is needed only while the box is made and is freed here; the box itself is for
    // the caller to free.
    object_free(d);
    return box;
}

}
