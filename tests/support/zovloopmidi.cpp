// The loopback MIDI driver of the tests and of the zov-midiloop program.
#include "support/zovloopmidi.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/binbuf.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <atomic>
#include <map>
#include <mutex>

namespace zov_test {

namespace {

// d stays the first field: the object's own pointer goes to the MIDI system in zovloopmidi_add,
// and &x->d to its ports, and both must be the same address.
struct t_loopdriver {
    t_sysmididriver d;
    std::vector<std::string> *pairs; // added by "addpair", written back by "saveprefs"
};

t_class *s_class = nullptr;
// Set by setup rather than by loop_new, and cleared when that object is freed, so it is null for a
// driver that was made but not set up.
t_loopdriver *s_driver = nullptr;
std::atomic<long> s_opened{0};
std::atomic<long> s_stopped{0};
std::atomic<short> s_deleteanswer{1};
std::atomic<bool> s_loopback{true};
// Guards s_sent and s_enables; the counters and switches around it are atomics and need no lock.
std::mutex s_mutex;
std::map<t_atom_long, std::vector<unsigned char>> s_sent; // by port id
std::vector<zovloopmidi_enable_call> s_enables;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// Records the bytes under the output port's id, then passes them to the input port of the same
// name, if there is one and loopback is on.
void send(t_sysmididriver *, t_midiportinfo *port, long count, long b1, long b2, long b3)
{
    if (!port || count < 1)
        return;
    unsigned char bytes[3] = {static_cast<unsigned char>(b1), static_cast<unsigned char>(b2),
                              static_cast<unsigned char>(b3)};
    // Only three bytes come in as arguments, so a larger count would read past the array.
    if (count > 3)
        count = 3;
    {
        // The lock ends with this block, so the mutex is not held while the MIDI system is called
        // below.
        std::lock_guard guard(s_mutex);
        auto &sent = s_sent[port->id];
        sent.insert(sent.end(), bytes, bytes + count);
    }
    if (s_loopback.load())
        if (t_midiportinfo *in = sysmidi_nametoport(port->name, 1))
            sysmidi_enqbigpacket(in, bytes, count, 1, 0);
}

// Makes an input and an output port under one name; the shared name is what lets send find the way
// back.
void make_pair(t_loopdriver *x, t_symbol *name)
{
    sysmidi_createport(sysmidi_uniqueid(), nullptr, name, &x->d, 1, SYSMIDI_PORT_ENABLED | SYSMIDI_PORT_SAVED);
    sysmidi_createport(sysmidi_uniqueid(), nullptr, name, &x->d, 0, SYSMIDI_PORT_ENABLED | SYSMIDI_PORT_SAVED);
}

void *loop_new()
{
    auto *x = static_cast<t_loopdriver *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->d.d_name = S("zovloopmidi");
    x->d.d_send = send;
    x->pairs = new std::vector<std::string>;
    return x;
}

// Another instance may have become the current driver since, so s_driver is cleared only when it
// is this one.
void loop_free(t_loopdriver *x)
{
    delete x->pairs;
    if (s_driver == x)
        s_driver = nullptr;
}

void mididriverinfo(t_loopdriver *x)
{
    x->d.d_usable = 1;
}

// Makes this object the current driver. The "loop" pair is not put in pairs, so saveprefs leaves
// it out and each setup makes it anew.
void setup(t_loopdriver *x, t_object *)
{
    s_driver = x;
    make_pair(x, S("loop"));
}

void openports(t_loopdriver *)
{
    ++s_opened;
}

void stop(t_loopdriver *)
{
    ++s_stopped;
}

// A port that is null or has no name is recorded with an empty name, so the call still shows in
// the list.
void portenable(t_loopdriver *, t_midiportinfo *port, long previous)
{
    std::lock_guard guard(s_mutex);
    s_enables.push_back({port && port->name ? port->name->s_name : "", previous});
}

// Writes one message per added pair: for a pair "a" it is the symbol md, then addpair, then a.
// Evaluated later, it leads back to addpair if md names this driver.
void saveprefs(t_loopdriver *x, t_symbol *md, t_binbuf *b)
{
    for (const std::string &name : *x->pairs) {
        t_atom a[3];
        atom_setsym(a, md);
        atom_setsym(a + 1, S("addpair"));
        atom_setsym(a + 2, S(name.c_str()));
        binbuf_insert(b, nullptr, 3, a);
    }
}

void addpair(t_loopdriver *x, t_symbol *name)
{
    if (!name || !*name->s_name)
        return;
    x->pairs->push_back(name->s_name);
    make_pair(x, name);
}

// Only the first atom is used, and it must be a symbol. The port carries the user-created flag,
// has no partner made for it and is not entered in pairs.
void createport(t_loopdriver *x, long argc, t_atom *argv, long input)
{
    if (argc < 1 || atom_gettype(argv) != ATOM_SYMBOL)
        return;
    sysmidi_createport(sysmidi_uniqueid(), nullptr, atom_getsym(argv), &x->d, input,
                       SYSMIDI_PORT_ENABLED | SYSMIDI_PORT_USERCREATED | SYSMIDI_PORT_SAVED);
}

void createinport(t_loopdriver *x, t_symbol *, long argc, t_atom *argv)
{
    createport(x, argc, argv, 1);
}

void createoutport(t_loopdriver *x, t_symbol *, long argc, t_atom *argv)
{
    createport(x, argc, argv, 0);
}

// Serves both deleteinport and deleteoutport. It removes nothing itself and only reports the
// answer that zovloopmidi_setdeleteanswer chose, 1 at first.
void deleteport(t_loopdriver *, t_midiportinfo *, long, short *answer)
{
    if (answer)
        *answer = s_deleteanswer.load();
}

}

// Later calls return at once, as s_class is set at the end; loop_new needs it to allocate, so this
// must come before the first object.
void zovloopmidi_register()
{
    if (s_class)
        return;
    t_class *c = class_new("zovloopmidi", fn_cast<method>(loop_new), fn_cast<method>(loop_free),
                           sizeof(t_loopdriver), nullptr, 0);
    class_addmethod(c, fn_cast<method>(mididriverinfo), "mididriverinfo", 0);
    class_addmethod(c, fn_cast<method>(setup), "setup", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(openports), "openports", 0);
    class_addmethod(c, fn_cast<method>(stop), "stop", 0);
    class_addmethod(c, fn_cast<method>(portenable), "portenable", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(saveprefs), "saveprefs", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(addpair), "addpair", ATOM_SYMBOL, 0);
    class_addmethod(c, fn_cast<method>(createinport), "createinport", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(createoutport), "createoutport", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(deleteport), "deleteinport", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(deleteport), "deleteoutport", ATOM_PRIVATE, 0);
    class_register(S("nobox"), c);
    s_class = c;
}

t_sysmididriver *zovloopmidi_driver()
{
    return s_driver ? &s_driver->d : nullptr;
}

t_sysmididriver *zovloopmidi_add()
{
    zovloopmidi_register();
    auto *x = static_cast<t_loopdriver *>(object_new(S("nobox"), S("zovloopmidi")));
    if (!x)
        return nullptr;
    // Called directly so that the driver is already marked usable when the MIDI system is handed
    // it.
    mididriverinfo(x);
    object_method(sysmidi_getinstance(), S("adddriver"), S("zovloopmidi"), x);
    return &x->d;
}

// Creates the MIDI system first if needed, since zovloopmidi_add sends it a message. A driver is
// reused only once its setup has run, as that sets s_driver.
t_sysmididriver *zovloopmidi_ensure()
{
    if (!sysmidi_getinstance())
        sysmidi_createinstance();
    return s_driver ? &s_driver->d : zovloopmidi_add();
}

// Makes one port in the direction given, not a pair: what is sent to an output made here loops
// back only if an input with the same name exists.
t_midiportinfo *zovloopmidi_port(const char *name, long input)
{
    t_sysmididriver *d = zovloopmidi_ensure();
    return sysmidi_createport(sysmidi_uniqueid(), nullptr, S(name), d, input,
                              SYSMIDI_PORT_ENABLED | SYSMIDI_PORT_SAVED);
}

void zovloopmidi_remove(t_midiportinfo *port)
{
    if (!port)
        return;
    // The direction is worked out by looking the port up among the inputs; one not found there
    // counts as an output. It must be known because the sweep below handles one direction.
    long input = sysmidi_porttoindex(port, 1) >= 0 ? 1 : 0;
    port->deleted = 1;
    sysmidi_deletemarked(input);
}

// Marks all the ports of one direction first and removes them in a single sweep, so the array is
// not walked while ports disappear.
void zovloopmidi_removeall(long input)
{
    t_midiportinfo **ports = nullptr;
    long n = sysmidi_getindexedports(input, &ports);
    for (long i = 0; i < n; ++i)
        ports[i]->deleted = 1;
    // Frees the array of pointers only; the ports themselves are left to the sweep.
    sysmem_freeptr(ports);
    sysmidi_deletemarked(input);
}

void zovloopmidi_changed()
{
    if (t_object *m = sysmidi_getinstance())
        object_method(m, S("notify"), S("zovloopmidi"), S("driverchanged"), s_driver, nullptr);
}

void zovloopmidi_inject(t_midiportinfo *port, const std::vector<unsigned char> &bytes)
{
    sysmidi_enqbigpacket(port, bytes.data(), static_cast<long>(bytes.size()), 1, 0);
}

// Passes 0 and the given time where zovloopmidi_inject passes 1 and no time.
void zovloopmidi_inject_at(t_midiportinfo *port, const std::vector<unsigned char> &bytes, double time)
{
    sysmidi_enqbigpacket(port, bytes.data(), static_cast<long>(bytes.size()), 0, time);
}

// Hands over the bytes and empties the record: after sending 90 3C 40, the first call returns
// those three and a second returns none until more is sent.
std::vector<unsigned char> zovloopmidi_sent(t_midiportinfo *port)
{
    std::lock_guard guard(s_mutex);
    if (!port)
        return {};
    std::vector<unsigned char> out;
    out.swap(s_sent[port->id]);
    return out;
}

// The count runs for the life of the process and is not reset, so compare it with an earlier
// reading.
long zovloopmidi_openports_count()
{
    return s_opened.load();
}

long zovloopmidi_stop_count()
{
    return s_stopped.load();
}

// Returns a copy made under the lock; unlike zovloopmidi_sent it leaves the record in place, so
// calls keep adding up.
std::vector<zovloopmidi_enable_call> zovloopmidi_enables()
{
    std::lock_guard guard(s_mutex);
    return s_enables;
}

void zovloopmidi_setdeleteanswer(short answer)
{
    s_deleteanswer.store(answer);
}

void zovloopmidi_setloopback(bool on)
{
    s_loopback.store(on);
}

// Does nothing before a driver has been set up; unlike zovloopmidi_port it does not create one.
void zovloopmidi_addpair(const char *name)
{
    if (s_driver)
        addpair(s_driver, S(name));
}

}
