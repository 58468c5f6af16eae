// Port records: creation with unique names and taken-over settings, the
// lookups by name, id, letter, offset and position, and removal.
#include "audio/midi/sysmidi_state.h"

#include "core/object/messages/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace zov_sysmidi {

namespace {

// Starts at 1 because 0 means no port.
std::atomic<t_atom_long> s_nextid{1};

// Takes no lock itself, so the caller must hold lists_lock. Marked ports do not block a name, so a
// device that returns can have its old name back.
bool visible_named(const portlist &l, t_symbol *name)
{
    return std::any_of(l.begin(), l.end(), [name](t_midiportinfo *p) { return !p->deleted && p->name == name; });
}

// Bytes are lowered one by one and the text is cut at 511; null gives an empty text. The cast to
// unsigned char is needed because std::tolower is undefined for negative values other than EOF.
std::string lowered(const char *s)
{
    std::string out(s ? s : "");
    if (out.size() > 511)
        out.resize(511);
    for (char &c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Takes lists_lock itself, so it must be called without it.
t_midiportinfo *missing_named(manager *m, t_symbol *name, long input)
{
    std::shared_lock guard(lists_lock());
    for (t_midiportinfo *p : *m->lists[missing_of(input)])
        if (p->name == name)
            return p;
    return nullptr;
}

}

// Changes only for output ports: when one takes over kept mapping, is removed with mapping on, or
// is switched. sysmidi_has_outgoing_mapping answers from it without walking the list.
long g_mapped_outputs = 0;

// Frees the record alone; what driverdata points to is left to the driver.
void free_port(t_midiportinfo *p)
{
    sysmem_freeptr(p);
}

}

using namespace zov_sysmidi;

extern "C" {

// The atomic step gives callers on different threads different ids without a lock.
t_atom_long sysmidi_uniqueid(void)
{
    return s_nextid.fetch_add(1);
}

// Makes a record under a name no visible port of that direction has, lists it, and takes over
// settings kept for that name. Gives null without a manager, a name or memory. The port's final
// name can differ from the one passed in.
t_midiportinfo *sysmidi_createport(t_atom_long id, void *driverdata, t_symbol *name, t_sysmididriver *driver,
                                   long input, long flags)
{
    manager *m = instance();
    if (!m || !name)
        return nullptr;
    const portlist &list = *m->lists[list_of(input)];
    t_symbol *unique = name;
    {
        std::shared_lock guard(lists_lock());
        // Each try starts from the name passed in, so suffixes do not pile up. With "Synth" and
        // "Synth #2" visible, a new "Synth" becomes "Synth #3".
        for (long n = 2; visible_named(list, unique); ++n) {
            char text[600];
            std::snprintf(text, sizeof text, "%s #%ld", name->s_name, n);
            unique = gensym(text);
        }
    }
    auto *p = static_cast<t_midiportinfo *>(sysmem_newptrclear(sizeof(t_midiportinfo)));
    if (!p)
        return nullptr;
    p->name = unique;
    p->driver = driver;
    p->driverdata = driverdata;
    p->id = id;
    p->enabled = (flags & SYSMIDI_PORT_ENABLED) ? 1 : 0;
    p->usercreated = (flags & SYSMIDI_PORT_USERCREATED) ? 1 : 0;
    p->saved = (flags & SYSMIDI_PORT_SAVED) ? 1 : 0;
    // Inputs start with mapping on, outputs with it off; kept settings can change both below.
    p->mapping = input ? 1 : 0;
    // An unlisted record is in no list yet, so the caller must place it; sysmidi_nametoport_flags
    // puts it among the missing ports.
    if (flags & SYSMIDI_PORT_UNLISTED)
        return p;
    t_midiportinfo *stored = nullptr;
    {
        // Listing the port and taking the kept record out happen under one exclusive lock, so no
        // other thread finds the name in both lists. The search uses the final name: a second
        // "Synth" gets the settings kept for "Synth #2".
        std::unique_lock guard(lists_lock());
        m->lists[list_of(input)]->push_back(p);
        portlist &missing = *m->lists[missing_of(input)];
        auto it = std::find_if(missing.begin(), missing.end(), [unique](t_midiportinfo *q) { return q->name == unique; });
        if (it != missing.end()) {
            stored = *it;
            missing.erase(it);
        }
    }
    // Kept settings win over the creation flags, so a port the user disabled comes back disabled.
    // The saved and usercreated marks still come from the flags.
    if (stored) {
        p->abbrev = stored->abbrev;
        p->offset = stored->offset;
        p->enabled = stored->enabled;
        p->mapping = stored->mapping;
        if (!input && p->mapping)
            ++g_mapped_outputs;
        // Pointers that earlier lookups returned for the kept record end here.
        free_port(stored);
    }
    refresh_views();
    return p;
}

// Removes the ports whose deleted mark is set, one per pass. The search starts afresh each time
// because the lock is released for the messages, and the list may change meanwhile.
void sysmidi_deletemarked(long input)
{
    manager *m = instance();
    if (!m)
        return;
    for (;;) {
        t_midiportinfo *gone = nullptr;
        {
            std::unique_lock guard(lists_lock());
            portlist &l = *m->lists[list_of(input)];
            auto it = std::find_if(l.begin(), l.end(), [](t_midiportinfo *p) { return p->deleted != 0; });
            if (it == l.end())
                break;
            gone = *it;
            l.erase(it);
        }
        refresh_views();
        if (!input && gone->mapping)
            --g_mapped_outputs;
        // Objects are told while the record is still valid, so they can let go of it before it is
        // freed.
        object_method(&m->ob, gensym("reassignobjects"), gone, reinterpret_cast<void *>(input ? 1L : 0L));
        // Waiting packets must not name a freed record.
        if (input)
            queue_forget_port(gone);
        free_port(gone);
    }
}

// Tries an exact name, then, if asked, a part of a name without regard to case, and last the
// records kept for absent ports. The first match in list order wins.
t_midiportinfo *sysmidi_nametoport_flags(t_symbol *name, long input, long substring)
{
    ensure_listed();
    manager *m = instance();
    if (!m || !name)
        return nullptr;
    t_midiportinfo *found = nullptr;
    {
        std::shared_lock guard(lists_lock());
        for (t_midiportinfo *p : *m->lists[list_of(input)])
            if (!p->deleted && p->name == name) {
                found = p;
                break;
            }
        // Runs only after the whole list had no exact match, so "Synth" finds the port of that
        // name even if "Synth 2" stands before it.
        if (!found && substring) {
            const std::string want = lowered(name->s_name);
            for (t_midiportinfo *p : *m->lists[list_of(input)])
                if (!p->deleted && lowered(p->name->s_name).find(want) != std::string::npos) {
                    found = p;
                    break;
                }
        }
    }
    if (found && !found->deleted)
        return found;
    // While a preference file is read, settings of absent ports are kept.
    t_object *reading = static_cast<t_object *>(gensym("#MD")->s_thing);
    // Outside the reading of preferences an unknown name simply gives null and creates nothing.
    if (!reading)
        return nullptr;
    // Several preference lines name the same port; reusing the record gathers its letter, offset
    // and switches in one place.
    if (t_midiportinfo *kept = missing_named(m, name, input))
        return kept;
    // Marked as saved and given the driver being read, so save_prefs writes it back to that
    // driver's file even if the device never appears. No lock is held here, since
    // sysmidi_createport takes it.
    t_midiportinfo *kept = sysmidi_createport(sysmidi_uniqueid(), nullptr, name,
                                              reinterpret_cast<t_sysmididriver *>(reading), input,
                                              SYSMIDI_PORT_SAVED | SYSMIDI_PORT_UNLISTED);
    if (kept) {
        std::unique_lock guard(lists_lock());
        m->lists[missing_of(input)]->push_back(kept);
    }
    return kept;
}

t_midiportinfo *sysmidi_nametoport(t_symbol *name, long input)
{
    return sysmidi_nametoport_flags(name, input, 0);
}

t_midiportinfo *sysmidi_idtoport(t_atom_long id, long input)
{
    return find_visible(input, [id](t_midiportinfo *p) { return p->id == id; });
}

// Compares the driver's key alone, without looking at the deleted mark, so a marked record can be
// returned too.
t_midiportinfo *sysmidi_data1toport(t_atom_long key, long input)
{
    ensure_listed();
    manager *m = instance();
    if (!m)
        return nullptr;
    std::shared_lock guard(lists_lock());
    for (t_midiportinfo *p : *m->lists[list_of(input)])
        if (p->data1 == key)
            return p;
    return nullptr;
}

// The index is a place in the whole list, marked ports included, while sysmidi_indextoport counts
// visible ports. The two agree only up to the first marked port.
t_symbol *sysmidi_indextoname(long index, long input)
{
    ensure_listed();
    manager *m = instance();
    if (!m || index < 0)
        return nullptr;
    std::shared_lock guard(lists_lock());
    const portlist &l = *m->lists[list_of(input)];
    return index < static_cast<long>(l.size()) ? l[static_cast<size_t>(index)]->name : nullptr;
}

void sysmidi_iterate(void (*fn)(t_midiportinfo *port, void *arg), void *arg, long input)
{
    ensure_listed();
    manager *m = instance();
    if (!m || !fn)
        return;
    portlist copy;
    {
        std::shared_lock guard(lists_lock());
        // The walk uses a copy, so fn may call lookups or create ports without meeting a held lock
        // or a changed list. Ports created meanwhile are not visited.
        copy = *m->lists[list_of(input)];
    }
    for (t_midiportinfo *p : copy)
        if (!p->deleted)
            fn(p, arg);
}

static long list_size(long input)
{
    ensure_listed();
    manager *m = instance();
    if (!m)
        return 0;
    std::shared_lock guard(lists_lock());
    return static_cast<long>(m->lists[list_of(input)]->size());
}

// At least 1 even with no port, so sysmidi_inchans gives 16 and not 0; three ports give 48.
long sysmidi_numinports(void)
{
    return std::max(1L, list_size(1));
}

long sysmidi_numoutports(void)
{
    return std::max(1L, list_size(0));
}

long sysmidi_inchans(void)
{
    return 16 * sysmidi_numinports();
}

long sysmidi_outchans(void)
{
    return 16 * sysmidi_numoutports();
}

// The test itself counts: it relies on being called once per visible port in list order. Index 2
// stops at the third, and a negative index matches none.
t_midiportinfo *sysmidi_indextoport(long index, long input)
{
    long n = 0;
    return find_visible(input, [&n, index](t_midiportinfo *) { return n++ == index; });
}

// The inverse of sysmidi_indextoport, skipping marked ports the same way. The pointer is only
// compared, not followed; -1 means not found, and 0 is also the answer without a manager.
long sysmidi_porttoindex(t_midiportinfo *port, long input)
{
    ensure_listed();
    manager *m = instance();
    if (!m)
        return 0;
    std::shared_lock guard(lists_lock());
    long n = 0;
    for (t_midiportinfo *p : *m->lists[list_of(input)]) {
        if (p->deleted)
            continue;
        if (p == port)
            return n;
        ++n;
    }
    return -1;
}

t_midiportinfo *sysmidi_abbrevtoport(long abbrev, long input)
{
    return find_visible(input, [abbrev](t_midiportinfo *p) { return p->abbrev == abbrev; });
}

t_midiportinfo *sysmidi_offsettoport(long offset, long input)
{
    return find_visible(input, [offset](t_midiportinfo *p) { return p->offset == offset; });
}

// An unknown id gives 0, which is also a valid offset, so callers cannot tell the two apart from
// the result.
long sysmidi_idtooffset(t_atom_long id, long input)
{
    t_midiportinfo *p = sysmidi_idtoport(id, input);
    return p ? p->offset : 0;
}

// Turns a port name or single letter into an id. A null name, "none" and "all" give 0. Other text
// without a match gives the first port's id, or -1 with no ports, so found is what tells a match
// from the fallback.
t_atom_long sysmidi_parseport(t_symbol *name, long input, long *abbrev, long *found)
{
    if (abbrev)
        *abbrev = 0;
    if (found)
        *found = 0;
    ensure_listed();
    manager *m = instance();
    if (!m || !name || name == gensym("none") || name == gensym("all"))
        return 0;
    // The full name goes first, so a port actually named "b" wins over one whose letter is b.
    t_midiportinfo *p = find_visible(input, [name](t_midiportinfo *q) { return q->name == name; });
    if (!p && std::strlen(name->s_name) == 1) {
        // "b" is character 98, and 98 - 96 gives 2, the abbrev of that letter. Capitals come out
        // negative and match no letter.
        long letter = static_cast<unsigned char>(name->s_name[0]) - 96;
        p = sysmidi_abbrevtoport(letter, input);
    }
    if (p) {
        if (abbrev)
            *abbrev = p->abbrev;
        if (found)
            *found = 1;
        return p->id;
    }
    std::shared_lock guard(lists_lock());
    const portlist &l = *m->lists[list_of(input)];
    return l.empty() ? -1 : l.front()->id;
}

long sysmidi_getindexedports(long input, t_midiportinfo ***ports)
{
    if (!ports)
        return 0;
    *ports = nullptr;
    ensure_listed();
    manager *m = instance();
    if (!m)
        return 0;
    std::shared_lock guard(lists_lock());
    const portlist &l = *m->lists[list_of(input)];
    // Sized for the whole list plus one, and zeroed, so an end marker always follows. Four ports
    // with one marked take 5 slots, fill 3 and return 3. An empty list still gives an array to
    // free.
    auto *array = static_cast<t_midiportinfo **>(sysmem_newptrclear((l.size() + 1) * sizeof(t_midiportinfo *)));
    if (!array)
        return 0;
    long n = 0;
    for (t_midiportinfo *p : l)
        if (!p->deleted)
            array[n++] = p;
    *ports = array;
    return n;
}

// Forgets the settings kept for absent ports, so the next sysmidi_stop no longer writes them. The
// records leave the lists under the lock and are freed after it; the result is 0 in every case.
long sysmidi_purge_missing(void)
{
    ensure_listed();
    manager *m = instance();
    if (!m)
        return 0;
    portlist gone;
    {
        std::unique_lock guard(lists_lock());
        for (int l : {MISSING_INPUTS, MISSING_OUTPUTS}) {
            gone.insert(gone.end(), m->lists[l]->begin(), m->lists[l]->end());
            m->lists[l]->clear();
        }
    }
    for (t_midiportinfo *p : gone)
        free_port(p);
    return 0;
}

void sysmidi_doportenable(t_midiportinfo *port, long on)
{
    if (!port)
        return;
    long was = port->enabled;
    // The new state is stored before the driver is told, and the old one goes along as the
    // argument, so the driver can compare both. The message is sent even when nothing changed.
    port->enabled = on ? 1 : 0;
    if (port->driver)
        object_method(&port->driver->d_ob, gensym("portenable"), port, reinterpret_cast<void *>(was));
}

void sysmidi_domappingenable(t_midiportinfo *port, long on, long input)
{
    if (!port)
        return;
    char now = on ? 1 : 0;
    // Only a real change moves the count, so switching an output on twice adds 1, not 2.
    if (!input && now != port->mapping)
        g_mapped_outputs += now ? 1 : -1;
    port->mapping = now;
}

long sysmidi_has_outgoing_mapping(void)
{
    return g_mapped_outputs > 0 ? 1 : 0;
}

// Does nothing without a manager, a port, or a driver with a send routine, so callers need not
// check these.
void sysmidi_sendbytes(t_midiportinfo *port, long count, long b1, long b2, long b3)
{
    if (!instance() || !port || !port->driver || !port->driver->d_send)
        return;
    port->driver->d_send(port->driver, port, count, b1, b2, b3);
}

}
