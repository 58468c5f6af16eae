/*
 * Implements a zov class whose objects stand in for a patcher's view and turn the messages they
 * receive into text entries. link_view creates the object, fills its fields and passes it to
 * jpatcher_linkview; after that, messages arrive at the handlers bound in view_class, which either
 * add to the view's log or answer from its fields. Tests steer those answers through the fields or
 * the attributes laid over them, and read the log back with log_with. The patcher field doubles as
 * the mark of being linked: unlink_view, free_view and view_free all go by it, so a view is
 * unlinked only once.
 */
#include "support/recording_view.h"

#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "support/kernel_fixture.h"
#include "support/message_receiver.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <atomic>
#include <cstddef>

namespace zov_test {

namespace {

using view = recording_patcherview;

void note(view *v, const std::string &entry)
{
    v->log->push_back(entry);
}

// "patchernotify", "boxnotify", "linenotify": the word and the object's class.
void view_notification(view *v, t_symbol *s, long argc, t_atom *argv)
{
    // The atom's type is tested before its symbol is read. Without arguments, or with a first one
    // that is not a symbol, the entry is the bare word; later arguments are not logged.
    std::string entry = s->s_name;
    if (argc > 0 && atom_gettype(argv) == ATOM_SYMBOL)
        entry += std::string(" ") + atom_getsym(argv)->s_name;
    note(v, entry);
}

// A selector without arguments is logged without a trailing space, so its entry equals the
// selector exactly.
void view_anything(view *v, t_symbol *s, long argc, t_atom *argv)
{
    note(v, std::string(s->s_name) + (argc ? " " + atoms_text_of(argc, argv) : ""));
}

// "tinge count scroll animate keep", "with colours" when colours are given.
void *view_tinge(view *v, long ac, t_atom *, t_atom *colours, long scroll, long animate, long keep)
{
    // Only the number of atoms is logged, not their values: one atom, scroll 0, animate 1, keep 0
    // and colours give "tinge 1 0 1 0 with colours".
    note(v, "tinge " + std::to_string(ac) + " " + std::to_string(scroll) + " " + std::to_string(animate) + " " +
                std::to_string(keep) + (colours ? " with colours" : ""));
    // The view serves as its own tinge object; view_fadetinge compares against this pointer.
    return v;
}

// Logs "own" when handed back the pointer that view_tinge returned, so a time of 200 gives
// "fadetinge own 200".
void view_fadetinge(view *v, t_object *tinge, long time)
{
    note(v, std::string("fadetinge") + (tinge == &v->ob ? " own " : " other ") + std::to_string(time));
}

void view_simple(view *v, const char *what)
{
    note(v, what);
}

void *view_getframe(view *v)
{
    return v->frame;
}

// Not logged. A null out is accepted and nothing is written.
void view_rootpatcherview(view *v, t_object **out)
{
    if (out)
        *out = v->rootview ? v->rootview : &v->ob;
}

// The object argument is ignored; a value of 1 gives, for example, "fullscreen 1".
void view_long_to_first(view *v, t_object *, long value, const char *what)
{
    note(v, std::string(what) + " " + std::to_string(value));
}

void *view_notify(view *v, t_symbol *, t_symbol *msg, void *, void *)
{
    note(v, std::string("notify ") + msg->s_name);
    return nullptr;
}

void view_setprogress(view *v, double fraction)
{
    // std::to_string writes six decimals, so 0.5 is logged as "setprogress 0.500000".
    note(v, "setprogress " + std::to_string(fraction));
}

// Answers from the same array as the "visiblecanvasrect" attribute, so setting the attribute
// changes this answer too. The request itself is not logged.
void view_getvisiblecanvasrect(view *v, t_rect *r)
{
    *r = {v->canvas[0], v->canvas[1], v->canvas[2], v->canvas[3]};
}

void view_scrollviewtoshow(view *v, t_rect *r, long)
{
    // The casts cut towards zero, so x 12.9 is logged as 12. The width and height are left out.
    note(v, "scrollviewtoshow " + std::to_string(static_cast<long>(r->x)) + " " +
                std::to_string(static_cast<long>(r->y)));
}

void view_begineditbox(view *v, t_symbol *, long, t_atom *)
{
    note(v, "begineditbox");
}

t_zov_err objects_get(const std::vector<t_object *> &list, long *ac, t_atom **av)
{
    char alloc = 0;
    long n = static_cast<long>(list.size());
    // An empty list still asks for one atom, so the request is never for zero; the count is then
    // set to the true n, and the caller sees 0.
    if (atom_alloc_array(n > 0 ? n : 1, ac, av, &alloc) != ERR_NONE)
        return ERR_FAILED;
    *ac = n;
    for (long i = 0; i < n; ++i)
        atom_setobj(*av + i, list[static_cast<size_t>(i)]);
    return ERR_NONE;
}

// Replaces the whole list; an ac of 0 leaves it empty.
void objects_set(std::vector<t_object *> &list, long ac, t_atom *av)
{
    list.clear();
    for (long i = 0; i < ac; ++i)
        list.push_back(static_cast<t_object *>(atom_getobj(av + i)));
}

t_zov_err selection_get(view *v, t_object *, long *ac, t_atom **av)
{
    return objects_get(*v->selection, ac, av);
}

t_zov_err selection_set(view *v, t_object *, long ac, t_atom *av)
{
    objects_set(*v->selection, ac, av);
    return ERR_NONE;
}

t_zov_err lines_get(view *v, t_object *, long *ac, t_atom **av)
{
    return objects_get(*v->lines, ac, av);
}

t_zov_err lines_set(view *v, t_object *, long ac, t_atom *av)
{
    objects_set(*v->lines, ac, av);
    return ERR_NONE;
}

// A view freed by its owner (a contained view) leaves its patcher first.
void view_free(view *v)
{
    // Still set only when the view did not go through unlink_view. Skipping this would leave the
    // patcher with a pointer to a freed view.
    if (v->patcher) {
        jpatcher_unlinkview(v->patcher, &v->ob);
        v->patcher = nullptr;
    }
    // Deleted after the unlinking, because a message arriving during it would still be written to
    // the log.
    delete v->log;
    delete v->selection;
    delete v->lines;
}

// These messages carry nothing that names them, so the name is a template argument and each one
// gets a function of its own to register.
template <const char *Name>
void simple(view *v)
{
    view_simple(v, Name);
}

// Named arrays, since a string literal cannot be a template argument.
constexpr char k_moveifoffdisplay[] = "moveifoffdisplay";
constexpr char k_wclose[] = "wclose";
constexpr char k_commandupdate[] = "commandupdate";
constexpr char k_rawwindsave[] = "rawwindsave";
constexpr char k_rawwindsaveas[] = "rawwindsaveas";

void view_fullscreen(view *v, t_object *p, long value)
{
    view_long_to_first(v, p, value, "fullscreen");
}

void view_topmost(view *v, t_object *p, long value)
{
    view_long_to_first(v, p, value, "topmost");
}

t_class *view_class()
{
    // The static's initialiser runs once, so the class is built at the first call and shared by
    // later views. The kernel must be running by then, which link_view sees to.
    static t_class *c = [] {
        t_class *k = class_new("recordingpatcherview", nullptr, fn_cast<method>(view_free), sizeof(view), nullptr, 0);
        class_obexoffset_set(k, offsetof(view, obex));
        // One handler serves all three, as the selector it receives tells them apart.
        for (const char *name : {"patchernotify", "boxnotify", "linenotify"})
            class_addmethod(k, fn_cast<method>(view_notification), name, ATOM_VARARGS, 0);
        class_addmethod(k, fn_cast<method>(view_anything), "anything", ATOM_VARARGS, 0);
        class_addmethod(k, fn_cast<method>(view_tinge), "tinge", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(view_fadetinge), "fadetinge", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(simple<k_moveifoffdisplay>), "moveifoffdisplay", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(simple<k_wclose>), "wclose", 0);
        class_addmethod(k, fn_cast<method>(simple<k_commandupdate>), "commandupdate", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(simple<k_rawwindsave>), "rawwindsave", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(simple<k_rawwindsaveas>), "rawwindsaveas", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(view_getframe), "getframecomponent_nosearch", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(view_rootpatcherview), "rootpatcherview", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(view_fullscreen), "fullscreen", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(view_topmost), "topmost", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(view_notify), "notify", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(view_setprogress), "setprogress", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(view_getvisiblecanvasrect), "getvisiblecanvasrect", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(view_scrollviewtoshow), "scrollviewtoshow", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(view_begineditbox), "begineditbox", ATOM_VARARGS, 0);
        struct field {
            const char *name;
            long offset;
        };
        // These are read and written directly at their offsets as longs, so each field must remain
        // a t_atom_long.
        for (field f : {field{"visible", offsetof(view, visible)}, field{"locked", offsetof(view, locked)},
                        field{"presentation", offsetof(view, presentation)},
                        field{"viewownswindow", offsetof(view, viewownswindow)},
                        field{"inhibitosboundsconstraints", offsetof(view, inhibitosboundsconstraints)},
                        field{"unlockedinteraction", offsetof(view, unlockedinteraction)},
                        field{"autolockunselected", offsetof(view, autolockunselected)}})
            class_addattr(k, attr_offset_new(f.name, _sym_long, 0, nullptr, nullptr, f.offset));
        class_addattr(k, attr_offset_new("owner", _sym_object, 0, nullptr, nullptr, offsetof(view, owner)));
        // Shares the field that marks the link, so it reads null once the view is unlinked.
        class_addattr(k, attr_offset_new("patcher", _sym_object, 0, nullptr, nullptr, offsetof(view, patcher)));
        class_addattr(k, attr_offset_new("zoomfactor", _sym_float64, 0, nullptr, nullptr, offsetof(view, zoomfactor)));
        // The selections are vectors, not flat memory, so they need accessors that convert to and
        // from atoms.
        class_addattr(k, attribute_new("selectedboxes", _sym_atom, 0, fn_cast<method>(selection_get),
                                       fn_cast<method>(selection_set)));
        class_addattr(k, attribute_new("selectedlines", _sym_atom, 0, fn_cast<method>(lines_get),
                                       fn_cast<method>(lines_set)));
        class_addattr(k, attr_offset_array_new("visiblecanvasrect", _sym_float64, 4, 0, nullptr, nullptr, 0,
                                               offsetof(view, canvas)));
        class_register(_sym_nobox, k);
        return k;
    }();
    return c;
}

}

recording_patcherview *link_view(t_object *patcher)
{
    kernel_init();
    auto *v = static_cast<view *>(object_alloc(view_class()));
    // The vectors must exist before jpatcher_linkview, since a handler called during the linking
    // writes to the log.
    v->log = new std::vector<std::string>;
    v->selection = new std::vector<t_object *>;
    v->lines = new std::vector<t_object *>;
    // The visible canvas starts as 10000 by 10000 from the origin, until a test narrows it.
    v->canvas[0] = v->canvas[1] = 0;
    v->canvas[2] = v->canvas[3] = 10000;
    v->visible = 1;
    v->zoomfactor = 1;
    v->patcher = patcher;
    jpatcher_linkview(patcher, &v->ob);
    return v;
}

void unlink_view(recording_patcherview *v)
{
    // Null and already unlinked views are ignored, so calling this twice does no harm.
    if (v && v->patcher) {
        jpatcher_unlinkview(v->patcher, &v->ob);
        v->patcher = nullptr;
    }
}

void free_view(recording_patcherview *v)
{
    if (!v)
        return;
    // Clears the patcher field, so view_free does not unlink a second time.
    unlink_view(v);
    object_free(v);
}

void select_boxes(recording_patcherview *v, const std::vector<t_object *> &boxes)
{
    // The atoms are needed only during the call, as objects_set copies the pointers into the
    // view's vector. An empty list clears the selection.
    std::vector<t_atom> av(boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i)
        atom_setobj(&av[i], boxes[i]);
    object_attr_setvalueof(v, gensym("selectedboxes"), static_cast<long>(av.size()), av.data());
}

void view_tell(recording_patcherview *v, const char *msg)
{
    object_notify(v, gensym(msg), nullptr);
}

std::vector<std::string> log_with(const recording_patcherview *v, const std::string &prefix)
{
    std::vector<std::string> out;
    // Matches only at the start: "tinge" finds "tinge 1 0 1 0" but not "fadetinge own 200". An
    // empty prefix returns the whole log.
    for (const std::string &e : *v->log)
        if (e.compare(0, prefix.size(), prefix) == 0)
            out.push_back(e);
    return out;
}

void set_visible_views(t_object *patcher, int n)
{
    // The field is a plain integer, so atomic_ref makes the store atomic; release order lets a
    // thread that loads it with acquire see the writes made before.
    std::atomic_ref<int32_t>(reinterpret_cast<t_jpatcher *>(patcher)->p_visviews).store(n, std::memory_order_release);
}

}
