// A stand-in patcher view that takes a box's component as a view does
// ("boxcomponent", "setcontainedcomponent"); the test owns the component.
#pragma once

#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace zov_test {

struct component_holder_view {
    t_object ob;
    juce::Component *contained;
};

inline void component_holder_boxcomponent(component_holder_view *x, t_object *, void **out)
{
    *out = x;
}

inline void component_holder_setcontained(component_holder_view *x, t_object *, juce::Component *c)
{
    x->contained = c;
}

inline t_class *component_holder_class()
{
    static t_class *c = [] {
        t_class *k = class_new("test_component_holder_view", nullptr, nullptr, sizeof(component_holder_view),
                               nullptr, 0);
        class_addmethod(k, fn_cast<method>(component_holder_boxcomponent), "boxcomponent", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(component_holder_setcontained), "setcontainedcomponent", ATOM_PRIVATE,
                        0);
        class_register(_sym_nobox, k);
        return k;
    }();
    return c;
}

// The component the box makes for a new view, handed to the caller.
template <typename T> std::unique_ptr<T> component_for_new_view(t_object *box)
{
    auto *view = static_cast<component_holder_view *>(object_alloc(component_holder_class()));
    view->contained = nullptr;
    object_method(box, gensym("newpatcherview"), view);
    std::unique_ptr<T> out(dynamic_cast<T *>(view->contained));
    object_free(view);
    return out;
}

}
