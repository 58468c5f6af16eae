// The MIDI manager in its least form: the port lists, their switches and
// the notifications, without drivers. Output ports are also the ports that
// mapping feedback reaches (objects/midi/sysmidi_ports.cpp reads them).
#include "objects/midi/sysmidi.h"
#include "objects/midi/sysmidi_state.h"

#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <set>
#include <vector>

namespace {

t_class *s_sysmidi_class = nullptr;
t_object *s_instance = nullptr;
// Starts at 1 because 0 means no port. Both directions draw from it under the lock and no id is
// given out twice, so bytes recorded by id never pass to a later port.
t_atom_long s_nextid = 1;
std::set<t_object *> s_hiddendrivers;
std::vector<t_object *> s_portboxes;

// The object header has to stay first: s_instance is cast between t_object and this type.
struct t_sysmidi {
    t_object ob;
    linklist *inports;  // the answers to "getinports"/"getoutports": refer to the records
    linklist *outports;
};

// The flag marks the items as references, because clearing or freeing the list must not release
// port records; free_port does that.
linklist *ref_list()
{
    linklist *l = linklist_new();
    linklist_flags(l, CONTAINER_FLAG_REF);
    return l;
}

void *sysmidi_new()
{
    auto *x = static_cast<t_sysmidi *>(object_alloc(s_sysmidi_class));
    if (!x)
        return nullptr;
    x->inports = ref_list();
    x->outports = ref_list();
    return x;
}

void sysmidi_free(t_sysmidi *x)
{
    object_free(x->inports);
    object_free(x->outports);
}

// The lists as they stand, visible or not: callers skip the marked ones.
void refresh_lists()
{
    // Before the manager exists this does nothing; ports added that early are picked up when
    // sysmidi_createinstance refreshes.
    auto *x = reinterpret_cast<t_sysmidi *>(s_instance);
    if (!x)
        return;
    for (int input = 0; input < 2; ++input) {
        linklist *l = input ? x->inports : x->outports;
        // The same two linklists are emptied and refilled, so a list got earlier from "getinports"
        // changes at the next refresh.
        linklist_clear(l);
        for (t_midiportinfo *p : zov_sysmidi::ports(input != 0))
            linklist_append(l, p);
    }
}

linklist *sysmidi_getinports(t_sysmidi *x)
{
    refresh_lists();
    return x->inports;
}

linklist *sysmidi_getoutports(t_sysmidi *x)
{
    refresh_lists();
    return x->outports;
}

// Where the MIDI hooks will tell the boxes that use the port.
void sysmidi_updateobjects_method(t_sysmidi *, t_midiportinfo *, long) {}

}

namespace zov_sysmidi {

// Not recursive: code holding it must not call add_port, is_input, free_port or
// sysmidi_abbrevtoport, which take it themselves.
std::mutex &lock()
{
    static std::mutex m;
    return m;
}

std::vector<t_midiportinfo *> &ports(bool input)
{
    static std::vector<t_midiportinfo *> in, out;
    return input ? in : out;
}

// Moves only in sysmidi_domappingenable; writing an output's mapping byte directly would put the
// count out of step.
long mapping_outputs = 0;

t_midiportinfo *add_port(t_symbol *name, bool input, t_object *driver)
{
    auto *p = static_cast<t_midiportinfo *>(sysmem_newptrclear(sizeof(t_midiportinfo)));
    if (!p)
        return nullptr;
    p->name = name;
    p->driver = driver;
    p->enabled = 1;
    // Inputs start with mapping on and outputs with it off, so a new output leaves mapping_outputs
    // correct. The cleared memory supplies the rest: no abbreviation, not deleted.
    p->mapping = input ? 1 : 0;
    {
        std::lock_guard guard(lock());
        p->id = s_nextid++;
        ports(input).push_back(p);
    }
    refresh_lists();
    return p;
}

// Compares addresses without reading the record, and takes the lock itself.
bool is_input(const t_midiportinfo *port)
{
    std::lock_guard guard(lock());
    const auto &in = ports(true);
    return std::find(in.begin(), in.end(), port) != in.end();
}

// The record leaves the vectors first, then the rebuilt linklists, and is freed last; freeing
// earlier would leave dangling pointers in the manager's lists.
void free_port(t_midiportinfo *port)
{
    {
        std::lock_guard guard(lock());
        for (int input = 0; input < 2; ++input)
            std::erase(ports(input != 0), port);
    }
    refresh_lists();
    sysmem_freeptr(port);
}

}

extern "C" {

void sysmidi_ui_initclass(void)
{
    sysmidi_initclass();
}

// No driver plug-ins yet.
void sysmidi_initdrivers(void) {}

void sysmidi_initclass(void)
{
    if (s_sysmidi_class)
        return;
    t_class *c = class_new("sysmidi", fn_cast<method>(sysmidi_new), fn_cast<method>(sysmidi_free),
                           sizeof(t_sysmidi), nullptr, 0);
    if (!c)
        return;
    class_addmethod(c, fn_cast<method>(sysmidi_getinports), "getinports", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(sysmidi_getoutports), "getoutports", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(sysmidi_updateobjects_method), "updateobjects", ATOM_PRIVATE, 0);
    // The static is set only on success, so after a failed registration a later call tries again.
    if (class_register(gensym("nobox"), c) == ERR_NONE)
        s_sysmidi_class = c;
    else
        class_free(c);
}

void sysmidi_createinstance(void)
{
    if (s_instance)
        return;
    sysmidi_initclass();
    if (!s_sysmidi_class)
        return;
    s_instance = static_cast<t_object *>(sysmidi_new());
    if (!s_instance)
        return;
    gensym("#SM")->s_thing = s_instance;
    refresh_lists();
}

t_object *sysmidi_getinstance(void)
{
    return s_instance;
}

t_midiportinfo *sysmidi_abbrevtoport(long abbrev, long input)
{
    // Ports without an abbreviation store 0, so a lookup of 0 would otherwise match them. With 3
    // the first visible "c" port in creation order is returned.
    if (abbrev <= 0)
        return nullptr;
    std::lock_guard guard(zov_sysmidi::lock());
    for (t_midiportinfo *p : zov_sysmidi::ports(input != 0))
        if (!p->deleted && p->abbrev == abbrev && sysmidi_isdrivervisible(p->driver))
            return p;
    return nullptr;
}

void sysmidi_doportenable(t_midiportinfo *port, long on)
{
    // No driver: nothing to call "portenable" on.
    if (port)
        port->enabled = on ? 1 : 0;
}

void sysmidi_domappingenable(t_midiportinfo *port, long on, long input)
{
    if (!port)
        return;
    // Reduced to 0 or 1 so that it compares with the stored byte. Switching an output on with 1
    // and again with 5 raises the count once, since the second call finds no change. The input
    // argument must give the port's real direction, as inputs are not counted.
    const char now = on ? 1 : 0;
    if (!input && now != port->mapping)
        zov_sysmidi::mapping_outputs += now ? 1 : -1;
    port->mapping = now;
}

long sysmidi_mappingoutputcount(void)
{
    return zov_sysmidi::mapping_outputs;
}

long sysmidi_isdrivervisible(t_object *driver)
{
    // Only hidden drivers are stored, so an unknown driver, or the null one of ports made without
    // a driver, counts as visible.
    return s_hiddendrivers.count(driver) ? 0 : 1;
}

void sysmidi_updateobjects(t_midiportinfo *port, long input)
{
    if (s_instance)
        object_method(s_instance, gensym("updateobjects"), port, reinterpret_cast<void *>(input));
}

void sysmidi_addportbox(t_object *box)
{
    // Null and repeated boxes are ignored, so a box hears each message once however often it was
    // added.
    if (box && std::find(s_portboxes.begin(), s_portboxes.end(), box) == s_portboxes.end())
        s_portboxes.push_back(box);
}

void sysmidi_removeportbox(t_object *box)
{
    std::erase(s_portboxes, box);
}

void sysmidi_tellportboxes(t_symbol *msg, t_midiportinfo *port)
{
    // A box may leave the list while it hears the message.
    const std::vector<t_object *> boxes = s_portboxes;
    // The copy keeps the loop valid, and the search in the live list skips boxes removed
    // meanwhile. With A and B listed, if A's handler removes B, B is still in the copy but is not
    // called. A box added during the loop is not told.
    for (t_object *b : boxes)
        if (std::find(s_portboxes.begin(), s_portboxes.end(), b) != s_portboxes.end())
            object_method(b, msg, port);
}

t_midiportinfo *sysmidi_test_addport(t_symbol *name, long input, t_object *driver)
{
    return zov_sysmidi::add_port(name, input != 0, driver);
}

// The order matters: the direction is read while the port is still listed, the deleted mark hides
// it from lookups before the boxes hear, and switching mapping off takes an output out of the
// count. The record stays readable during the message and is gone afterwards, so a box must drop
// its pointer in the handler.
void sysmidi_test_removeport(t_midiportinfo *port)
{
    if (!port)
        return;
    const bool input = zov_sysmidi::is_input(port);
    port->deleted = 1;
    if (!input && port->mapping)
        sysmidi_domappingenable(port, 0, 0);
    sysmidi_tellportboxes(gensym(input ? "inportdeleted" : "outportdeleted"), port);
    zov_sysmidi::free_port(port);
}

void sysmidi_test_removeall(long input)
{
    // Works on a copy, because each removal erases from the vector and takes the lock again.
    std::vector<t_midiportinfo *> all;
    {
        std::lock_guard guard(zov_sysmidi::lock());
        all = zov_sysmidi::ports(input != 0);
    }
    for (t_midiportinfo *p : all)
        sysmidi_test_removeport(p);
}

void sysmidi_test_driverschanged(void)
{
    // The lists are rebuilt before the notification, so listeners that read them see the present
    // ports.
    refresh_lists();
    if (s_instance)
        object_notify(s_instance, gensym("sysmidi_changed"), nullptr);
}

// Changes lookups at once but notifies nobody; sysmidi_test_driverschanged does that.
void sysmidi_test_setdrivervisible(t_object *driver, long visible)
{
    if (visible)
        s_hiddendrivers.erase(driver);
    else
        s_hiddendrivers.insert(driver);
}

}
