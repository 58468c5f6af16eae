// The interface boxes' tests: a patcher to make boxes in and an observer
// that records what they notify.
#pragma once

#include "platform/uiboxes/uiboxes.h"
#include "tests/graphics/draw/draw_fixture.h"
#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <string>
#include <vector>

namespace zov_test {

// Owns its copy of everything, so it can be examined after the sender has gone on.
struct heard_notice {
    std::string message;
    std::vector<t_atom> atoms; // an atom array's atoms, when one came
    long index = -1;           // "colorstored"'s cell index
};

// The header must stay first, so that the object functions can treat the observer as a t_object.
// The list is a pointer because object_alloc runs no constructors.
struct uibox_observer {
    t_object ob;
    std::vector<heard_notice> *heard;
};

// Records each notice except attribute changes, which would otherwise mix into the lists that the
// tests compare.
inline void uibox_observer_notify(uibox_observer *x, t_symbol *, t_symbol *msg, void *, void *data)
{
    if (msg == _sym_attr_modified)
        return;
    heard_notice n;
    n.message = msg->s_name;
    // This message carries a cell number in the data pointer itself. It has to be told apart
    // before the class check below, which would take a number such as 2 for an object's address.
    if (msg == gensym("colorstored")) {
        n.index = static_cast<long>(reinterpret_cast<t_ptr_int>(data));
    } else if (data && object_classname_compare(data, gensym("atomarray"))) {
        long ac = 0;
        t_atom *av = nullptr;
        atomarray_getatoms(static_cast<t_atomarray *>(data), &ac, &av);
        // Copied, because the array belongs to the sender.
        n.atoms.assign(av, av + ac);
    }
    x->heard->push_back(n);
}

// A view that hands a box the graphics context it paints into.
struct uibox_paint_view {
    t_object ob;
    t_jgraphics *g;
};

inline void *uibox_paint_view_jgraphics(uibox_paint_view *v)
{
    return v->g;
}

class uibox_test : public draw_test {
protected:
    // The box painted into a surface of the size.
    juce::Image paint(t_object *box, int w, int h)
    {
        // Made on the first call and kept for the rest of the run, so later tests share one class.
        static t_class *view_class = [] {
            t_class *c = class_new("uibox_paint_view", nullptr, nullptr, sizeof(uibox_paint_view), nullptr, 0, 0);
            class_addmethod(c, fn_cast<method>(uibox_paint_view_jgraphics), "jgraphics", ATOM_PRIVATE, 0);
            return c;
        }();
        canvas surface(w, h);
        auto *v = static_cast<uibox_paint_view *>(object_alloc(view_class));
        v->g = surface.g;
        object_method(box, gensym("paint"), v);
        // The view lives only for this one paint call.
        object_free(v);
        // A juce::Image shares its pixels when copied plainly; createCopy gives the caller pixels
        // that do not depend on the surface, which ends here.
        return surface.surface->image.createCopy();
    }
    // Runs before every test: the classes are set up first, because the patcher is then made by
    // class name.
    void SetUp() override
    {
        zov_patcher_init();
        uiboxes_initclasses();
        static t_class *observer_class = [] {
            t_class *c = class_new("uibox_observer", nullptr, nullptr, sizeof(uibox_observer), nullptr, 0, 0);
            class_addmethod(c, fn_cast<method>(uibox_observer_notify), "notify", ATOM_PRIVATE, 0);
            return c;
        }();
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
        watcher = static_cast<uibox_observer *>(object_alloc(observer_class));
        // Allocated by hand to match the pointer in the observer; TearDown deletes it.
        watcher->heard = new std::vector<heard_notice>;
    }
    void TearDown() override
    {
        // Boxes go first, each detached before it is freed, while the watcher, its list and the
        // patcher still exist.
        for (t_object *b : boxes) {
            object_detach_byptr(watcher, b);
            object_free(b);
        }
        delete watcher->heard;
        object_free(watcher);
        object_free(patcher);
    }
    // A box of the class with a patching rectangle and attributes given as
    // name and one number each; observed.
    t_object *make(const char *cls, double w, double h, std::vector<std::pair<const char *, double>> attrs = {})
    {
        t_dictionary *d = dictionary_new();
        t_atom rect[4];
        const double r[] = {0, 0, w, h};
        for (int i = 0; i < 4; ++i)
            atom_setfloat(rect + i, r[i]);
        dictionary_appendatoms(d, _sym_patching_rect, 4, rect);
        // By reference, so that freeing the dictionary does not take the shared patcher with it.
        dictionary_appendobject_flags(d, gensym("#P"), patcher, CONTAINER_FLAG_REF);
        for (const auto &[name, value] : attrs)
            dictionary_appendfloat(d, gensym(name), value);
        t_atom a;
        atom_setobj(&a, d);
        auto *b = static_cast<t_object *>(object_new_typed(_sym_box, gensym(cls), 1, &a));
        object_free(d);
        // A refused box is returned as null and not recorded. A made one is freed by TearDown, so
        // a test must not free it itself.
        if (b) {
            object_attach_byptr_register(watcher, b, _sym_box);
            boxes.push_back(b);
        }
        return b;
    }
    static void mouse(t_object *b, const char *what, double x, double y, long modifiers = 0)
    {
        t_pt p{x, y};
        // No view is passed, and the point goes by value, as the boxes' mouse methods take it.
        object_method(b, gensym(what), nullptr, p, modifiers);
    }
    // The names alone, in order of arrival and from all boxes of the test together.
    std::vector<std::string> messages() const
    {
        std::vector<std::string> out;
        for (const auto &n : *watcher->heard)
            out.push_back(n.message);
        return out;
    }
    t_object *patcher = nullptr;
    uibox_observer *watcher = nullptr;
    std::vector<t_object *> boxes;
};

}
