#include "ui/patcherview/patcherview.h"
#include "ui/patcherview/patcher_component.h"

#include "core/object/interfaces/debug_interface.h"
#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "patcher/record/jpatcher_internal.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/linklist.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>

namespace {

using view = t_patcherview;

t_class *s_class = nullptr;
std::atomic<long> s_views{0};

// The views that exist, published to the debug output on every change.
void count_view(long delta)
{
    static t_symbol *const name = gensym("patcherview_instances");
    debug_publishlong(name, s_views.fetch_add(delta, std::memory_order_relaxed) + delta);
}

// Attributes that cannot be set from outside.
constexpr long k_readonly = 514;

t_symbol *S(const char *s)
{
    return gensym(s);
}

bool is_view(t_object *o)
{
    return o && s_class && object_class(o) == s_class;
}

PatcherComponent *component(view *x)
{
    return x->patchercomponent;
}

void count_visible(view *x, int delta)
{
    if (t_jpatcher *p = jpatcher_cast(x->patcher))
        std::atomic_ref<int32_t>(p->p_visviews).fetch_add(delta, std::memory_order_acq_rel);
}

/* Visibility. */

// Only a change reaches the holder and the boxes: the holder's own hiding
// sets "visible" 0 again, which then does nothing.
void view_vis(view *x)
{
    if (x->visible || x->freeing)
        return;
    x->visible = 1;
    count_visible(x, 1);
    component(x)->setVisible(true);
    if (x->holder)
        object_method(x->holder, _sym_vis);
    component(x)->tellBoxes(_sym_patcherview_vis);
}

void view_invis(view *x)
{
    if (!x->visible)
        return;
    x->visible = 0;
    count_visible(x, -1);
    component(x)->setVisible(false);
    if (x->holder)
        object_method(x->holder, _sym_invis);
    component(x)->tellBoxes(_sym_patcherview_invis);
}

t_zov_err visible_set(view *x, t_object *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_FAILED;
    if (atom_getlong(av))
        view_vis(x);
    else
        view_invis(x);
    return ERR_NONE;
}

/* Rectangle: the owner's hooks first, else where the component lies on the
   screen (inside a holder: the holder's place plus its margin). */

t_zov_err rect_get(view *x, t_object *, long *ac, t_atom **av)
{
    t_rect r{};
    if (method m = x->owner ? zgetfn(x->owner, _sym_getrect) : nullptr) {
        fn_cast<void (*)(t_object *, t_rect *)>(m)(x->owner, &r);
    } else {
        const juce::Rectangle<int> b = component(x)->getScreenBounds();
        r = {static_cast<double>(b.getX()), static_cast<double>(b.getY()), static_cast<double>(b.getWidth()),
             static_cast<double>(b.getHeight())};
    }
    char alloc = 0;
    if (atom_alloc_array(4, ac, av, &alloc) != ERR_NONE)
        return ERR_FAILED;
    atom_setfloat(*av, r.x);
    atom_setfloat(*av + 1, r.y);
    atom_setfloat(*av + 2, r.width);
    atom_setfloat(*av + 3, r.height);
    *ac = 4;
    return ERR_NONE;
}

t_zov_err rect_set(view *x, t_object *, long ac, t_atom *av)
{
    if (ac < 4 || !av)
        return ERR_FAILED;
    t_rect r{atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3)};
    if (method m = x->owner ? zgetfn(x->owner, _sym_setrect) : nullptr) {
        fn_cast<void (*)(t_object *, t_rect *)>(m)(x->owner, &r);
    } else if (method h = x->holder ? zgetfn(x->holder, _sym_setrect) : nullptr) {
        // The holder lays its content, this view's component, out itself.
        fn_cast<void (*)(t_object *, t_rect *)>(h)(x->holder, &r);
    } else {
        component(x)->setBounds(static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(r.y)),
                                static_cast<int>(std::lround(r.width)), static_cast<int>(std::lround(r.height)));
    }
    return ERR_NONE;
}

t_zov_err owner_set(view *x, t_object *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_FAILED;
    x->owner = static_cast<t_object *>(atom_getobj(av));
    return ERR_NONE;
}

t_zov_err nextview_get(view *x, t_object *, long *ac, t_atom **av)
{
    t_object *next = nullptr;
    t_jpatcher *p = jpatcher_cast(x->patcher);
    if (p && p->p_views) {
        const t_atom_long i = linklist_objptr2index(p->p_views, x);
        if (i >= 0)
            next = static_cast<t_object *>(linklist_getindex(p->p_views, i + 1));
    }
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != ERR_NONE)
        return ERR_FAILED;
    atom_setobj(*av, next);
    *ac = 1;
    return ERR_NONE;
}

/* Selection. */

t_zov_err objects_to_atoms(const std::vector<t_object *> &objects, long *ac, t_atom **av)
{
    if (objects.empty()) {
        *ac = 0;
        return ERR_NONE;
    }
    char alloc = 0;
    if (atom_alloc_array(static_cast<long>(objects.size()), ac, av, &alloc) != ERR_NONE)
        return ERR_FAILED;
    for (size_t i = 0; i < objects.size(); ++i)
        atom_setobj(*av + i, objects[i]);
    *ac = static_cast<long>(objects.size());
    return ERR_NONE;
}

std::vector<t_object *> atoms_to_objects(long ac, t_atom *av)
{
    std::vector<t_object *> out;
    for (long i = 0; av && i < ac; ++i)
        if (atom_gettype(av + i) == ATOM_OBJECT)
            out.push_back(static_cast<t_object *>(atom_getobj(av + i)));
    return out;
}

t_zov_err selectedboxes_get(view *x, t_object *attr, long *ac, t_atom **av)
{
    auto *name = static_cast<t_symbol *>(object_method(attr, _sym_getname));
    if (x->owner && name && object_attr_get(x->owner, name))
        return object_attr_getvalueof(x->owner, name, ac, av);
    return objects_to_atoms(component(x)->getSelectedBoxes(), ac, av);
}

t_zov_err selectedboxes_set(view *x, t_object *, long ac, t_atom *av)
{
    component(x)->selectBoxes(atoms_to_objects(ac, av));
    return ERR_NONE;
}

t_zov_err selectedlines_get(view *x, t_object *, long *ac, t_atom **av)
{
    return objects_to_atoms(component(x)->getSelectedCords(), ac, av);
}

t_zov_err selectedlines_set(view *x, t_object *, long ac, t_atom *av)
{
    component(x)->selectCords(atoms_to_objects(ac, av));
    return ERR_NONE;
}

t_zov_err editbox_get(view *x, t_object *, long *ac, t_atom **av)
{
    t_object *box = component(x)->getEditBox();
    return objects_to_atoms(box ? std::vector<t_object *>{box} : std::vector<t_object *>{}, ac, av);
}

// 1 only for a window the view made; the least view makes none.
t_zov_err viewownswindow_get(view *x, t_object *, long *ac, t_atom **av)
{
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != ERR_NONE)
        return ERR_FAILED;
    atom_setlong(*av, x->viewownswindow && x->holder && object_classname(x->holder) == S("jwind") ? 1 : 0);
    *ac = 1;
    return ERR_NONE;
}

/* Notifications from the patcher. */

void view_boxnotify(view *x, t_symbol *, long argc, t_atom *argv)
{
    if (argc < 2 || !x->patcher)
        return;
    t_symbol *what = atom_getsym(argv);
    auto *box = static_cast<t_object *>(atom_getobj(argv + 1));
    PatcherComponent *c = component(x);
    if (!box)
        return;
    if (what == S("newobject")) {
        c->boxnotify_newobject(box);
    } else if (what == _sym_free) {
        // A box that goes leaves the selection and the edit box: who reads them hears it.
        const std::vector<t_object *> &selection = c->getSelectedBoxes();
        const bool selected = std::find(selection.begin(), selection.end(), box) != selection.end();
        const bool edited = c->getEditBox() == box;
        c->boxnotify_free(box);
        if (selected)
            object_attr_touch(x, S("selectedboxes"));
        if (edited)
            object_attr_touch(x, S("editbox"));
    }
    else if (what == _sym_patching_rect || what == _sym_presentation_rect)
        c->boxnotify_rect(box);
    else if (what == S("hidden"))
        c->boxnotify_hidden(box);
    else if (what == S("ignoreclick"))
        c->boxnotify_ignoreclick(box);
    else if (what == S("zorder"))
        c->boxnotify_zorder(box);
    else if (what == S("redraw") || what == S("redrawcontents") || what == S("color"))
        c->boxnotify_redraw(box);
}

void view_linenotify(view *x, t_symbol *, long argc, t_atom *argv)
{
    if (argc < 2 || !x->patcher || atom_getsym(argv) != _sym_free)
        return;
    if (component(x)->linenotify_free(static_cast<t_object *>(atom_getobj(argv + 1))))
        object_attr_touch(x, S("selectedlines"));
}

void view_ignore(view *, t_symbol *, long, t_atom *)
{
}

// The patcher going takes its boxes with it: the view forgets them first.
void forget_patcher(view *x)
{
    if (!x->patcher)
        return;
    component(x)->forgetAllBoxes();
    if (x->visible)
        count_visible(x, -1);
    // The object system finds an object's patcher under "#P".
    object_obex_chuck(x, S("#P"));
    x->patcher = nullptr;
}

void *view_notify(view *x, t_symbol *, t_symbol *msg, void *sender, void *)
{
    if (sender && sender == x->patcher && msg == _sym_free)
        forget_patcher(x);
    return nullptr;
}

/* Components. */

// Each answers through the out pointer and as the result.
void *view_patchercomponent(view *x, void **out)
{
    if (out)
        *out = component(x);
    return component(x);
}

void *view_contentcomponent(view *x, void **out)
{
    void *c = component(x)->getContentComponent();
    if (out)
        *out = c;
    return c;
}

void *view_boxcomponent(view *x, t_object *box, void **out)
{
    void *c = component(x)->getBoxComponent(box);
    if (out)
        *out = c;
    return c;
}

void view_setcontained(view *x, t_object *box, juce::Component *c)
{
    if (BoxComponent *b = component(x)->getBoxComponent(box))
        b->showContainedComponent(c);
}

void view_canvastoscreen(view *x, double cx, double cy, long *sx, long *sy)
{
    juce::Component *content = component(x)->getContentComponent();
    const juce::Point<int> p = content->localPointToGlobal(
        juce::Point<int>(static_cast<int>(std::lround(cx)), static_cast<int>(std::lround(cy))));
    if (sx)
        *sx = p.getX();
    if (sy)
        *sy = p.getY();
}

void *view_jgraphics(view *x)
{
    return x->jgraphics;
}

void *view_getpatcher(view *x)
{
    return x->patcher;
}

/* Creation. */

// The holder: an object of the named class made with the view and the rest
// of the creation atoms. Window holders are not made here.
void make_holder(view *x, t_symbol *holderclass, long argc, t_atom *argv)
{
    if (!holderclass || holderclass == _sym_nothing || holderclass == S("jwind"))
        return;
    std::vector<t_atom> args(static_cast<size_t>(argc > 2 ? argc - 1 : 1));
    atom_setobj(args.data(), x);
    for (long i = 2; i < argc; ++i)
        args[static_cast<size_t>(i - 1)] = argv[i];
    auto *holder = static_cast<t_object *>(
        object_new_typed(_sym_nobox, holderclass, static_cast<long>(args.size()), args.data()));
    if (!holder)
        return;
    x->holder = holder;
    x->viewownswindow = 1;
    object_obex_storeflags(holder, S("#P"), x->patcher, CONTAINER_FLAG_REF);
}

void initial_bounds(view *x)
{
    t_rect r{};
    jpatcher_get_defrect(x->patcher, &r);
    if (object_attr_getlong(x->patcher, S("ishelpfile"))) {
        r.x = std::min(r.x, 100.0);
        r.y = std::min(r.y, 100.0);
    }
    component(x)->setBounds(static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(r.y)),
                            static_cast<int>(std::lround(r.width)), static_cast<int>(std::lround(r.height)));
}

// Every box the patcher has, back to front, as if each were new.
void show_boxes(view *x)
{
    for (t_object *b = jpatcher_get_firstobject(x->patcher); b; b = jbox_get_nextobject(b))
        component(x)->boxnotify_newobject(b);
}

}

extern "C" {

void *patcherview_new(t_symbol *, long argc, t_atom *argv)
{
    if (argc < 1 || !argv || atom_gettype(argv) != ATOM_OBJECT || !atom_getobj(argv))
        return nullptr;
    patcherview_initclass();
    auto *patcher = static_cast<t_object *>(atom_getobj(argv));
    t_object *owner = nullptr;
    t_symbol *holderclass = S("jwind");
    if (argc > 1 && atom_gettype(argv + 1) == ATOM_OBJECT)
        owner = static_cast<t_object *>(atom_getobj(argv + 1));
    else if (argc > 1 && atom_gettype(argv + 1) == ATOM_SYMBOL)
        holderclass = atom_getsym(argv + 1);

    auto *x = static_cast<view *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    object_register(_sym_nobox, symbol_unique(), x);
    x->patcher = patcher;
    object_attach_byptr_register(x, patcher, _sym_nobox);
    // The view hears its own attribute changes.
    object_attach_byptr(x, x);
    object_obex_storeflags(x, S("#P"), patcher, CONTAINER_FLAG_REF);
    x->owner = owner;
    x->locked = jpatcher_get_locked(patcher);
    x->presentation = jpatcher_get_presentation(patcher);
    x->patchercomponent = new PatcherComponent(patcher, &x->ob);
    // Shown only when made visible.
    x->patchercomponent->setVisible(false);
    initial_bounds(x);
    make_holder(x, holderclass, argc, argv);
    jpatcher_linkview(patcher, &x->ob);
    show_boxes(x);
    count_view(1);
    return x;
}

void patcherview_free(t_patcherview *x)
{
    x->freeing = 1;
    count_view(-1);
    view_invis(x);
    if (t_object *p = x->patcher) {
        object_detach_byptr(x, p);
        jpatcher_unlinkview(p, &x->ob);
    }
    forget_patcher(x);
    object_detach_byptr(x, x);
    delete x->patchercomponent;
    x->patchercomponent = nullptr;
    if (x->holder && x->viewownswindow)
        object_free(x->holder);
    x->holder = nullptr;
}

t_zov_err patcherview_set_jgraphics(t_object *pv, t_jgraphics *g)
{
    if (!is_view(pv))
        return ERR_FAILED;
    reinterpret_cast<view *>(pv)->jgraphics = g;
    return ERR_NONE;
}

t_zov_err patcherview_set_editbox(t_object *pv, t_object *box)
{
    if (!is_view(pv))
        return ERR_FAILED;
    PatcherComponent *c = component(reinterpret_cast<view *>(pv));
    if (box && !c->getBoxComponent(box))
        return ERR_FAILED;
    c->setEditBox(box);
    return object_attr_touch(pv, S("editbox"));
}

void patcherview_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("patcherview", fn_cast<method>(patcherview_new), fn_cast<method>(patcherview_free),
                           sizeof(view), nullptr, ATOM_VARARGS, 0);
    class_obexoffset_set(c, offsetof(view, obex));
    class_addmethod(c, fn_cast<method>(view_boxnotify), "boxnotify", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(view_ignore), "patchernotify", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(view_linenotify), "linenotify", ATOM_VARARGS, 0);
    struct {
        const char *name;
        method fn;
    } methods[] = {
        {"notify", fn_cast<method>(view_notify)},
        {"vis", fn_cast<method>(view_vis)},
        {"invis", fn_cast<method>(view_invis)},
        {"patchercomponent", fn_cast<method>(view_patchercomponent)},
        {"getcomponent", fn_cast<method>(view_patchercomponent)},
        {"patchercontentcomponent", fn_cast<method>(view_contentcomponent)},
        {"boxcomponent", fn_cast<method>(view_boxcomponent)},
        {"setcontainedcomponent", fn_cast<method>(view_setcontained)},
        {"setcontainedcomponentnotransform", fn_cast<method>(view_setcontained)},
        {"canvastoscreen", fn_cast<method>(view_canvastoscreen)},
        {"jgraphics", fn_cast<method>(view_jgraphics)},
        {"getpatcher", fn_cast<method>(view_getpatcher)},
    };
    for (const auto &m : methods)
        class_addmethod(c, m.fn, m.name, ATOM_PRIVATE, 0);

    class_addattr(c, attr_offset_new("visible", _sym_char, 0, nullptr, fn_cast<method>(visible_set),
                                     static_cast<long>(offsetof(view, visible))));
    class_addattr(c, attr_offset_new("locked", _sym_char, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(view, locked))));
    class_addattr(c, attr_offset_new("presentation", _sym_char, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(view, presentation))));
    class_addattr(c, attr_offset_new("owner", _sym_object, 0, nullptr, fn_cast<method>(owner_set),
                                     static_cast<long>(offsetof(view, owner))));
    class_addattr(c, attr_offset_new("patcher", _sym_object, k_readonly, nullptr, nullptr,
                                     static_cast<long>(offsetof(view, patcher))));
    class_addattr(c, attribute_new("viewownswindow", _sym_object, k_readonly, fn_cast<method>(viewownswindow_get),
                                   nullptr));
    class_addattr(c, attribute_new("nextview", _sym_object, k_readonly, fn_cast<method>(nextview_get), nullptr));
    class_addattr(c, attr_offset_array_new("rect", _sym_float64, 4, 0, fn_cast<method>(rect_get),
                                           fn_cast<method>(rect_set), 0, 0));
    class_addattr(c, attribute_new("selectedboxes", _sym_object, 0, fn_cast<method>(selectedboxes_get),
                                   fn_cast<method>(selectedboxes_set)));
    class_addattr(c, attribute_new("selectedlines", _sym_object, 0, fn_cast<method>(selectedlines_get),
                                   fn_cast<method>(selectedlines_set)));
    class_addattr(c, attribute_new("editbox", _sym_object, k_readonly, fn_cast<method>(editbox_get), nullptr));
    class_register(_sym_nobox, c);
    s_class = c;
}

}
