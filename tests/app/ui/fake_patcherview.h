// A patcher view for the interface tests: linked to a patcher, it answers
// the messages a real view answers with its PatcherComponent.
#pragma once

#include "ui/patcherview/component/patcher_component.h"

#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/symbol.h"

namespace zov_test {

// Stands in for a patcher's view: messages sent to the object by name reach small handlers that
// answer from the real PatcherComponent it holds. link_fake_view builds the object and links it to
// a patcher, and free_fake_view undoes both, so the calls come in pairs and the patcher must
// outlive the view.
struct fake_patcherview {
    t_object ob;
    void *obex;
    t_object *patcher;
    PatcherComponent *component; // owned
    int contained;               // "setcontainedcomponentnotransform" calls
};

namespace fake_view_detail {

inline void *patchercomponent(fake_patcherview *v)
{
    return v->component;
}

inline void getcomponent(fake_patcherview *v, void **out)
{
    if (out)
        *out = v->component;
}

inline void boxcomponent(fake_patcherview *v, t_object *box, void **out)
{
    if (out)
        *out = v->component->getBoxComponent(box);
}

// The box's component holds the given one as its child, unzoomed.
inline void setcontained(fake_patcherview *v, t_object *box, juce::Component *c)
{
    // Counted before the checks, so a call with a null component, or for a box that has none,
    // still adds one.
    ++v->contained;
    if (BoxComponent *b = v->component->getBoxComponent(box); b && c)
        b->setContainedComponent(c, false);
}

inline t_class *view_class()
{
    // Built on the first call and then kept, so the class is registered once however many views
    // are linked.
    static t_class *c = [] {
        t_class *k = class_new("i50fakeview", nullptr, nullptr, sizeof(fake_patcherview), nullptr, 0);
        class_obexoffset_set(k, offsetof(fake_patcherview, obex));
        class_addmethod(k, fn_cast<method>(patchercomponent), "patchercomponent", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(getcomponent), "getcomponent", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(boxcomponent), "boxcomponent", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(setcontained), "setcontainedcomponentnotransform", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

}

inline fake_patcherview *link_fake_view(t_object *patcher)
{
    auto *v = static_cast<fake_patcherview *>(object_alloc(fake_view_detail::view_class()));
    v->patcher = patcher;
    v->component = new PatcherComponent;
    v->contained = 0;
    jpatcher_linkview(patcher, &v->ob);
    return v;
}

inline void free_fake_view(fake_patcherview *v)
{
    // Unlinking comes first, while the component the handlers read still exists. The component
    // goes before object_free because its pointer lies in the view's own memory.
    jpatcher_unlinkview(v->patcher, &v->ob);
    delete v->component;
    object_free(v);
}

}
