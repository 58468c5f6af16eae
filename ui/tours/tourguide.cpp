/*
 * Runs a guided tour: reads the stops of a tour file, opens a tour window and loads one stop's
 * patcher at a time over its view. Button presses come in as notices, are queued under the guide's
 * serial and end up in tourguide_doselector, which changes stop, closes the window or forwards a
 * command. The window's free notice ends the tour, freeing an application's guide and resetting
 * one in a box. The class has to be registered before a guide is made, since allocation goes
 * through s_class.
 */
#include "ui/tours/tourguide.h"
#include "ui/tours/tourholder.h"
#include "ui/tours/tourmask.h"
#include "ui/tours/tourpatcher.h"

#include "app/ui/theme_colour.h"
#include "ui/editing/patchermessages/patcher_editor.h"
#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/dispatch.h"
#include "zov/class.h"
#include "zov/class_commands.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchline.h"
#include "zov/loader.h"
#include "zov/obex.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/tokenizer.h"

#include "core/path/files/locatefile.h"

#include <cstdio>
#include <cstring>

namespace {

t_class *s_class = nullptr;

// Guides by serial: queued actions find theirs here, or nothing.
std::unordered_map<t_atom_long, t_tourguide *> &live_guides()
{
    static auto *guides = new std::unordered_map<t_atom_long, t_tourguide *>;
    return *guides;
}

// Moves the guide to a fresh key, so actions queued under the old one find nothing. If a guide
// holds 3 and the last number given out was 5, it becomes 6 and a pending action carrying 3 is
// dropped. Numbers start at 1, so the 0 of a new guide erases no entry.
void renew_serial(t_tourguide *x)
{
    static t_atom_long next = 0;
    live_guides().erase(x->serial);
    x->serial = ++next;
    live_guides()[x->serial] = x;
}

t_symbol *dict_sym(t_dictionary *d, const char *key, t_symbol *def)
{
    t_symbol *s = nullptr;
    return dictionary_getsym(d, gensym(key), &s) == ERR_NONE && s ? s : def;
}

long dict_long(t_dictionary *d, const char *key, long def)
{
    t_atom_long v = 0;
    return dictionary_getlong(d, gensym(key), &v) == ERR_NONE ? static_cast<long>(v) : def;
}

// Four numbers make a colour; anything else leaves it.
void dict_color(t_dictionary *d, const char *key, t_jrgba *color)
{
    long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(d, gensym(key), &ac, &av) != ERR_NONE || ac != 4 || !av)
        return;
    *color = {atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3)};
}

// An array of dictionaries: its atoms, expanded from one atom array.
void dict_objects(t_dictionary *d, const char *key, std::vector<t_dictionary *> &out)
{
    long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms_ext2(d, gensym(key), 0, &ac, &av, 1) != ERR_NONE || !av)
        return;
    // Elements that are not dictionaries are passed over without leaving a gap: dictionary,
    // number, dictionary gives two entries, and the second dictionary becomes stop 1.
    for (long i = 0; i < ac; ++i)
        if (atom_gettype(av + i) == ATOM_OBJECT)
            if (auto *o = static_cast<t_object *>(atom_getobj(av + i)); o && object_classname(o) == _sym_dictionary)
                out.push_back(reinterpret_cast<t_dictionary *>(o));
}

// Returns early without a message when the name is empty or the file can't be found or read. The
// guide then keeps the defaults from tourguide_new and an empty stop list, which tourguide_bang
// takes as nothing to show.
void tourguide_read(t_tourguide *x)
{
    if (!x->filename || !x->filename->s_name[0])
        return;
    char name[2048];
    // The lookup gets a copy to work on because a symbol's text is shared by everything that uses
    // the symbol. Names longer than 2047 characters are cut.
    std::snprintf(name, sizeof name, "%s", x->filename->s_name);
    short path = 0;
    uint32_t type = 0;
    if (locatefile_extended(name, &path, &type, nullptr, 0) != 0)
        return;
    t_dictionary *d = nullptr;
    if (dictionary_read(name, path, &d) != ERR_NONE || !d)
        return;
    x->title = dict_sym(d, "title", x->title);
    x->locked = dict_long(d, "locked", x->locked);
    dict_color(d, "overlaycolor", &x->overlaycolor);
    dict_color(d, "bgcolor", &x->bgcolor);
    long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(d, gensym("size"), &ac, &av) == ERR_NONE && ac == 2 && av) {
        x->width = static_cast<long>(atom_getlong(av));
        x->height = static_cast<long>(atom_getlong(av + 1));
    }
    std::vector<t_dictionary *> stops;
    dict_objects(d, "stops", stops);
    for (t_dictionary *s : stops) {
        // Missing keys give a locked stop with lockedit off. The file says opaque while the stop
        // stores transparent, so an absent or zero opaque becomes transparent 1.
        tour_stop stop{dict_sym(s, "id", nullptr), dict_sym(s, "patcher", nullptr), dict_long(s, "locked", 1),
                       dict_long(s, "opaque", 0) == 0, dict_long(s, "lockedit", 0),
                       dict_sym(s, "subpatcher", _sym_nothing)};
        // The index is taken before the push, so it equals the stop's position. A repeated id
        // points to the later stop, and a stop without an id still takes a place and is reached by
        // prev and next.
        if (stop.id)
            (*x->ids)[stop.id] = static_cast<long>(x->stops->size());
        x->stops->push_back(stop);
    }
    object_free(d);
}

void send_if_understood(t_object *x, const char *message, long ac, t_atom *av)
{
    if (x && zgetfn(x, gensym(message)))
        object_method_typed(x, gensym(message), ac, av, nullptr);
}

void tourguide_makepatcher(t_tourguide *x)
{
    char text[1024];
    std::snprintf(text, sizeof text, "@defrect 0. 0. %ld %ld @title %s @presentation 0", x->width, x->height,
                  mayquote(x->title->s_name));
    long ac = 0;
    t_atom *av = nullptr;
    atom_setparse(&ac, &av, text);
    // The patcher takes its "@" attributes once made.
    auto *patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
    if (patcher)
        attr_args_process(patcher, ac, av);
    // Released before the null check so that the failure path frees the parsed atoms too.
    sysmem_freeptr(av);
    if (!patcher)
        return;
    object_attr_setlong(patcher, _sym_locked, x->locked);
    t_atom flags[2];
    atom_setsym(flags, gensym("flags"));
    atom_setsym(flags + 1, gensym("nogrow"));
    send_if_understood(patcher, "window", 2, flags);
    t_atom exec;
    atom_setsym(&exec, gensym("exec"));
    send_if_understood(patcher, "window", 1, &exec);
    // Attaching is what brings the window's free notice to tourguide_notify; without it the guide
    // would keep a stale tourPatcher.
    object_attach_byptr_register(x, patcher, _sym_nobox);
    x->tourPatcher = patcher;
    object_method(patcher, gensym("vis"));
    if (t_object *view = jpatcher_get_firstview(patcher)) {
        x->tourView = view;
        object_attr_setobj(view, _sym_owner, &x->ob);
        object_attr_setlong(view, gensym("drawer_cantresize"), 1);
        object_attach_byptr_register(x, view, _sym_nobox);
    }
}

t_object *application()
{
    return static_cast<t_object *>(gensym("zov")->s_thing);
}

// Starts the tour or takes it back to stop 0, reusing a window that is still open. With no stops
// it makes no window, and zov_showtour relies on that to tell that nothing started.
void tourguide_bang(t_tourguide *x)
{
    if (x->stops->empty())
        return;
    if (!x->tourPatcher)
        tourguide_makepatcher(x);
    tourguide_gotostopindex(x, 0);
    if (t_object *app = application())
        object_attr_setchar(app, gensym("startuptour"), 0);
}

// A queued button action: the guide is looked up again, so a freed one is
// never reached.
void run_action(void *, t_symbol *identifier, short ac, t_atom *av)
{
    if (ac < 1 || !av)
        return;
    const auto found = live_guides().find(atom_getlong(av));
    if (found != live_guides().end())
        tourguide_doselector(found->second, identifier);
}

// After the view's rectangle changed: the holder and the holes follow.
void run_updaterect(void *, t_symbol *, short ac, t_atom *av)
{
    if (ac < 1 || !av)
        return;
    const auto found = live_guides().find(atom_getlong(av));
    if (found == live_guides().end())
        return;
    if (found->second->holder)
        tourholder_updaterect(found->second->holder);
    tourguide_updatemasks(found->second);
}

// Hands over the serial instead of the guide's pointer, and runs fn later, so a button's notice
// has returned before an action such as end frees the window.
void queue(t_tourguide *x, void (*fn)(void *, t_symbol *, short, t_atom *), t_symbol *identifier)
{
    t_atom serial;
    atom_setlong(&serial, x->serial);
    defer_low(nullptr, fn_cast<method>(fn), identifier, 1, &serial);
}

// The window went: a guide of the application goes with it; a guide in a
// box forgets window and stop and drops what it had queued.
void tour_window_freed(t_tourguide *x)
{
    // Cleared first: object_free below runs tourguide_free, which would otherwise detach from and
    // free a window that is already going.
    x->tourPatcher = nullptr;
    x->tourView = nullptr;
    if (x->ownsItself) {
        object_free(x);
        return;
    }
    tourguide_unloadstop(x);
    renew_serial(x);
}

void tourguide_notify(t_tourguide *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    if (msg == gensym("tour_mouseup")) {
        queue(x, run_action, static_cast<t_symbol *>(data));
    } else if (msg == gensym("tourmask_mousedown")) {
        auto *command = static_cast<t_symbol *>(data);
        if (x->tourView && command && command->s_name[0])
            typedmess(x->tourView, command, 0, nullptr);
    } else if (msg == _sym_free) {
        if (sender == x->tourPatcher && x->tourPatcher)
            tour_window_freed(x);
        else if (sender == x->tourView && x->tourView)
            x->tourView = nullptr;
        else if (sender == x->stopView && x->stopView)
            x->stopView = nullptr;
        else if (std::erase(*x->masks, sender)) {
            x->maskRects->resize(x->masks->size());
        }
    } else if (msg == _sym_attr_modified && sender == x->tourView && x->tourView) {
        // A new rect is handled from the queue, while a new locked state is copied to the stop's
        // patcher at once, so unlocking the tour view unlocks the stop as well.
        t_symbol *attr = data ? static_cast<t_symbol *>(object_method(data, _sym_getname)) : nullptr;
        if (attr == _sym_rect)
            queue(x, run_updaterect, _sym_nothing);
        else if (attr == _sym_locked && x->stopPatcher)
            jpatcher_set_locked(x->stopPatcher, patcherview_get_locked(x->tourView));
    } else if (msg == gensym("lineconnected") || msg == gensym("linedisconnected")) {
        auto *cord = static_cast<t_object *>(data);
        t_object *from = cord ? jpatchline_get_box1(cord) : nullptr;
        t_object *to = cord ? jpatchline_get_box2(cord) : nullptr;
        if (!from || !to)
            return;
        for (t_object *listener : *x->listeners)
            object_method(listener, msg, from, to);
    }
}

// Writes 0 to handled for a command that a button or the stop's masks table names, and 1 for the
// rest. Without a masks table, button commands alone give 0. The return value is separate: it is
// the command's enabled state whichever way handled came out.
long tourguide_updatecommand(t_tourguide *x, t_symbol *command, long *handled)
{
    long h = 1;
    if (x->buttonCommands->count(command))
        h = 0;
    else if (x->maskCommands)
        h = x->maskCommands->count(command) ? 0 : 1;
    if (handled)
        *handled = h;
    return object_commandenabled(x, command);
}

// Replaces the loaded stop with a fixed tester patcher in the open window. current stays as it
// was, so next and prev carry on from the stop shown before.
void tourguide_dblclick(t_tourguide *x)
{
    if (!x->tourPatcher)
        return;
    x->tourView = jpatcher_get_firstview(x->tourPatcher);
    tourguide_unloadstop(x);
    tourguide_loadpatcher(x, gensym("tourtester.zovpat"), _sym_nothing, 0, 0);
}

void *tourguide_new(t_symbol *filename)
{
    auto *x = static_cast<t_tourguide *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->filename = filename;
    x->stops = new std::vector<tour_stop>;
    x->ids = new std::unordered_map<t_symbol *, long>;
    x->maskCommands = nullptr;
    x->buttonCommands = new std::set<t_symbol *>;
    // No stop is shown yet: next goes from -1 to 0 and prev does nothing. With previous at 0, the
    // first move to stop 0 gives direction 0, which the holder shows without sliding.
    x->current = -1;
    x->previous = 0;
    x->direction = 0;
    x->width = 800;
    x->height = 600;
    x->title = gensym(String_tr("Welcome").toRawUTF8());
    x->locked = 1;
    x->overlaycolor = {0, 0, 0, 0.4};
    x->bgcolor = {0.33, 0.33, 0.31, 1};
    x->maskRects = new std::vector<t_rect>;
    x->masks = new std::vector<t_object *>;
    x->listeners = new std::vector<t_object *>;
    x->serial = 0;
    renew_serial(x);
    tourguide_read(x);
    return x;
}

void tourguide_free(t_tourguide *x)
{
    // Read by the holder, which then hides at once instead of sliding out.
    x->freeing = true;
    // From here on no queued action can reach the guide while it is being taken apart.
    live_guides().erase(x->serial);
    tourguide_unloadstop(x);
    if (x->tourView)
        object_detach_byptr(x, x->tourView);
    if (t_object *patcher = x->tourPatcher) {
        // Cleared and detached before the free, so the window's free notice can't lead back into
        // tour_window_freed and free the guide twice.
        x->tourPatcher = nullptr;
        object_detach_byptr(x, patcher);
        object_free(patcher);
    }
    delete x->stops;
    delete x->ids;
    delete x->maskCommands;
    delete x->buttonCommands;
    delete x->maskRects;
    delete x->masks;
    delete x->listeners;
}

}

t_tourguide *tourguide_find(t_atom_long serial)
{
    const auto found = live_guides().find(serial);
    return found == live_guides().end() ? nullptr : found->second;
}

t_symbol *tourguide_sym()
{
    return gensym("__tourguide__");
}

// Looks in the patcher's own store first, then at the object bound to the symbol, which also
// serves a null patcher. Validity and class are checked before the cast because the binding could
// hold some other object.
t_tourguide *tourguide_of(t_object *patcher)
{
    t_object *guide = nullptr;
    if (!patcher || object_obex_lookup(patcher, tourguide_sym(), &guide) != ERR_NONE || !guide)
        guide = static_cast<t_object *>(tourguide_sym()->s_thing);
    if (!guide || !object_valid(guide) || object_classname(guide) != gensym("tourguide"))
        return nullptr;
    return reinterpret_cast<t_tourguide *>(guide);
}

void tourguide_gotostopindex(t_tourguide *x, long index)
{
    if (index < 0 || index >= static_cast<long>(x->stops->size()))
        return;
    const tour_stop stop = (*x->stops)[static_cast<size_t>(index)];
    // Negative means forward: stop 2 to 3 gives -1, 3 to 1 gives 2, and the same stop gives 0. It
    // is set before the old stop is unloaded because holders pick their sliding side from it, on
    // the way out as well as in.
    x->direction = x->previous - index;
    x->previous = x->current = index;
    if (x->tourPatcher) {
        jpatcher_set_locked(x->tourPatcher, static_cast<char>(stop.locked));
        object_attr_setlong(x->tourPatcher, _sym_noedit, stop.locked);
    }
    tourguide_unloadstop(x);
    if (stop.patcher)
        tourguide_loadpatcher(x, stop.patcher, stop.subpatcher, stop.transparent, stop.lockedit);
    if (x->stopPatcher)
        jpatcher_set_locked(x->stopPatcher, static_cast<char>(stop.locked));
    if (x->tourView)
        patcherview_set_locked(x->tourView, static_cast<char>(stop.locked));
}

void tourguide_gotostop(t_tourguide *x, t_symbol *id)
{
    const auto found = id ? x->ids->find(id) : x->ids->end();
    if (found == x->ids->end()) {
        object_error(&x->ob, "no tour stop %s", id ? id->s_name : "");
        return;
    }
    tourguide_gotostopindex(x, found->second);
}

// Fixed words are tested first and everything else is taken as a stop id, so a stop named next
// can't be reached by its id here. Prev and next stay put at the ends: with 3 stops and current at
// 2, 3 < 3 fails.
void tourguide_doselector(t_tourguide *x, t_symbol *identifier)
{
    if (!identifier)
        return;
    const std::string name = identifier->s_name;
    if (name == "prev") {
        if (x->current > 0)
            tourguide_gotostopindex(x, x->current - 1);
    } else if (name == "next") {
        if (x->current + 1 < static_cast<long>(x->stops->size()))
            tourguide_gotostopindex(x, x->current + 1);
    } else if (name == "end") {
        if (x->tourView)
            object_attr_setobj(x->tourView, _sym_owner, nullptr);
        // Freeing the patcher runs tour_window_freed through the free notice, which frees a guide
        // that owns itself. Nothing may touch x after this.
        if (t_object *patcher = x->tourPatcher)
            object_free(patcher); // its notice ends the tour
    } else if (name == "unlock" || name == "lock") {
        if (x->tourView)
            patcherview_set_locked(x->tourView, name == "lock");
    } else if (name == "presentation" || name == "patching") {
        if (x->tourView)
            object_attr_setlong(x->tourView, gensym("presentation"), name == "presentation");
    } else if (name == "meta_lessons") {
        if (auto *patcher = static_cast<t_object *>(jpatcher_newdefault()))
            if (t_object *view = jpatcher_get_firstview(patcher))
                typedmess(view, gensym("lessonbrowser"), 0, nullptr);
    } else if (name == "meta_docs") {
        if (t_object *app = application())
            typedmess(app, gensym("showunibrowser"), 0, nullptr);
    } else if (name.rfind("pv_", 0) == 0) {
        // The rest of the name is the command: pv_zoom sends zoom to the tour view, while pv_
        // alone sends nothing.
        if (x->tourView && name.size() > 3)
            typedmess(x->tourView, gensym(name.c_str() + 3), 0, nullptr);
    } else {
        tourguide_gotostop(x, identifier);
    }
}

extern "C" void zov_showtour(t_object *, t_symbol *name)
{
    tourguide_initclass();
    t_atom file;
    atom_setsym(&file, name ? name : _sym_nothing);
    auto *x = static_cast<t_tourguide *>(object_new_typed(_sym_box, gensym("tourguide"), 1, &file));
    if (!x)
        return;
    // Set before the bang opens a window, so that closing the window frees this guide.
    x->ownsItself = true;
    object_method(x, _sym_bang);
    // Nothing to show: nothing will free it later.
    if (!x->tourPatcher)
        object_free(x);
}

extern "C" void tourguide_initclass(void)
{
    // Repeated calls do nothing, which zov_showtour relies on by calling this for each tour.
    if (s_class)
        return;
    t_class *c = class_new("tourguide", fn_cast<method>(tourguide_new), fn_cast<method>(tourguide_free),
                           sizeof(t_tourguide), nullptr, ATOM_DEFAULT_SYMBOL, 0);
    class_addmethod(c, fn_cast<method>(tourguide_bang), "bang", 0);
    class_addmethod(c, fn_cast<method>(tourguide_dblclick), "dblclick", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(tourguide_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(tourguide_updatecommand), "updatecommand", ATOM_PRIVATE, 0);
    class_register(_sym_box, c);
    s_class = c;
    tourpatcher_initclasses();
    tourmask_initclasses();
    tourholder_initclass();
}
