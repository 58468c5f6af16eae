/*
 * Keeps named values for a patcher and links them to OSC addresses in both directions. Datagrams
 * arrive on the receiver's thread, where they are just copied into a queue; a deferred call then
 * decodes them on the main thread, matches each address against those of the known names and
 * stores the values. Values set from inside take a direct path and become the most recent one,
 * which can be asked for as an OSC packet. Two mutexes guard the shared state, one for the queue
 * and one for the values, and neither is held while clients are notified.
 */
#include "parameters/paraminfo.h"

#include "core/object/messages/dispatch.h"
#include "objects/network/udpdatagram.h"
#include "patcher/record/jpatcher_osc.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/osc.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <deque>
#include <map>
#include <mutex>

namespace {

// A datagram that arrives while this many are waiting is dropped, which bounds the memory used
// when the main thread falls behind.
constexpr size_t k_queue_limit = 2048;
constexpr long k_bundle_size = 8192;

// The queue has a lock of its own, so the receiver's thread does not wait while values are being
// read or written.
struct paraminfo_state {
    std::mutex mutex; // values and most recent
    std::map<t_symbol *, std::vector<t_atom>> values;
    t_symbol *recent = nullptr;
    std::mutex queue_mutex;
    std::deque<std::string> queue; // datagrams waiting for the main thread
};

struct t_paraminfo {
    t_object ob;
    void *obex;
    t_object *patcher;
    // Held by pointer because object_alloc hands out raw memory and runs no C++ constructors,
    // which the mutexes and containers need. Made in paraminfo_new, deleted in paraminfo_free.
    paraminfo_state *state;
};

t_class *s_class = nullptr;

// Gives null for a null pointer or an object of another class, so the public functions can take
// any t_object *.
t_paraminfo *cast(t_object *x)
{
    return x && object_classname(x) == gensym("paraminfo") ? reinterpret_cast<t_paraminfo *>(x) : nullptr;
}

void *paraminfo_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<t_paraminfo *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->patcher = argc > 0 && atom_gettype(argv) == ATOM_OBJECT ? static_cast<t_object *>(atom_getobj(argv)) : nullptr;
    x->state = new (std::nothrow) paraminfo_state();
    if (!x->state) {
        // Freeing the object runs paraminfo_free, where deleting the null state does nothing.
        object_free(x);
        return nullptr;
    }
    return x;
}

void paraminfo_free(t_paraminfo *x)
{
    delete x->state;
    x->state = nullptr;
}

// Numbers and symbols are kept; decoded objects (strings, blobs) are not.
std::vector<t_atom> kept_atoms(long argc, const t_atom *argv)
{
    // Objects found in the atoms are freed here, so a caller gives them up with the call. This
    // holds for paraminfo_setvalue too, which passes its caller's atoms through.
    std::vector<t_atom> kept;
    for (long i = 0; i < argc; ++i) {
        if (atom_gettype(argv + i) == ATOM_OBJECT) {
            if (void *o = atom_getobj(argv + i))
                object_free(o);
            continue;
        }
        kept.push_back(argv[i]);
    }
    return kept;
}

// Brackets are pattern characters in OSC addresses, so a name that holds them has to be encoded to
// stand for itself: "gain[1]" becomes "gain%5B1%5D".
void encode_part(std::string &out, const char *text)
{
    for (const char *c = text; *c; ++c) {
        if (*c == '[')
            out += "%5B";
        else if (*c == ']')
            out += "%5D";
        else
            out += *c;
    }
}

// The patcher's own setting decides when it is not 0: 1 turns the prefix on and other values turn
// it off. With 0 or no patcher, the application object's attribute decides, and without that
// object the answer is no.
bool use_param_prefix(t_object *patcher)
{
    const t_atom_long own = patcher ? jpatcher_getoscuseparamprefix(patcher) : 0;
    if (own != 0)
        return own == 1;
    auto *app = static_cast<t_object *>(gensym("zov")->s_thing);
    return app && object_attr_getlong(app, gensym("oscuseparamprefix")) != 0;
}

// One OSC message: its address, then each value it sets.
long dispatch_message(t_paraminfo *x, const char *bytes, long length)
{
    t_symbol *address = nullptr;
    long argc = 0;
    t_atom *argv = nullptr;
    long set = 0;
    if (osc_util_OSCMessageToZovAtoms(length, bytes, &address, &argc, &argv) == 0 && address) {
        std::vector<t_atom> value = kept_atoms(argc, argv);
        // The names are copied under the lock and matched after it is released, because
        // paraminfo_address calls into the patcher and the lock is taken again below for each
        // match; std::mutex cannot be locked twice by one thread.
        std::vector<t_symbol *> names;
        {
            std::lock_guard<std::mutex> lock(x->state->mutex);
            for (auto &entry : x->state->values)
                names.push_back(entry.first);
        }
        for (t_symbol *name : names) {
            const std::string own = paraminfo_address(&x->ob, name);
            int po = 0, ao = 0;
            // The incoming address is the pattern, so one message can set several names. A partial
            // match does not count, and a message with no kept atoms sets nothing.
            if (value.empty() || osc_match_pattern(address->s_name, own.c_str(), &po, &ao) != OSC_MATCH_FULL)
                continue;
            std::lock_guard<std::mutex> lock(x->state->mutex);
            x->state->values[name] = value;
            x->state->recent = name;
            ++set;
        }
    } else {
        // Called for its side effect: objects already decoded are freed even though the message is
        // not used.
        kept_atoms(argc, argv);
    }
    sysmem_freeptr(argv);
    return set;
}

// A bundle's elements, each a message (bundles inside match nothing).
long dispatch_packet(t_paraminfo *x, const std::string &packet)
{
    const long size = static_cast<long>(packet.size());
    // The length 8 is spelled out because the marker ends in a null byte, which a plain C string
    // would lose.
    if (size < 8 || packet.compare(0, 8, std::string("#bundle\0", 8)) != 0)
        return dispatch_message(x, packet.data(), size);
    long set = 0;
    // Elements start after the 8-byte marker and the 8-byte time tag. Each is a 4-byte size and
    // its content: with a size of 20 at offset 16, the message fills 20 to 39 and the next size is
    // at 40.
    for (long at = 16; at + 4 <= size;) {
        const long n = osc_util_readInt32(packet.data() + at);
        // A size that is not positive or runs past the packet ends the walk; what was set before
        // it stays. Comparing n with the bytes left avoids a sum that could overflow.
        if (n <= 0 || n > size - at - 4)
            break;
        set += dispatch_message(x, packet.data() + at + 4, n);
        at += 4 + n;
    }
    return set;
}

// On the main thread: the received datagrams in order.
void drain_queue(t_paraminfo *x, t_symbol *, short, t_atom *)
{
    long set = 0;
    for (;;) {
        std::string packet;
        {
            // The lock covers just the removal of one packet, so the receiver can go on queueing
            // while the packet is decoded.
            std::lock_guard<std::mutex> lock(x->state->queue_mutex);
            if (x->state->queue.empty())
                break;
            packet = std::move(x->state->queue.front());
            x->state->queue.pop_front();
        }
        set += dispatch_packet(x, packet);
    }
    // One notification covers the whole run however many values changed, so it carries no name.
    if (set > 0)
        object_notify(x, gensym("modified_extern"), nullptr);
}

// On the receiver's thread, with its clients lock held.
void paraminfo_enqueuedgram(t_paraminfo *x, udpdatagram *d)
{
    if (!x || !d || !d->buffer || d->length <= 0)
        return;
    {
        std::lock_guard<std::mutex> lock(x->state->queue_mutex);
        if (x->state->queue.size() >= k_queue_limit)
            return;
        // The bytes are copied, so the queue does not depend on the receiver's buffer after this
        // call.
        x->state->queue.emplace_back(d->buffer, static_cast<size_t>(d->length));
    }
    // Each queued datagram asks for a run. The first run takes everything waiting; later ones may
    // find the queue empty and then notify nobody.
    defer_low(x, fn_cast<method>(drain_queue), nullptr, 0, nullptr);
}

// Fills the caller's packet (its buffer becomes the caller's) with a bundle
// of one message: the most recent value at its address.
void paraminfo_getoscvaluesformostrecentparam(t_paraminfo *x, t_osc_packet *p)
{
    if (!x || !p)
        return;
    t_symbol *recent = nullptr;
    std::vector<t_atom> value;
    {
        // Name and value are copied under one lock so that they belong together; the address and
        // the packet are built after it is released.
        std::lock_guard<std::mutex> lock(x->state->mutex);
        recent = x->state->recent;
        if (recent)
            value = x->state->values[recent];
    }
    // On this and the other early returns the caller's packet is left as it was; it is replaced at
    // the end, once the bundle is complete.
    if (!recent)
        return;
    const std::string address = paraminfo_address(&x->ob, recent);
    t_osc_packet bundle;
    osc_packet_init(&bundle, k_bundle_size, 1, nullptr);
    if (!bundle.buffer)
        return;
    if (osc_util_ZovAtomsToOSCMessage(address.c_str(), static_cast<long>(value.size()), value.data(), &bundle.length,
                                      &bundle.capacity, &bundle.buffer) != 0) {
        osc_packet_freecontents(&bundle);
        return;
    }
    *p = bundle;
}

} // namespace

void paraminfo_setvalue(t_object *o, t_symbol *name, long argc, const t_atom *argv)
{
    t_paraminfo *x = cast(o);
    if (!x || !name)
        return;
    {
        std::lock_guard<std::mutex> lock(x->state->mutex);
        // New names enter the map here alone. Incoming OSC goes through the names already present,
        // so a name has to be set from inside once before OSC can reach it.
        x->state->values[name] = kept_atoms(argc, argv);
        x->state->recent = name;
    }
    // Sent after the lock is released, so that a client can call paraminfo_getvalue from its
    // notification without a deadlock.
    object_notify(x, gensym("modified_intern"), name);
}

std::vector<t_atom> paraminfo_getvalue(t_object *o, t_symbol *name)
{
    t_paraminfo *x = cast(o);
    if (!x)
        return {};
    std::lock_guard<std::mutex> lock(x->state->mutex);
    auto it = x->state->values.find(name);
    return it == x->state->values.end() ? std::vector<t_atom>{} : it->second;
}

// With the prefix "synth/", the name "cutoff" and the parameter prefix on, the result is
// "/synth/param/cutoff": a missing leading slash is added and a trailing one removed from each
// part.
std::string paraminfo_address(t_object *o, t_symbol *name)
{
    t_paraminfo *x = cast(o);
    std::string address;
    t_symbol *prefix = x && x->patcher ? jpatcher_getoscprefix(x->patcher) : nullptr;
    if (prefix && prefix->s_name[0]) {
        if (prefix->s_name[0] != '/')
            address += '/';
        encode_part(address, prefix->s_name);
        if (address.size() > 1 && address.back() == '/')
            address.pop_back();
    }
    if (use_param_prefix(x ? x->patcher : nullptr))
        address += "/param";
    const char *n = name ? name->s_name : "";
    if (*n != '/')
        address += '/';
    encode_part(address, n);
    // The size check keeps a lone "/" from becoming an empty address.
    if (address.size() > 1 && address.back() == '/')
        address.pop_back();
    return address;
}

extern "C" {

void paraminfo_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("paraminfo", fn_cast<method>(paraminfo_new), fn_cast<method>(paraminfo_free),
                           sizeof(t_paraminfo), nullptr, ATOM_VARARGS, 0);
    class_obexoffset_set(c, offsetof(t_paraminfo, obex));
    class_addmethod(c, fn_cast<method>(paraminfo_getoscvaluesformostrecentparam), "getoscvaluesformostrecentparam",
                    ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(paraminfo_enqueuedgram), "enqueuedgram", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    s_class = c;
}

}
