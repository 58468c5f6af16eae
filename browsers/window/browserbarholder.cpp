/*
 * Places a patcher view in the browser bar by wrapping it in a holder component, and answers the
 * messages a view sends to its holder. Construction stores the held view, reads the owner view
 * from the attribute dictionary and only then makes the component, which needs that owner. Either
 * side may go first: holder_free deletes the component, while component_deleted marks it as
 * already gone. Code that needs a live component therefore asks component() and copes with null.
 */
#include "browsers/window/browserbarholder.h"

#include "ui/window/browser_bar_holder_component.h"
#include "ui/window/patcher_frame_component.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"

namespace {

t_class *s_class = nullptr;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// The holder component while its bar has not deleted it.
BrowserBarHolderComponent *component(t_browserbarholder *x)
{
    // The pointer keeps its old address after the component is deleted, so the flag decides, not
    // the pointer.
    return x->deleted ? nullptr : x->holdercomponent;
}

// Makes the component at most once, and not at all without an owner view. A view that has no frame
// still gets a component, with a null bar.
void make_component(t_browserbarholder *x)
{
    if (x->holdercomponent || !x->ownerview)
        return;
    PatcherFrameComponent *frame = nullptr;
    if (zgetfn(x->ownerview, S("getframecomponent")))
        object_method(x->ownerview, S("getframecomponent"), &frame);
    x->barcomponent = frame ? frame->getBrowserBar() : nullptr;
    x->holdercomponent = new BrowserBarHolderComponent(x->heldview, x->barcomponent);
    x->holdercomponent->setNotifiedObject(&x->ob);
    x->holdercomponent->setOwnerView(x->ownerview);
}

t_zov_err ownerview_get(t_browserbarholder *x, t_object *, long *ac, t_atom **av)
{
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc))
        return -1;
    atom_setobj(*av, x->ownerview);
    *ac = 1;
    return 0;
}

// During construction there is no component yet, so only the field is set and make_component
// passes it on. Later calls also update the live component.
t_zov_err ownerview_set(t_browserbarholder *x, t_object *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return -1;
    x->ownerview = static_cast<t_object *>(atom_getobj(av));
    if (BrowserBarHolderComponent *c = component(x))
        c->setOwnerView(x->ownerview);
    return 0;
}

void holder_free(t_browserbarholder *x)
{
    // Read before the field is cleared, since component() goes through that field.
    BrowserBarHolderComponent *c = component(x);
    x->holdercomponent = nullptr;
    if (!c)
        return;
    // Cuts the way back first, so that nothing the deletion triggers reaches an object that is
    // being freed.
    c->setNotifiedObject(nullptr);
    // The held component is taken out rather than deleted, as the holder only displays it.
    if (juce::Component *held = c->getHeldComponent())
        c->removeChildComponent(held);
    delete c;
}

void *holder_notify(t_browserbarholder *)
{
    return nullptr;
}

void holder_vis(t_browserbarholder *x)
{
    // Showing the view asks its holder to show again: once is enough.
    if (x->busy)
        return;
    x->busy = 1;
    if (BrowserBarHolderComponent *c = component(x)) {
        if (x->heldview) {
            object_method(x->heldview, _sym_vis);
            // The view sized its component from its patcher after the
            // holder took it; the view's own rectangle goes to its holder,
            // which leaves the size to the bar.
            if (juce::Component *held = c->getHeldComponent())
                held->setBounds(c->getLocalBounds());
            const juce::Rectangle<int> b = c->getBounds();
            const t_rect r{static_cast<double>(b.getX()), static_cast<double>(b.getY()),
                           static_cast<double>(b.getWidth()), static_cast<double>(b.getHeight())};
            object_attr_set_rect(x->heldview, S("rect"), &r);
        }
        // Runs at each showing; JUCE keeps a listener only once, so repeats add nothing.
        if (juce::Component *bar = c->getHolderParent())
            bar->addComponentListener(c);
        // Shown last, when the held component already has its bounds.
        c->setVisible(true);
    }
    x->busy = 0;
}

void holder_invis(t_browserbarholder *x)
{
    if (x->deleted) {
        object_post(&x->ob, "BBH invis caught deletingfromcomponent");
        return;
    }
    if (x->holdercomponent)
        x->holdercomponent->setVisible(false);
}

// Without a live component the caller's rectangle stays untouched, so it should be initialised
// beforehand.
void holder_getrect(t_browserbarholder *x, t_rect *r)
{
    BrowserBarHolderComponent *c = component(x);
    if (!c || !r)
        return;
    const juce::Rectangle<int> b = c->getBounds();
    *r = {static_cast<double>(b.getX()), static_cast<double>(b.getY()), static_cast<double>(b.getWidth()),
          static_cast<double>(b.getHeight())};
}

// The bar decides the size.
void holder_setrect(t_browserbarholder *, t_rect *) {}

// Answers null unless the component wants the keyboard focus, so a caller must be ready for no
// component.
void holder_getdefaultfocuscomponent(t_browserbarholder *x, juce::Component **out)
{
    BrowserBarHolderComponent *c = component(x);
    if (out)
        *out = c && c->getWantsKeyboardFocus() ? c : nullptr;
}

void holder_getcomponentpeer(t_browserbarholder *x, juce::ComponentPeer **out)
{
    BrowserBarHolderComponent *c = component(x);
    if (out)
        *out = c ? c->getPeer() : nullptr;
}

void *holder_paintsbackground(t_browserbarholder *)
{
    return reinterpret_cast<void *>(1);
}

void holder_helpok(t_browserbarholder *, long *flag)
{
    if (flag)
        *flag = 0;
}

void holder_component_deleted(t_browserbarholder *x)
{
    x->deleted = 1;
}

} // namespace

extern "C" {

void *browserbarholder_new(t_symbol *, long argc, t_atom *argv)
{
    if (argc < 1 || !argv || atom_gettype(argv) != ATOM_OBJECT || !atom_getobj(argv))
        return nullptr;
    browserbarholder_initclass();
    auto *x = static_cast<t_browserbarholder *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    // The fields are set before the dictionary is processed, because ownerview_set reads
    // holdercomponent and deleted through component().
    x->ownerview = nullptr;
    x->heldview = static_cast<t_object *>(atom_getobj(argv));
    x->holdercomponent = nullptr;
    x->barcomponent = nullptr;
    x->busy = x->deleted = 0;
    if (argc > 1 && atom_gettype(argv + 1) == ATOM_OBJECT)
        if (auto *d = static_cast<t_dictionary *>(atom_getobj(argv + 1)); d && object_classname(d) == S("dictionary"))
            attr_dictionary_process(x, d);
    // Has to follow the attributes: without an ownerview the object is still returned, but it has
    // no component.
    make_component(x);
    return x;
}

void browserbarholder_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("browserbarholder", fn_cast<method>(browserbarholder_new), fn_cast<method>(holder_free),
                           sizeof(t_browserbarholder), nullptr, ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(holder_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(holder_vis), "vis", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(holder_invis), "invis", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(holder_getrect), "getrect", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(holder_setrect), "setrect", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(holder_getdefaultfocuscomponent), "getdefaultfocuscomponent", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(holder_getcomponentpeer), "getcomponentpeer", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(holder_paintsbackground), "paintsbackground", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(holder_helpok), "helpok", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(holder_component_deleted), "component_deleted", ATOM_PRIVATE, 0);
    // Both names share one getter and setter, so assoc is a second name for the owner view.
    for (const char *name : {"ownerview", "assoc"})
        class_addattr(c, attribute_new(name, _sym_object, 0, fn_cast<method>(ownerview_get),
                                       fn_cast<method>(ownerview_set)));
    class_register(S("nobox"), c);
    s_class = c;
}

}
