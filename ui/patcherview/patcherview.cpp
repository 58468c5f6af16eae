// The patcher view's class: creation and freeing, and the view's own
// operations (showing, locking, presentation, its rectangles) that its
// messages and attributes share.
#include "ui/patcherview/patcherview_internal.h"
#include "ui/patcherview/transforms/box_transform_menu.h"
#include "ui/patcherview/viewcommands/view_commands.h"
#include "ui/patcherview/valuepopup/valuepopup.h"

#include "app/prefs/preferences.h"
#include "app/prefs/simple_prefs.h"
#include "core/object/interfaces/debug_interface.h"
#include "core/object/interfaces/jpatcher_interface.h"
#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "patcher/record/jpatcher_internal.h"
#include "patcher/record/jpatcher_views.h"
#include "ui/sidebars/drawercontroller.h"
#include "zov/jboxgroup.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchline.h"
#include "zov/kernel.h"
#include "zov/linklist.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/sysmem.h"
#include "zov/sysmenu.h"

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdio>

namespace patcherview_detail {

namespace {

t_class *s_class = nullptr;
std::atomic<long> s_views{0};

// The views that exist, published to the debug output on every change.
void count_view(long delta)
{
    static t_symbol *const name = gensym("patcherview_instances");
    // fetch_add returns the count before the change, so delta is added again: with 3 views and -1
    // it publishes 2.
    debug_publishlong(name, s_views.fetch_add(delta, std::memory_order_relaxed) + delta);
}

void command_update_run(view *x, t_object *)
{
    patcherview_docommandupdate(x);
}

// A preference that reads 2 ("last used") takes the simple preferences' entry.
char preference_or_last_used(const char *name)
{
    // Without a preferences class the answer is 0.
    if (!preferences_class())
        return 0;
    t_atom_long v = preferences_getlong(name);
    if (v == 2) {
        t_atom_long stored = 0;
        t_dictionary *d = simpleprefs_dictionary();
        v = d && dictionary_getlong(d, gensym(name), &stored) == ERR_NONE ? stored : 0;
    }
    // Any value but 0 becomes 1, so a preference of 2 gives 1 only when the stored entry exists
    // and is not 0.
    return v ? 1 : 0;
}

void apply_toolbar_mods(view *x)
{
    t_dictionary *d = preferences_class() ? simpleprefs_dictionary() : nullptr;
    if (!d)
        return;
    // Each class name space has its own entry: one called "abc" reads "default_toolbarmods_abc",
    // while the box name space or none reads the plain key.
    char key[256] = "default_toolbarmods";
    t_symbol *ns = object_attr_getsym(x->patcher, S("classnamespace"));
    if (ns && *ns->s_name && ns != _sym_box)
        std::snprintf(key, sizeof key, "%s_%s", "default_toolbarmods", ns->s_name);
    t_dictionary *mods = nullptr;
    if (dictionary_getdictionary(d, gensym(key), reinterpret_cast<t_object **>(&mods)) == ERR_NONE && mods)
        interface_jpatcher_toolbarmods_fromdictionary(x->patcher, mods);
}

// Position and size are rounded separately, with halves going away from zero: 10.5 becomes 11 and
// -10.5 becomes -11.
juce::Rectangle<int> rounded(const t_rect &r)
{
    return {static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(r.y)),
            static_cast<int>(std::lround(r.width)), static_cast<int>(std::lround(r.height))};
}

void initial_bounds(view *x)
{
    t_rect r{};
    jpatcher_get_defrect(x->patcher, &r);
    if (object_attr_getlong(x->patcher, S("ishelpfile"))) {
        // A help file opens at most 100 from the origin on either axis: a position of (300, 50)
        // becomes (100, 50).
        r.x = std::min(r.x, 100.0);
        r.y = std::min(r.y, 100.0);
    }
    component(x)->setBounds(rounded(r));
}

// The holder: an object of the class made with the view and the creation
// atoms after the class name; a tab joins the window given as third atom.
void make_holder(view *x, t_symbol *holderclass, long windowargs, long argc, t_atom *argv)
{
    // windowargs above 1 means at least three creation atoms, so argv + 2 exists. The window
    // belongs to someone else, and clearing viewownswindow keeps patcherview_free from freeing it.
    if (holderclass == S("jwind") && windowargs > 1) {
        x->holder = static_cast<t_object *>(atom_getobj(argv + 2));
        x->viewownswindow = 0;
        return;
    }
    if (!holderclass || holderclass == _sym_nothing)
        return;
    // The view takes the first place and the atoms after the class name follow: patcher, class, a,
    // b becomes view, a, b. With one or two atoms the view is the only argument.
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
    if (jpatcher_get_parentpatcher(x->patcher))
        object_method(holder, S("retain"));
    object_obex_storeflags(holder, S("#P"), x->patcher, CONTAINER_FLAG_REF);
}

}

t_class *view_class()
{
    return s_class;
}

// Also false for null and before the class is registered. The functions that take a plain object
// rely on this test before they cast it to a view.
bool is_view(t_object *o)
{
    return o && s_class && object_class(o) == s_class;
}

t_symbol *holder_class(view *x)
{
    return x && x->holder ? object_classname(x->holder) : nullptr;
}

// Follows the holder's "assoc" attribute to the view it names. The view itself is the answer when
// it has no holder, or when the holder lacks the attribute or names something that is not a view.
view *root_view(view *x)
{
    if (!x || !x->holder)
        return x;
    auto *assoc = object_attr_get(x->holder, S("assoc")) ? object_attr_getobj(x->holder, S("assoc")) : nullptr;
    return is_view(assoc) ? reinterpret_cast<view *>(assoc) : x;
}

t_object *console_object()
{
    return static_cast<t_object *>(gensym("__zovwindow__")->s_thing);
}

// Without a holder the view object itself stands in for the window.
t_object *view_window(view *x)
{
    return x->holder ? static_cast<t_object *>(object_method(x->holder, S("getwind"))) : &x->ob;
}

// A tab is created without a frame of its own, so the root view's frame is used for it.
PatcherFrameComponent *any_frame(view *x)
{
    if (PatcherFrameComponent *f = frame(x))
        return f;
    return frame(root_view(x));
}

// An owner that answers "getcomponent" comes first, then the view's own frame, then the bare
// patcher component. An owner that leaves the pointer null falls through to the others.
juce::Component *shown_component(view *x)
{
    if (x->owner && zgetfn(x->owner, S("getcomponent"))) {
        juce::Component *c = nullptr;
        object_method(x->owner, S("getcomponent"), &c);
        if (c)
            return c;
    }
    if (PatcherFrameComponent *f = frame(x))
        return f;
    return component(x);
}

bool editor_target()
{
    return (zov_target_flags_get() & ZOV_TARGET_ANY_EDITOR) != 0;
}

t_zov_err give_float(long *ac, t_atom **av, double v)
{
    if (jbox_answer_atoms(ac, av, 1) != ERR_NONE)
        return ERR_NO_MEMORY;
    atom_setfloat(*av, v);
    return ERR_NONE;
}

t_zov_err give_objects(long *ac, t_atom **av, const std::vector<t_object *> &objects)
{
    // No objects is a valid answer: the count is 0, nothing is allocated and av is left as it was.
    if (objects.empty()) {
        *ac = 0;
        return ERR_NONE;
    }
    if (jbox_answer_atoms(ac, av, static_cast<long>(objects.size())) != ERR_NONE)
        return ERR_NO_MEMORY;
    for (size_t i = 0; i < objects.size(); ++i)
        atom_setobj(*av + i, objects[i]);
    return ERR_NONE;
}

/* The view's own operations. */

void patcherview_tellboxes(view *x, const char *message)
{
    if (PatcherComponent *c = component(x))
        c->tellBoxes(S(message));
}

// Announces what the patcher already holds. Boxes go before cords, so that the boxes a cord joins
// have been announced by the time the cord is.
void patcherview_init(view *x)
{
    PatcherComponent *c = component(x);
    if (!c || !x->patcher)
        return;
    for (t_object *b = jpatcher_get_firstobject(x->patcher); b; b = jbox_get_nextobject(b))
        c->boxnotify_newobject(b);
    for (t_object *l = jpatcher_get_firstline(x->patcher); l; l = jpatchline_get_nextline(l))
        c->linenotify_newobject(l);
}

// Only sets the qelem, so the update runs later through command_update_run, and several requests
// made before then end in one run. Once the qelem is freed, requests do nothing.
void patcherview_commandupdate(view *x)
{
    if (x->commandupdateqelem)
        object_method(x->commandupdateqelem, S("set"));
}

}

using namespace patcherview_detail;

extern "C" {

void *patcherview_new(t_symbol *, long argc, t_atom *argv)
{
    // Refused before anything is allocated, so there is nothing to undo.
    if (argc < 1 || !argv || atom_gettype(argv) != ATOM_OBJECT || !atom_getobj(argv))
        return nullptr;
    patcherview_initclass();
    auto *patcher = static_cast<t_object *>(atom_getobj(argv));
    t_object *owner = nullptr;
    t_symbol *holderclass = S("jwind");
    long windowargs = 1;
    // The second atom decides the form. An object is the owner, and the holder class stays
    // "jwind"; a symbol is the holder class. Patcher and "jwind" give windowargs 1, a window of
    // its own; adding a window object gives 2, a tab in that window.
    if (argc > 1 && atom_gettype(argv + 1) == ATOM_OBJECT) {
        owner = static_cast<t_object *>(atom_getobj(argv + 1));
    } else if (argc > 1 && atom_gettype(argv + 1) == ATOM_SYMBOL) {
        holderclass = atom_getsym(argv + 1);
        windowargs = argc - 1;
    }

    auto *x = static_cast<view *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    // Registered first, because the view attaches to itself below and only registered objects can
    // be listened to.
    object_register(_sym_nobox, symbol_unique(), x);
    object_attach_byptr_register(x, patcher, _sym_nobox);
    // The view hears its own attribute changes.
    object_attach_byptr(x, x);
    x->patcher = patcher;
    object_obex_storeflags(x, S("#P"), patcher, CONTAINER_FLAG_REF);
    x->owner = owner;

    x->locked = jpatcher_get_locked(patcher) ? 1 : 0;
    x->unlockedinteraction = 0;
    x->title = nullptr;
    x->presentation = jpatcher_get_presentation(patcher) ? 1 : 0;
    x->holder = nullptr;
    x->enablehscroll = static_cast<char>(object_attr_getlong(patcher, S("enablehscroll")));
    x->enablevscroll = static_cast<char>(object_attr_getlong(patcher, S("enablevscroll")));
    x->skipnextactivation = 0;
    x->listwindow = 1;
    x->suppressclosebang = 0;
    x->grid = static_cast<char>(object_attr_getlong(patcher, S("gridonopen")) ? 1 : 0);
    x->gridsnap = static_cast<char>(object_attr_getlong(patcher, S("gridsnaponopen")) ? 1 : 0);
    x->snaptoobjects = static_cast<char>(object_attr_getlong(patcher, S("objectsnaponopen")) ? 1 : 0);
    x->toolbarvisible = static_cast<char>(object_attr_getlong(patcher, S("toolbarvisible")) ? 1 : 0);
    x->toolbarid = object_attr_getsym(patcher, S("toolbarid"));

    x->patchercomponent = new PatcherComponent(patcher, &x->ob);
    // Shown only when made visible.
    x->patchercomponent->setVisible(false);
    // Brought to 0 or 1 before the component is told to update its scroll bars.
    x->enablehscroll = x->enablehscroll ? 1 : 0;
    x->enablevscroll = x->enablevscroll ? 1 : 0;
    x->patchercomponent->patcherviewnotify_enablescrollbars();

    x->patcherframe = nullptr;
    x->active = 0;
    x->findmaster = nullptr;
    x->findqelem = qelem_new(x, fn_cast<method>(patcherview_findqfn));
    x->findshownunlocked = x->findshownlocked = 0;
    x->overridelockedcommandenable = 0;
    x->findmatchcount = x->findsubpatchercount = 0;
    x->findmatches = x->findsubpatchermatches = nullptr;
    x->findindex = -1;
    x->freeing = x->showcpuusage = 0;
    x->consolenews = x->consoleerror = x->consolewarning = 0;
    x->fitinwindow = x->formatpalettevisible = 0;
    x->drawerwidth = 0;
    for (double &v : x->minimumviewspan)
        v = 0;
    x->aspectwidth = x->aspectheight = 0;
    x->aspectcmd = S("aspect_none");
    x->commandupdateqelem = static_cast<t_object *>(sysqelem_new(x, fn_cast<method>(command_update_run), nullptr, nullptr));

    // The patcher's associated object can lock a view that would open unlocked, but cannot unlock
    // one. It is asked only if it has the method.
    if (!x->locked)
        if (auto *assoc = static_cast<t_object *>(object_method(patcher, S("getassoc"))))
            if (method m = zgetfn(assoc, S("adjustlocked")))
                x->locked = fn_cast<void *(*)(t_object *, void *, long)>(m)(assoc, nullptr, 0) ? 1 : 0;

    x->autolockunselected = preference_or_last_used("autolockunselected");
    x->operateselected = 1;
    x->patchingmargin = preference_or_last_used("patchingmargin");
    apply_toolbar_mods(x);
    // The frame below takes its size from these bounds, so they must be set first.
    initial_bounds(x);

    // Only a view with a window of its own gets a frame and a drawer controller; a tab or a holder
    // of another class goes without.
    if ((holderclass == S("jwind") && windowargs < 2) || holderclass == S("dovawind")) {
        x->drawercontroller = drawercontroller_new(&x->ob);
        x->patcherframe = new PatcherFrameComponent(&x->ob);
        const juce::Rectangle<int> c = x->patchercomponent->getBounds();
        juce::Rectangle<int> f = x->patcherframe->getBoundsForPatcherComponentBounds(c);
        // A patcher placed at the origin puts its frame there too, instead of at the position
        // worked out around the component.
        if (c.getPosition().isOrigin())
            f.setPosition(0, 0);
        x->patcherframe->setBounds(f);
    }
    // The holder receives the view as an argument, so it is made once the component and any frame
    // exist for it to find.
    make_holder(x, holderclass, windowargs, argc, argv);

    jpatcher_linkview(patcher, &x->ob);
    patcherview_init(x);
    patcherview_followmapping(x);
    x->patchercomponent->doUpdateBounds(true, true);
    x->patchercomponent->updateVisibilityOfContent(false, false);
    if (x->patcherframe)
        x->patcherframe->updateTabs();
    jboxgroup_attach_patcherview(&x->ob);
    // Counted only when complete: the early returns above never reach this, so each count is
    // matched by the one taken off in patcherview_free.
    count_view(1);
    return x;
}

// Takes the view apart from the outside in: it is hidden, its deferred work is stopped, its
// components are deleted, its ties to the patcher are cut, and an owned window goes near the end.
// Pointers are cleared along the way, since freeing one part can call back into the view.
void patcherview_free(t_patcherview *x)
{
    // Set before anything else, so that code run by the steps below can tell that the view is
    // going.
    x->freeing = 1;
    patcherview_invis(x);
    if (x->drawercontroller)
        object_free(x->drawercontroller);
    x->drawercontroller = nullptr;
    if (x->findqelem)
        qelem_free(x->findqelem);
    x->findqelem = nullptr;
    // Freed before the components, so no deferred command update can run on a view that is half
    // gone.
    if (x->commandupdateqelem)
        object_free(x->commandupdateqelem);
    x->commandupdateqelem = nullptr;
    for (t_atom **list : {&x->findmatches, &x->findsubpatchermatches}) {
        if (*list)
            sysmem_freeptr(*list);
        *list = nullptr;
    }
    x->findmatchcount = x->findsubpatchercount = 0;
    patcherview_freemouselisteners(x);
    // Each part is forgotten as it goes: a notice on the way finds none.
    if (PatcherComponent *c = x->patchercomponent) {
        // The boxes are forgotten while the view can still reach its component; the pointer is
        // cleared only after that, and before the delete.
        c->forgetAllBoxes();
        x->patchercomponent = nullptr;
        delete c;
    }
    if (PatcherFrameComponent *f = x->patcherframe) {
        x->patcherframe = nullptr;
        delete f;
    }
    if (t_object *p = x->patcher) {
        // Detaching and unlinking both need the patcher, so they come before the pointer is
        // cleared.
        object_detach_byptr(x, p);
        jpatcher_unlinkview(p, &x->ob);
    }
    object_obex_chuck(x, S("#P"));
    x->patcher = nullptr;
    object_detach_byptr(x, x);
    if (t_object *console = console_object())
        object_detach_byptr(x, console);
    // The pointer is cleared before the window is freed, so a call back from the window finds no
    // holder. A borrowed window is merely forgotten below.
    if (t_object *holder = x->holder; holder && x->viewownswindow) {
        x->holder = nullptr;
        object_free(holder);
    }
    x->holder = nullptr;
    count_view(-1);
    if (x->tempwindows)
        object_free(x->tempwindows);
    x->tempwindows = nullptr;
}

// The pointer is stored as given, without taking ownership, and null clears it.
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
    // Null is accepted and means no edit box, but a box that has no component in this view is
    // refused.
    if (!c || (box && !c->getBoxComponent(box)))
        return ERR_FAILED;
    c->setEditBox(box);
    // Touching the attribute tells its listeners of the change, which was made without going
    // through the attribute's setter.
    return object_attr_touch(pv, S("editbox"));
}

// Safe to call repeatedly: patcherview_new calls it for every view, and the work is done only the
// first time.
void patcherview_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("patcherview", fn_cast<method>(patcherview_new), fn_cast<method>(patcherview_free),
                           sizeof(view), nullptr, ATOM_VARARGS, 0);
    // Tells the class where a view keeps its obex, the store that the "#P" entry goes into.
    class_obexoffset_set(c, offsetof(view, obex));
    patcherview_addattributes(c);
    patcherview_addnotifications(c);
    patcherview_addwindowprotocol(c);
    patcherview_addmappingmessages(c);
    patcherview_addservices(c);
    patcherview_addselectionservices();
    patcherview_addboxlayers(c);
    patcherview_addimages(c);
    patcherview_addoverlays(c);
    patcherview_addmouselisteners(c);
    patcherview_addeditingservices(c);
    patcherview_addfiles(c);
    patcherview_addcommands(c);
    patcherview_adddocumentcommands(c);
    patcherview_addkeycommands(c);
    patcherview_addfindmessages(c);
    patcherview_addmappingcommands(c);
    patcherview_addtoolbarmessages(c);
    patcherview_addkeymenus(c);
    patcherview_addcontextmenus(c);
    patcherview_addprogressmessages(c);
    valuepopup_initclass();
    zov_view::add_transform_messages(c);
    class_register(_sym_nobox, c);
    // Set last, so view_class and is_view do not report the class until it is fully built and
    // registered.
    s_class = c;
}

}
