// The "sysmidi" class: the one manager instance and the messages by which
// the setup window, the preference files and the application address it.
#include "audio/midi/sysmidi_state.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/quittask.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>

namespace zov_sysmidi {

namespace {

// Holds the one MIDI port manager and answers the messages sent to it by name.
// sysmidi_createinstance registers the class, builds the manager, publishes it through s_instance
// and the "#SM" symbol, and installs its release at quit. Setup messages find a port by position
// or by name, change its record and mostly announce the change with "updateobjects", while
// creating and deleting ports is left to the drivers. The port lists are read here under
// lists_lock(), and refresh_views mirrors them into the linked lists handed to callers.
t_class *s_class = nullptr;
// Null until sysmidi_createinstance has checked a manager, and again once that manager is being
// freed.
manager *s_instance = nullptr;

t_symbol *S(const char *s)
{
    return gensym(s);
}

bool is_listed(manager *m, t_midiportinfo *port, long input)
{
    // Takes the lock itself, so the caller must not already hold it: a std::shared_mutex cannot be
    // locked again by the same thread.
    std::shared_lock guard(lists_lock());
    const portlist &l = *m->lists[list_of(input)];
    return std::find(l.begin(), l.end(), port) != l.end();
}

void update(manager *m, t_midiportinfo *port, long input)
{
    // Sent by name, so it reaches whatever method the class has for it; the one registered in
    // class_init does nothing. The flag is reduced to 0 or 1 and passed in a pointer-sized
    // argument.
    object_method(&m->ob, S("updateobjects"), port, reinterpret_cast<void *>(input ? 1L : 0L));
}

// The visible port at that position of the list.
t_midiportinfo *by_index(long input, long index)
{
    // Note the order: this function takes the list first, the lookup takes the position first.
    return sysmidi_indextoport(index, input);
}

// Registered for "init", "uninit", "open" and "midisetup_invalidate", so sending those finds a
// method even though it has nothing to do.
void *placeholder(manager *)
{
    return nullptr;
}

void placeholder_port(manager *, t_midiportinfo *, long) {}

t_zov_err notify(manager *m, t_symbol *s, t_symbol *msg, void *, void *)
{
    (void)s;
    // Only "driverchanged" is passed on, as "sysmidi_changed" to the manager's own observers;
    // other notifications are ignored.
    if (msg == S("driverchanged"))
        object_notify(&m->ob, S("sysmidi_changed"), nullptr);
    return ERR_NONE;
}

void autosetup(manager *m)
{
    {
        std::shared_lock guard(lists_lock());
        for (int l : {INPUTS, OUTPUTS}) {
            long position = 0;
            for (t_midiportinfo *p : *m->lists[l]) {
                // Numbers ports by place, restarting for each list, with 16 channels to a port:
                // the first gets abbreviation 1 and offset 0, the third gets 3 and 32.
                p->abbrev = static_cast<int16_t>(position + 1);
                p->offset = static_cast<int16_t>(16 * position);
                ++position;
            }
        }
    }
    // Sent after the inner block has released the lock, so a method answering it is free to take
    // the lock.
    object_method(&m->ob, S("midisetup_invalidate"));
}

void revert(manager *)
{
    post("sysmidi: revert");
}

void systemsetup(manager *m)
{
    // Drivers without a setup dialog are passed over, and several dialogs may be asked for in
    // turn.
    for (t_sysmididriver *d : *m->drivers)
        if (has_method(&d->d_ob, "setupdialog"))
            object_method(&d->d_ob, S("setupdialog"));
}

void pclose(manager *) {}

// A letter another visible port of the list has is refused.
void set_abbrev(manager *m, t_midiportinfo *p, long input, long letter)
{
    if (!p)
        return;
    // Zero skips the check, so any number of ports can go without a letter.
    if (letter != 0 && sysmidi_abbrevtoport(letter, input))
        return;
    p->abbrev = static_cast<int16_t>(letter);
    update(m, p, input);
}

// Unlike letters, offsets are not checked against other ports, so two may share one. The field has
// 16 bits, which limits what it can hold to 32767.
void set_offset(manager *m, t_midiportinfo *p, long input, long offset)
{
    if (!p)
        return;
    p->offset = static_cast<int16_t>(offset);
    update(m, p, input);
}

bool is_innum(t_symbol *s)
{
    // Symbols are unique per string, so comparing pointers is enough. Callers treat any name other
    // than "innum" as the output list.
    return s == S("innum");
}

void abbrev(manager *m, t_symbol *list, t_atom_long index, t_atom_long letter)
{
    if (m->drivers->empty())
        return;
    long input = is_innum(list);
    // Positions count visible ports; one that matches no port gives null, which set_abbrev
    // ignores.
    set_abbrev(m, by_index(input, static_cast<long>(index)), input, static_cast<long>(letter));
}

void offset(manager *m, t_symbol *list, t_atom_long index, t_atom_long value)
{
    if (m->drivers->empty())
        return;
    long input = is_innum(list);
    set_offset(m, by_index(input, static_cast<long>(index)), input, static_cast<long>(value));
}

void portabbrev(manager *m, t_symbol *list, t_symbol *name, t_atom_long letter)
{
    if (m->drivers->empty())
        return;
    long input = is_innum(list);
    // Differs from abbrev only in finding the port by name rather than by position.
    set_abbrev(m, sysmidi_nametoport(name, input), input, static_cast<long>(letter));
}

void portoffset(manager *m, t_symbol *list, t_symbol *name, t_atom_long value)
{
    if (m->drivers->empty())
        return;
    long input = is_innum(list);
    set_offset(m, sysmidi_nametoport(name, input), input, static_cast<long>(value));
}

void portenable(manager *m, t_symbol *name, t_atom_long on, t_atom_long output)
{
    if (m->drivers->empty())
        return;
    // The message says "output" where the lookups want "input", so the flag is turned round. The
    // argument is optional and 0 by default: "portenable name 1" enables an input, "portenable
    // name 1 1" an output.
    long input = output ? 0 : 1;
    t_midiportinfo *p = sysmidi_nametoport(name, input);
    if (!p)
        return;
    sysmidi_doportenable(p, on != 0);
    update(m, p, input);
}

// An input, or an output now in the list, goes through sysmidi_domappingenable. For an output
// record outside the list only the flag is stored. Both ways end in the same update.
void mappingenable(manager *m, t_symbol *name, t_atom_long on, t_atom_long output)
{
    if (m->drivers->empty())
        return;
    long input = output ? 0 : 1;
    t_midiportinfo *p = sysmidi_nametoport(name, input);
    if (!p)
        return;
    // A kept record of an absent port is not counted until the port comes.
    if (input || is_listed(m, p, input))
        sysmidi_domappingenable(p, on != 0, input);
    else
        p->mapping = on ? 1 : 0;
    update(m, p, input);
}

void enable_at(manager *m, long input, t_atom_long index, t_atom_long on)
{
    if (m->drivers->empty())
        return;
    // Positions follow the visible ports, so the same number can mean another port after the list
    // changes; portenable goes by name instead.
    if (t_midiportinfo *p = by_index(input, static_cast<long>(index)))
        sysmidi_doportenable(p, on != 0);
}

void enable(manager *m, t_atom_long index, t_atom_long on)
{
    enable_at(m, 1, index, on);
}

void outenable(manager *m, t_atom_long index, t_atom_long on)
{
    enable_at(m, 0, index, on);
}

void driverselect(manager *, t_symbol *) {}

bool named_ignoring_case(t_sysmididriver *d, const char *name)
{
    const char *own = d->d_name ? d->d_name->s_name : "";
    size_t n = std::strlen(own);
    // With equal lengths settled here, the loop can index both strings by one counter.
    if (n != std::strlen(name))
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(own[i])) != std::tolower(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

// The port name a dynamic-port message starts with, or null (reported).
t_symbol *port_argument(t_symbol *s, long argc, t_atom *argv)
{
    // The message's own name goes into the errors, so the create and delete messages can share
    // this check.
    if (argc < 1 || !argv) {
        error("sysmidi: %s: missing arguments", s->s_name);
        return nullptr;
    }
    if (atom_gettype(argv) != ATOM_SYMBOL) {
        error("sysmidi: %s: bad arguments", s->s_name);
        return nullptr;
    }
    return atom_getsym(argv);
}

void createport(manager *m, t_symbol *s, long argc, t_atom *argv, long input)
{
    t_symbol *name = port_argument(s, argc, argv);
    if (!name)
        return;
    // Only ports of the same direction are compared, so an input and an output may have the same
    // name.
    if (find_visible(input, [name](t_midiportinfo *p) { return p->name == name; })) {
        error("sysmidi: %s: port %s already exists", s->s_name, name->s_name);
        return;
    }
    // The driver is the optional second argument, matched without regard to case: "CoreMIDI" and
    // "coremidi" find the same one. Without it, "coremidi" is used.
    const char *wanted = (argc > 1 && atom_gettype(argv + 1) == ATOM_SYMBOL) ? atom_getsym(argv + 1)->s_name
                                                                              : "coremidi";
    t_sysmididriver *driver = nullptr;
    for (t_sysmididriver *d : *m->drivers)
        if (named_ignoring_case(d, wanted)) {
            driver = d;
            break;
        }
    if (!driver) {
        error("sysmidi: %s: no driver %s", s->s_name, wanted);
        return;
    }
    // The selector itself is what the driver must answer: "createinport" and "createoutport" are
    // separate abilities, and a driver may have one without the other.
    if (!has_method(&driver->d_ob, s->s_name)) {
        error("sysmidi: %s: %s does not support dynamic port creation", s->s_name, driver->d_name->s_name);
        return;
    }
    // The arguments go on whole, the driver name included if one was given.
    object_method_typed(&driver->d_ob, s, argc, argv, nullptr);
}

void createinport(manager *m, t_symbol *s, long argc, t_atom *argv)
{
    createport(m, s, argc, argv, 1);
}

void createoutport(manager *m, t_symbol *s, long argc, t_atom *argv)
{
    createport(m, s, argc, argv, 0);
}

void deleteport(manager *, t_symbol *s, long argc, t_atom *argv, long input)
{
    t_symbol *name = port_argument(s, argc, argv);
    if (!name)
        return;
    t_midiportinfo *p = find_visible(input, [name](t_midiportinfo *q) { return q->name == name; });
    if (!p) {
        error("sysmidi: %s: no port %s", s->s_name, name->s_name);
        return;
    }
    if (!p->driver || !has_method(&p->driver->d_ob, s->s_name)) {
        error("sysmidi: %s: driver doesn't delete ports", s->s_name);
        return;
    }
    // Starts at 0, so a driver that leaves the answer alone counts as refusing.
    short answer = 0;
    object_method(&p->driver->d_ob, s, p, reinterpret_cast<void *>(input), &answer);
    if (!answer) {
        error("sysmidi: %s: port %s cannot be deleted", s->s_name, name->s_name);
        return;
    }
    // Marked only once the driver has agreed. A refusal returns above with the record unchanged.
    p->deleted = 1;
    sysmidi_deletemarked(input);
}

void deleteinport(manager *m, t_symbol *s, long argc, t_atom *argv)
{
    deleteport(m, s, argc, argv, 1);
}

void deleteoutport(manager *m, t_symbol *s, long argc, t_atom *argv)
{
    deleteport(m, s, argc, argv, 0);
}

// A user-created port of a preference file: the driver being read makes
// it again when it can.
void createport_line(manager *, t_symbol *list, t_symbol *name)
{
    // The driver whose preferences are being read is found through the "#MD" symbol. With nothing
    // bound there the line is skipped without a message.
    t_object *reading = static_cast<t_object *>(gensym("#MD")->s_thing);
    const char *msg = list == S("innum") ? "createinport" : "createoutport";
    if (!reading || !name || !has_method(reading, msg))
        return;
    t_atom a;
    atom_setsym(&a, name);
    object_method_typed(reading, S(msg), 1, &a, nullptr);
}

// Lets a typed message be deferred: defer_low calls a method with a symbol, a count and atoms, and
// this turns them back into a message to the driver.
void forward_to_driver(t_object *driver, t_symbol *s, short argc, t_atom *argv)
{
    object_method_typed(driver, s, argc, argv, nullptr);
}

void driver(manager *m, t_symbol *, long argc, t_atom *argv)
{
    if (argc < 1 || !argv || atom_gettype(argv) != ATOM_SYMBOL) {
        error("sysmidi_driver: bad message");
        return;
    }
    // Done before the loop, so that the drivers are opened before they are asked what they answer.
    open_all();
    t_symbol *msg = atom_getsym(argv);
    // The first atom is the message and the rest its arguments: "driver foo 1 2" sends "foo 1 2"
    // to every driver that has a method foo, and not just to the first.
    for (t_sysmididriver *d : *m->drivers)
        if (has_method(&d->d_ob, msg->s_name))
            defer_low(&d->d_ob, fn_cast<method>(forward_to_driver), msg, static_cast<short>(argc - 1), argv + 1);
}

void portinfo(manager *, t_symbol *name, t_symbol *receiver, long input)
{
    t_midiportinfo *p = find_visible(input, [name](t_midiportinfo *q) { return q->name == name; });
    if (!p) {
        error("sysmidi: %s: no port %s", input ? "inportinfo" : "outportinfo", name ? name->s_name : "");
        return;
    }
    // The answer goes to the object bound to the receiver symbol. An unknown port is reported
    // above, but a missing receiver just ends the call.
    auto *to = static_cast<t_object *>(receiver ? receiver->s_thing : nullptr);
    if (!to)
        return;
    // The receiver gets the values by position alone, so changing their order or number changes
    // the message's format.
    t_atom info[8];
    atom_setsym(info, p->name);
    atom_setsym(info + 1, p->driver && p->driver->d_name ? p->driver->d_name : S(""));
    atom_setlong(info + 2, p->id);
    atom_setlong(info + 3, p->abbrev);
    atom_setlong(info + 4, p->offset);
    atom_setlong(info + 5, p->enabled);
    atom_setlong(info + 6, p->usercreated);
    atom_setlong(info + 7, p->mapping);
    object_method_typed(to, S("infolist"), 8, info, nullptr);
}

void inportinfo(manager *m, t_symbol *name, t_symbol *receiver)
{
    portinfo(m, name, receiver, 1);
}

void outportinfo(manager *m, t_symbol *name, t_symbol *receiver)
{
    portinfo(m, name, receiver, 0);
}

linklist *getinports(manager *m)
{
    // Must come before the view is returned, so that it is filled by then. The caller gets the
    // manager's own list, not a copy, and must not free it.
    ensure_listed();
    return m->views[INPUTS];
}

linklist *getoutports(manager *m)
{
    ensure_listed();
    return m->views[OUTPUTS];
}

void adddriver_method(manager *, t_symbol *, t_sysmididriver *d);

void *manager_new()
{
    auto *m = static_cast<manager *>(object_alloc(s_class));
    if (!m)
        return nullptr;
    // Allocations here may fail and leave null members; sysmidi_createinstance tests the drivers,
    // the lists and the queue before publishing the manager.
    m->drivers = new (std::nothrow) std::vector<t_sysmididriver *>;
    for (auto &l : m->lists)
        l = new (std::nothrow) portlist;
    for (auto &v : m->views) {
        v = linklist_new();
        // The views only refer to ports. Without this flag, clearing a view would free records
        // that the port lists own.
        linklist_flags(v, CONTAINER_FLAG_REF);
    }
    m->queue = ring_new(8192);
    return m;
}

void manager_free(manager *m)
{
    // Unpublished before anything is torn down, so sysmidi_getinstance stops handing out the
    // manager. One rejected by sysmidi_createinstance was never published and skips this.
    if (s_instance == m) {
        s_instance = nullptr;
        // Cleared only while it still points here, leaving alone whatever else may have been bound
        // to the symbol.
        if (gensym("#SM")->s_thing == &m->ob)
            gensym("#SM")->s_thing = nullptr;
    }
    queue_free(m);
    free_drivers(m);
    delete m->drivers;
    // The lists own their ports, so the records are freed with them. A list can be null when its
    // allocation failed.
    for (auto &l : m->lists) {
        if (l)
            for (t_midiportinfo *p : *l)
                free_port(p);
        delete l;
        l = nullptr;
    }
    for (auto &v : m->views)
        object_free(v);
    object_method(&m->ob, S("uninit"));
}

void quit_free(void *)
{
    // The test covers a manager already freed by other means, since manager_free resets
    // s_instance.
    if (s_instance)
        object_free(s_instance);
}

}

manager *instance()
{
    return s_instance;
}

std::shared_mutex &lists_lock()
{
    // Built on first use, so it is ready however early it is asked for. The lock is shared by both
    // lists.
    static std::shared_mutex m;
    return m;
}

void refresh_views()
{
    manager *m = s_instance;
    if (!m)
        return;
    // Locks for itself, so a caller that has just changed the lists must release its own lock
    // first.
    std::shared_lock guard(lists_lock());
    for (int l : {INPUTS, OUTPUTS}) {
        // Rebuilt from nothing, so each view ends up with the same ports in the same order as its
        // list.
        linklist_clear(m->views[l]);
        for (t_midiportinfo *p : *m->lists[l])
            linklist_append(m->views[l], p);
    }
}

void class_init()
{
    // Makes repeated calls harmless. After a failure s_class is still null, so a later call tries
    // again.
    if (s_class)
        return;
    t_class *c = class_new("sysmidi", fn_cast<method>(manager_new), fn_cast<method>(manager_free), sizeof(manager),
                           nullptr, 0);
    if (!c)
        return;
    struct row {
        method fn;
        const char *name;
        // Entries left out are zero, which ends the argument list; that is why four can be passed
        // for every row.
        short types[4];
    };
    // The types must agree with the function's parameters, as fn_cast hides any mismatch from the
    // compiler: "abbrev" lists a symbol and two longs, and its function takes them in that order
    // after the manager. ATOM_PRIVATE rows have no checked arguments and are meant for calls from
    // code.
    const row rows[] = {
        {fn_cast<method>(notify), "notify", {ATOM_PRIVATE}},
        {fn_cast<method>(autosetup), "autosetup", {}},
        {fn_cast<method>(revert), "revert", {}},
        {fn_cast<method>(systemsetup), "systemsetup", {}},
        {fn_cast<method>(pclose), "pclose", {ATOM_PRIVATE}},
        {fn_cast<method>(abbrev), "abbrev", {ATOM_SYMBOL, ATOM_LONG, ATOM_LONG}},
        {fn_cast<method>(offset), "offset", {ATOM_SYMBOL, ATOM_LONG, ATOM_LONG}},
        {fn_cast<method>(portabbrev), "portabbrev", {ATOM_SYMBOL, ATOM_SYMBOL, ATOM_LONG}},
        {fn_cast<method>(portoffset), "portoffset", {ATOM_SYMBOL, ATOM_SYMBOL, ATOM_LONG}},
        {fn_cast<method>(portenable), "portenable", {ATOM_SYMBOL, ATOM_LONG, ATOM_DEFAULT_LONG}},
        {fn_cast<method>(mappingenable), "mappingenable", {ATOM_SYMBOL, ATOM_LONG, ATOM_DEFAULT_LONG}},
        {fn_cast<method>(enable), "enable", {ATOM_LONG, ATOM_LONG}},
        {fn_cast<method>(outenable), "outenable", {ATOM_LONG, ATOM_LONG}},
        {fn_cast<method>(driverselect), "driverselect", {ATOM_DEFAULT_SYMBOL}},
        {fn_cast<method>(createinport), "createinport", {ATOM_VARARGS}},
        {fn_cast<method>(createoutport), "createoutport", {ATOM_VARARGS}},
        {fn_cast<method>(deleteinport), "deleteinport", {ATOM_VARARGS}},
        {fn_cast<method>(deleteoutport), "deleteoutport", {ATOM_VARARGS}},
        {fn_cast<method>(driver), "driver", {ATOM_VARARGS}},
        {fn_cast<method>(createport_line), "createport", {ATOM_SYMBOL, ATOM_SYMBOL}},
        {fn_cast<method>(inportinfo), "inportinfo", {ATOM_SYMBOL, ATOM_SYMBOL}},
        {fn_cast<method>(outportinfo), "outportinfo", {ATOM_SYMBOL, ATOM_SYMBOL}},
        {fn_cast<method>(getinports), "getinports", {ATOM_PRIVATE}},
        {fn_cast<method>(getoutports), "getoutports", {ATOM_PRIVATE}},
        {fn_cast<method>(adddriver_method), "adddriver", {ATOM_PRIVATE}},
        {fn_cast<method>(placeholder), "init", {ATOM_PRIVATE}},
        {fn_cast<method>(placeholder), "uninit", {ATOM_PRIVATE}},
        {fn_cast<method>(placeholder), "open", {ATOM_PRIVATE}},
        {fn_cast<method>(placeholder_port), "updateobjects", {ATOM_PRIVATE}},
        {fn_cast<method>(placeholder), "midisetup_invalidate", {ATOM_PRIVATE}},
        {fn_cast<method>(placeholder_port), "reassignobjects", {ATOM_PRIVATE}},
    };
    for (const row &r : rows)
        class_addmethod(c, r.fn, r.name, r.types[0], r.types[1], r.types[2], r.types[3], 0);
    // s_class is set only for a registered class, so a non-null value means that it is ready to
    // make instances from.
    if (class_register(S("nobox"), c) == ERR_NONE)
        s_class = c;
    else
        class_free(c);
}

namespace {

void adddriver_method(manager *, t_symbol *, t_sysmididriver *d)
{
    // Drops the selector and the manager, as add_driver needs just the driver.
    add_driver(d);
}

}

}

using namespace zov_sysmidi;

extern "C" {

void sysmidi_initclass(void)
{
    class_init();
}

void sysmidi_createinstance(void)
{
    // A second call changes nothing, which keeps the manager single.
    if (s_instance)
        return;
    class_init();
    if (!s_class)
        return;
    auto *m = static_cast<manager *>(manager_new());
    if (!m)
        return;
    // A manager lacking its drivers, queue or a list is freed here, so code reaching it through
    // s_instance need not test those members.
    if (!m->drivers || !m->queue || std::any_of(std::begin(m->lists), std::end(m->lists), [](portlist *l) { return !l; })) {
        object_free(m);
        return;
    }
    // Set before "init" is sent, so that code run by that message can already find the manager.
    s_instance = m;
    object_register_unique(S("nobox"), symbol_unique(), m);
    gensym("#SM")->s_thing = &m->ob;
    // Installed only after success; quit_free then looks the manager up itself, hence the null
    // argument.
    quittask_install(fn_cast<method>(quit_free), nullptr);
    object_method(&m->ob, S("init"));
}

t_object *sysmidi_getinstance(void)
{
    return s_instance ? &s_instance->ob : nullptr;
}

linklist *sysmidi_getinports(t_object *manager_object)
{
    ensure_listed();
    // The cast relies on ob being at the very start of manager. A null manager gives null, though
    // the listing above is still made sure of.
    return manager_object ? reinterpret_cast<manager *>(manager_object)->views[INPUTS] : nullptr;
}

linklist *sysmidi_getoutports(t_object *manager_object)
{
    ensure_listed();
    return manager_object ? reinterpret_cast<manager *>(manager_object)->views[OUTPUTS] : nullptr;
}

long sysmidi_isdrivervisible(t_object *)
{
    // The same answer for every driver; the argument is not looked at.
    return 1;
}

void sysmidi_updateobjects(t_midiportinfo *port, long input)
{
    // Without a manager, before creation or after release, the call does nothing.
    if (s_instance)
        update(s_instance, port, input);
}

}
