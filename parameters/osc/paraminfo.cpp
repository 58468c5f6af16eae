// The parameter-OSC object: a hub-holding patcher's parameters at their OSC
// addresses, received messages setting them, and their values kept as OSC
// bundles ready to send. The description half is paraminfo_describe.cpp.
#include "parameters/osc/paraminfo_internal.h"

#include "core/object/messages/dispatch.h"
#include "core/symbols/atoms/atom.h"
#include "objects/network/udpdatagram.h"
#include "parameters/hub/param_hub.h"
#include "parameters/record/param_object.h"
#include "patcher/documents/patcher_hierarchy.h"
#include "patcher/record/jpatcher_osc.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/clock.h"
#include "zov/common_symbols.h"
#include "zov/kernel.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/parameter.h"
#include "zov/parameter_api.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/scheduler.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace {

t_class *s_class = nullptr;
// Pre-incremented for each object that gets state, so serials start at 1 and the 0 that
// paraminfo_serial gives for a null object belongs to no real one.
std::atomic<t_atom_long> s_serial{0};

// Set while this thread re-notifies, so that a notification caused by the
// re-notification is not sent again; another thread's changes still are.
thread_local bool t_renotifying = false;

// The incoming method table: the suffix, its length with the ending zero,
// and whether it sets the normalized value.
struct osc_method {
    const char *suffix;
    long length;
    bool normalized;
};
// The order matters: reached() reports index + 1 as the setter kind, so entry 0 has to stay raw
// (1) and entry 1 normalized (2).
const osc_method k_methods[] = {{"/raw", 5, false}, {"/normalized", 12, true}};

constexpr double k_bad_number_interval_ms = 1000;
constexpr size_t k_bad_number_shown = 100; // bytes of the text

t_symbol *sym(const char *s)
{
    return gensym(s);
}

bool host_mode()
{
    return (zov_target_flags_get() & ZOV_TARGET_ZFD) != 0;
}

t_object *app()
{
    return static_cast<t_object *>(sym("zov")->s_thing);
}

// Reads 0 when no application object is bound to the symbol, which the callers take as the first
// value mode or as off.
t_atom_long app_long(const char *name)
{
    return app() ? object_attr_getlong(app(), sym(name)) : 0;
}

// Gathers the patcher and application settings that routes depend on. ensure_routes compares this
// snapshot with the one the routes were built from, so a change here is noticed without any
// notification. Settings kept on a record are not part of it; a change to those has to go through
// routes_changed or a removal.
paraminfo_context current_context(t_paraminfo *x)
{
    paraminfo_context c;
    c.prefix = jpatcher_getoscprefix(x->patcher);
    c.useparam = paraminfo_use_param_prefix(x);
    c.patcher_mode = jpatcher_getoscvaluemode(x->patcher);
    c.app_mode = app_long("oscvaluemode");
    c.patcher_enabled = jpatcher_getoscenableddefault(x->patcher);
    c.app_enabled = app_long("oscparamenableddefault");
    return c;
}

// A null name, an empty one and the literal "<default>" all count as no custom name, which makes
// route_for fall back to the long name.
bool custom_name(const t_param_object *r)
{
    const t_symbol *n = r->parameter_osc_name;
    return n && n->s_name[0] && std::strcmp(n->s_name, "<default>") != 0;
}

// Three levels, the first that decides wins: record, patcher, application. The codes differ
// between levels: 0 on a record means off, while 0 on the patcher means ask the application and 2
// means off. A record holding neither 0 nor 1 defers to the patcher.
bool enabled_for(const t_param_object *r, const paraminfo_context &c)
{
    if (r->parameter_osc_enabled == 1)
        return true;
    if (r->parameter_osc_enabled != 0)
        return false;
    if (c.patcher_enabled == 1)
        return true;
    if (c.patcher_enabled == 2)
        return false;
    return c.app_enabled != 0;
}

// Record and patcher store the mode one higher than its enum value, keeping 0 for "inherit"; the
// application stores it directly. With the record at 0 and the patcher at 3 the result is mode 2;
// with both at 0 an application value of 2 is also mode 2. Anything out of range falls back to
// raw.
long mode_for(const t_param_object *r, const paraminfo_context &c)
{
    t_atom_long m = r->parameter_osc_valuemode ? r->parameter_osc_valuemode - 1
                    : c.patcher_mode           ? c.patcher_mode - 1
                                               : c.app_mode;
    return m < 0 || m > PARAMINFO_VALUEMODE_BOTH ? static_cast<long>(PARAMINFO_VALUEMODE_RAW) : static_cast<long>(m);
}

// Joins prefix, middle and name with a leading slash added where one is lacking. Prefix "synth",
// middle "/param" and name "cut[1]" give "/synth/param/cut%5B1%5D"; without a prefix or middle,
// "gain" gives "/gain". The middle is added as it is, so it has to bring its own slash.
std::string make_address(t_symbol *prefix, const char *middle, const char *name)
{
    std::string a;
    if (prefix && prefix->s_name[0]) {
        if (prefix->s_name[0] != '/')
            a += '/';
        paraminfo_append_escaped(a, prefix->s_name);
    }
    a += middle;
    if (name[0] != '/')
        a += '/';
    paraminfo_append_escaped(a, name);
    return a;
}

// A custom name replaces the long name and also switches off the "/param" part, whatever the
// prefix setting says. The key is the escaped name alone, without prefix or "/param". The record
// needs a long name here; records_by_name lets through no record without one.
paraminfo_route route_for(const t_param_object *r, const paraminfo_context &c)
{
    paraminfo_route route;
    route.enabled = enabled_for(r, c);
    route.mode = mode_for(r, c);
    route.custom = custom_name(r);
    route.param = !route.custom && c.useparam;
    route.type = r->parameter_type;
    const char *name = route.custom ? r->parameter_osc_name->s_name : r->parameter_longname->s_name;
    route.address = make_address(c.prefix, route.param ? "/param" : "", name);
    paraminfo_append_escaped(route.key, name);
    return route;
}

// The hub's records by long name, the first of a name answering.
std::unordered_map<t_symbol *, t_param_object *> records_by_name(t_paraminfo *x)
{
    std::unordered_map<t_symbol *, t_param_object *> out;
    t_object *hub = paraminfo_getparamhub(x);
    if (!param_hub_is(hub))
        return out;
    auto *h = reinterpret_cast<t_param_hub *>(hub);
    if (!h->current || !h->current->records)
        return out;
    for (t_param_object *r : param_hub_records(h->current->records))
        if (r && r->parameter_longname)
            out.emplace(r->parameter_longname, r);
    return out;
}

// Rebuilds the routes outside the lock and swaps them in under it.
void rebuild_routes(t_paraminfo *x, const paraminfo_context &c)
{
    paraminfo_state *s = x->state;
    const std::vector<t_symbol *> names = paraminfo_known_names(x);
    const auto records = records_by_name(x);
    std::unordered_map<t_symbol *, paraminfo_route> routes;
    std::unordered_map<std::string, std::vector<std::pair<t_symbol *, int>>> by_address;
    for (t_symbol *n : names) {
        auto r = records.find(n);
        // A known name whose record is gone or has no owner gets no route. It stays in the known
        // list, and paraminfo_route_of answers false for it.
        if (r == records.end() || !r->second->owner)
            continue;
        paraminfo_route route = route_for(r->second, c);
        // The suffixed addresses are accepted in every mode, but the bare address only in the two
        // modes that give it a meaning. With "/cutoff" in normalized mode, "/cutoff" and
        // "/cutoff/normalized" reach setter 2 and "/cutoff/raw" reaches setter 1. Parameters
        // sharing an address are collected in one list, so a message to it sets all of them.
        if (route.enabled) {
            if (route.mode == PARAMINFO_VALUEMODE_RAW || route.mode == PARAMINFO_VALUEMODE_NORMALIZED)
                by_address[route.address].emplace_back(n, route.mode == PARAMINFO_VALUEMODE_RAW ? 1 : 2);
            by_address[route.address + "/raw"].emplace_back(n, 1);
            by_address[route.address + "/normalized"].emplace_back(n, 2);
        }
        // Disabled parameters keep a route too, so finding a route is not enough: callers have to
        // look at its enabled flag as well.
        routes.emplace(n, std::move(route));
    }
    std::lock_guard<std::mutex> lock(s->lock);
    s->routes.swap(routes);
    s->by_address.swap(by_address);
    s->context = c;
    s->routes_valid = true;
}

// Marks the tables stale without rebuilding them; the work is left to the next ensure_routes. It
// takes the state lock, so code already holding that lock clears routes_valid directly, as
// forget_locked does.
void routes_changed(t_paraminfo *x)
{
    std::lock_guard<std::mutex> lock(x->state->lock);
    x->state->routes_valid = false;
}

// Routes are only worked out with the settings as they are now.
void ensure_routes(t_paraminfo *x)
{
    // The settings are read before the lock is taken, as reading them calls into the patcher and
    // the application object.
    const paraminfo_context c = current_context(x);
    {
        std::lock_guard<std::mutex> lock(x->state->lock);
        if (x->state->routes_valid && x->state->context == c)
            return;
    }
    rebuild_routes(x, c);
}

void renotify(t_paraminfo *x, t_symbol *msg, void *data)
{
    if (t_renotifying)
        return;
    t_renotifying = true;
    object_notify(x, msg, data);
    t_renotifying = false;
}

// Without these, a pattern matches exactly the address it spells.
bool has_wildcards(const char *pattern)
{
    return std::strpbrk(pattern, "*?[]{}#") != nullptr || std::strstr(pattern, "//") != nullptr;
}

// Strings arrive as string objects: owners of other than numbers take
// symbols.
void strings_to_symbols(long argc, t_atom *argv)
{
    for (long i = 0; i < argc; ++i)
        if (atom_gettype(argv + i) == ATOM_OBJECT)
            if (auto *o = static_cast<t_object *>(atom_getobj(argv + i));
                o && object_classname(o) == sym("string")) {
                // The symbol has to be made before the object is freed, because the text pointer
                // belongs to the object. Once the atom holds a symbol, free_objects passes over it
                // and the string is not freed twice.
                t_symbol *text = sym(string_getptr(reinterpret_cast<t_string *>(o)));
                object_free(o);
                atom_setsym(argv + i, text);
            }
}

// The arguments as a number's setter reads them: each string read as its
// text's number, as a symbol would be, without becoming one, so that what
// a peer sends is forgotten with its datagram. The setter reads the first
// value: when it is a string that holds no number, its text is left in bad.
std::vector<t_atom> strings_to_numbers(long argc, const t_atom *argv, const char **bad)
{
    // Works on a copy: the caller's atoms keep their string objects, which may still be needed for
    // symbol setters and are freed later by free_objects. The pointer left in bad points into one
    // of those objects and lasts only as long as it does.
    std::vector<t_atom> out(argv, argv + argc);
    *bad = nullptr;
    for (t_atom &a : out)
        if (atom_gettype(&a) == ATOM_OBJECT)
            if (auto *o = static_cast<t_object *>(atom_getobj(&a)); o && object_classname(o) == sym("string")) {
                const char *text = string_getptr(reinterpret_cast<t_string *>(o));
                double v = 0;
                // Only the first element can set bad, since that is the value the setter reads. A
                // later string without a number does not stop the message. Null text is reported
                // as an empty string, so that bad is still non-null and the caller sees the
                // failure.
                if (!atom_text_tofloat(text, &v) && &a == out.data())
                    *bad = text ? text : "";
                atom_setfloat(&a, v);
            }
    return out;
}

// Whether the setter the name is reached with reads numbers.
bool takes_numbers(t_paraminfo *x, t_symbol *name, int kind)
{
    t_parameter_info info{};
    // The normalized setter reads a float whatever the parameter's type, so kind 2 needs no
    // lookup. For raw values the type decides, and a name whose info cannot be had is treated as
    // taking symbols.
    return kind == 2 || (parameter_api_getinfo(x->patcher, name, &info) == ERR_NONE && info.type >= PARAM_TYPE_FLOAT &&
                         info.type <= PARAM_TYPE_ENUM);
}

void free_objects(long argc, t_atom *argv)
{
    for (long i = 0; i < argc; ++i)
        if (atom_gettype(argv + i) == ATOM_OBJECT)
            if (void *o = atom_getobj(argv + i))
                object_free(o);
}

// A value that is not a number a parameter can take.
bool has_nonfinite(long argc, const t_atom *argv)
{
    // Looks at float atoms only; integers, symbols and objects pass. A single infinity or NaN
    // anywhere in the list is enough for set_reached to drop the whole message.
    for (long i = 0; i < argc; ++i)
        if (atom_gettype(argv + i) == ATOM_FLOAT && !std::isfinite(atom_getfloat(argv + i)))
            return true;
    return false;
}

// Returns 1 for the call made, without looking at the setter's error code, so the totals built
// from it count setters called and not values accepted. Flagging the name makes the next
// paraminfo_updatevalues rebuild its bundle.
long call_setter(t_paraminfo *x, t_symbol *name, bool normalized, long argc, t_atom *argv)
{
    if (normalized)
        paraminfo_setnormalizedvalue(x->patcher, name, argc, argv);
    else
        paraminfo_setscaledvalue(x->patcher, name, argc, argv);
    paraminfo_flagparamforupdate(x, name);
    return 1;
}

// The names an address reaches, each with the setter it calls (1 raw, 2
// normalized): literal addresses through the table, patterns through the
// matcher, each known name in turn. Read from the address's bytes, so that
// an address nobody knows leaves nothing behind.
std::vector<std::pair<t_symbol *, int>> reached(t_paraminfo *x, const char *address)
{
    // Has to come before the lock below, since it takes the same lock itself.
    ensure_routes(x);
    std::vector<std::pair<t_symbol *, int>> hits;
    // Matching reads nothing but the routes: it runs under the lock, the
    // setters after it.
    std::lock_guard<std::mutex> lock(x->state->lock);
    if (!has_wildcards(address)) {
        // A literal address is one hash lookup, and its hits come in the order the names are
        // known. An address nobody has gives an empty list.
        auto found = x->state->by_address.find(address);
        if (found != x->state->by_address.end())
            hits = found->second;
        return hits;
    }
    std::string with_suffix;
    for (t_symbol *n : x->state->known) {
        auto r = x->state->routes.find(n);
        if (r == x->state->routes.end() || !r->second.enabled)
            continue;
        const paraminfo_route &route = r->second;
        int po = 0, ao = 0;
        if ((route.mode == PARAMINFO_VALUEMODE_RAW || route.mode == PARAMINFO_VALUEMODE_NORMALIZED) &&
            osc_match_pattern(address, route.address.c_str(), &po, &ao) == OSC_MATCH_FULL) {
            // One pattern gives at most one hit for each parameter: the bare address is tried
            // first, and a match there skips the suffixes.
            hits.emplace_back(n, route.mode == PARAMINFO_VALUEMODE_RAW ? 1 : 2);
            continue;
        }
        for (int k = 0; k < 2; ++k) {
            with_suffix = route.address + k_methods[k].suffix;
            if (osc_match_pattern(address, with_suffix.c_str(), &po, &ao) == OSC_MATCH_FULL) {
                hits.emplace_back(n, k + 1);
                break;
            }
        }
    }
    return hits;
}

// A peer can send a bad number in every datagram: for each parameter the
// warning is posted at most once a second, telling how many were not shown.
void warn_bad_number(t_paraminfo *x, t_symbol *name, const char *text)
{
    double now = 0;
    clock_getftime(&now);
    long left_out = 0;
    {
        std::lock_guard<std::mutex> lock(x->state->lock);
        auto [w, first] = x->state->bad_numbers.try_emplace(name);
        // The last test lets the warning through when the clock reads earlier than the last post,
        // which would otherwise mute it until the time caught up. Posted at 5000 ms, a bad number
        // at 5400 is only counted; one at 6100 is posted with "1 more not shown", and the count
        // starts again from 0.
        if (!first && now - w->second.posted < k_bad_number_interval_ms && now >= w->second.posted) {
            ++w->second.left_out;
            return;
        }
        left_out = w->second.left_out;
        w->second = {now, 0};
    }
    // Shown cut short: a datagram can carry 64 KB of text.
    size_t n = std::strlen(text);
    if (n > k_bad_number_shown) {
        n = k_bad_number_shown;
        // Steps back while the first byte left out is a UTF-8 continuation byte, so that no
        // character is cut in half. If a two-byte character sits at bytes 99 and 100, the text is
        // cut to 99 bytes and the whole character is left out.
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
    }
    const int shown = static_cast<int>(n);
    if (left_out)
        warn("%.*s: bad number (%ld more not shown)", shown, text, left_out);
    else
        warn("%.*s: bad number", shown, text);
}

// Passes the same arguments to each hit in turn and returns how many setters were called. All or
// nothing for bad floats: the check runs before the first setter, so a message is not applied to
// some parameters and refused by others.
long set_reached(t_paraminfo *x, const std::vector<std::pair<t_symbol *, int>> &hits, long argc, t_atom *argv)
{
    if (has_nonfinite(argc, argv))
        return 0;
    long calls = 0;
    for (auto [name, kind] : hits)
        calls += call_setter(x, name, kind == 2, argc, argv);
    // Whatever route set them, the all-values packet no longer holds them.
    if (calls)
        paraminfo_invalidatecache(x);
    return calls;
}

// Decoded arguments, their strings still string objects: numbers for the
// setters that read numbers, symbols for the others.
long set_decoded(t_paraminfo *x, const std::vector<std::pair<t_symbol *, int>> &hits, long argc, t_atom *argv)
{
    std::vector<std::pair<t_symbol *, int>> numeric, other;
    for (const auto &hit : hits)
        (takes_numbers(x, hit.first, hit.second) ? numeric : other).push_back(hit);
    long calls = 0;
    if (!numeric.empty()) {
        // A value the parameter cannot take sets nothing: the datagram
        // leaves only the warning behind.
        const char *bad = nullptr;
        // The numeric group has to be served first. strings_to_symbols below frees the string
        // objects that this conversion reads and that bad points into.
        std::vector<t_atom> numbers = strings_to_numbers(argc, argv, &bad);
        if (bad)
            for (const auto &hit : numeric)
                warn_bad_number(x, hit.first, bad);
        else
            calls += set_reached(x, numeric, argc, numbers.data());
    }
    if (!other.empty()) {
        strings_to_symbols(argc, argv);
        calls += set_reached(x, other, argc, argv);
    }
    return calls;
}

bool known_any(t_paraminfo *x)
{
    std::lock_guard<std::mutex> lock(x->state->lock);
    return !x->state->known.empty();
}

// The caller holds the state lock. Both cached results go together: the all-values packet and the
// description.
void invalidate_locked(paraminfo_state *s)
{
    s->allvalues_valid = false;
    s->description_valid = false;
}

// The caller holds the state lock. The cached bundle is moved to freed and not released here, so
// that the caller can free it after unlocking. The name leaves the cache, the refresh set, the
// warning table and the known list, and the order of the remaining names is kept.
void forget_locked(paraminfo_state *s, t_symbol *name, std::vector<t_osc_packet> &freed)
{
    auto c = s->cache.find(name);
    if (c != s->cache.end()) {
        freed.push_back(c->second.bundle);
        s->cache.erase(c);
    }
    s->refresh.erase(name);
    s->bad_numbers.erase(name);
    if (s->known_set.erase(name))
        std::erase(s->known, name);
    s->routes_valid = false;
}

void free_packets(std::vector<t_osc_packet> &packets)
{
    for (t_osc_packet &p : packets)
        osc_packet_freecontents(&p);
}

// The queue timer: each datagram in turn, one "modified_extern" for each
// that set anything.
void clock_tick(t_paraminfo *x)
{
    for (;;) {
        std::string packet;
        {
            std::lock_guard<std::mutex> lock(x->state->queue_lock);
            if (x->state->queue.empty())
                return;
            packet = std::move(x->state->queue.front());
            x->state->queue.pop_front();
        }
        if (paraminfo_FullPacket(x, static_cast<long>(packet.size()), packet.data()) > 0)
            object_notify(x, sym("modified_extern"), nullptr);
    }
}

// Registers for the object's notifications and hands it back, so that it can be assigned in one
// step. Null passes straight through, which lets the lazy getters try again on their next call.
t_object *observe(t_paraminfo *x, t_object *o)
{
    if (o)
        object_attach_byptr_register(x, o, _sym_nobox);
    return o;
}

// Detaches from both the hub and the provider, but clears only the hub pointer: both callers go on
// to free the provider, and need it detached first so that its end is not reported back here.
void forget_hub(t_paraminfo *x)
{
    if (x->hub)
        object_detach_byptr(x, x->hub);
    if (x->provider)
        object_detach_byptr(x, x->provider);
    x->hub = nullptr;
}

void flag_all_and_init(t_paraminfo *x)
{
    paraminfo_flagallparamsforupdate(x);
    x->initialised = 1;
}

void *paraminfo_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<t_paraminfo *>(object_alloc(s_class));
    // In host mode the object is returned without state, patcher or timer. The entry points test
    // for state through usable(), and paraminfo_free leaves early without it, so such an object
    // exists but does nothing.
    if (!x || host_mode())
        return x;
    t_object *given = argc > 0 && atom_gettype(argv) == ATOM_OBJECT ? static_cast<t_object *>(atom_getobj(argv))
                                                                    : nullptr;
    // When the patcher given has a hub holder, the holder takes its place, so everything below
    // looks up addresses and parameters in the patcher that has the hub.
    t_object *holder = given ? jpatcher_get_hubholder_ext(given, 0) : nullptr;
    x->patcher = holder ? holder : given;
    x->serial = ++s_serial;
    x->state = new (std::nothrow) paraminfo_state();
    if (!x->state) {
        object_error(&x->ob, "could not create queue mutex. uh oh.");
        object_free(x);
        return nullptr;
    }
    observe(x, x->patcher);
    paraminfo_getparaminfoprovider(x);
    paraminfo_getparamhub(x);
    x->timer = clock_new(x, fn_cast<method>(clock_tick));
    // A second argument other than 0 asks for all parameters to be flagged at the start. If there
    // is no hub yet, autoinit remembers the wish, and paraminfo_init carries it out when called
    // directly or when a hub is added.
    if (argc > 1 && atom_getlong(argv + 1)) {
        x->autoinit = 1;
        if (x->hub)
            flag_all_and_init(x);
    }
    return x;
}

void paraminfo_free(t_paraminfo *x)
{
    if (!x->state)
        return;
    // Order matters here: notifications are cut off first, then the provider and the timer go, and
    // the state last, because clock_tick and paraminfo_notify both work on it.
    forget_hub(x);
    if (x->patcher)
        object_detach_byptr(x, x->patcher);
    if (x->provider)
        object_free(x->provider);
    x->provider = nullptr;
    if (x->timer)
        object_free(x->timer);
    // The packets are plain buffers that deleting the state would not release, so each one is
    // freed by hand first.
    for (auto &entry : x->state->cache)
        osc_packet_freecontents(&entry.second.bundle);
    osc_packet_freecontents(&x->state->allvalues);
    osc_packet_freecontents(&x->state->description);
    delete x->state;
    x->state = nullptr;
}

// The guard of the public entry points: null for a null object and for one without state, as in
// host mode or when creation failed.
t_paraminfo *usable(t_paraminfo *x)
{
    return x && x->state ? x : nullptr;
}

} // namespace

t_atom_long paraminfo_serial(t_paraminfo *x)
{
    return x ? x->serial : 0;
}

// Returns a copy, so callers can walk the names without the lock while others are added or
// removed. The lock must not be held on entry.
std::vector<t_symbol *> paraminfo_known_names(t_paraminfo *x)
{
    std::lock_guard<std::mutex> lock(x->state->lock);
    return x->state->known;
}

std::unordered_map<t_symbol *, paraminfo_route> paraminfo_current_routes(t_paraminfo *x)
{
    ensure_routes(x);
    std::lock_guard<std::mutex> lock(x->state->lock);
    return x->state->routes;
}

// False means the name has no route at all; true with enabled unset means it is known but switched
// off. The route is copied out, since the table can be swapped as soon as the lock is released.
bool paraminfo_route_of(t_paraminfo *x, t_symbol *name, paraminfo_route &out)
{
    ensure_routes(x);
    std::lock_guard<std::mutex> lock(x->state->lock);
    auto r = x->state->routes.find(name);
    if (r == x->state->routes.end())
        return false;
    out = r->second;
    return true;
}

// The patcher's setting decides unless it is 0: 1 is yes and any other value no. At 0, or without
// a patcher, the application's setting is used.
bool paraminfo_use_param_prefix(t_paraminfo *x)
{
    const t_atom_long own = x->patcher ? jpatcher_getoscuseparamprefix(x->patcher) : 0;
    if (own != 0)
        return own == 1;
    return app_long("oscuseparamprefix") != 0;
}

void paraminfo_append_escaped(std::string &out, const char *text)
{
    for (const char *c = text; *c; ++c) {
        // Square brackets open a character set in OSC patterns, so a name such as "gain[2]" would
        // not match itself if written plainly; it becomes "gain%5B2%5D". Other characters are
        // copied unchanged.
        if (*c == '[')
            out += "%5B";
        else if (*c == ']')
            out += "%5D";
        else
            out += *c;
    }
    // Drops one trailing slash from the whole string built so far, not just from the added text,
    // so a prefix "/synth/" joins the next part without a double slash. A lone "/" is kept.
    if (out.size() > 1 && out.back() == '/')
        out.pop_back();
}

void paraminfo_prepare_packet(t_osc_packet *p)
{
    // An OSC bundle header is 16 bytes: "#bundle" with its ending zero, then an 8-byte time tag. A
    // packet without room for it gets a new buffer, one with room but no header has it written in
    // place, and one that already has a header is left alone so that more can be appended.
    if (!p->buffer || p->capacity < 16)
        osc_packet_init(p, k_paraminfo_bundle_size, 1, nullptr);
    else if (p->length < 16)
        p->length = static_cast<int32_t>(osc_util_writeOSCBundleHeader(p->buffer, nullptr));
}

extern "C" {

void paraminfo_init(t_paraminfo *x)
{
    if (usable(x) && x->autoinit && !x->initialised)
        flag_all_and_init(x);
}

// Moves the observation over when the hub differs, but drops the routes even for the same hub, as
// its records may have changed. Ends with paraminfo_init, which does the first flagging if it was
// waiting for a hub.
void paraminfo_parameter_hub_added(t_paraminfo *x, t_object *hub)
{
    if (!usable(x) || !hub)
        return;
    if (hub != x->hub) {
        if (x->hub)
            object_detach_byptr(x, x->hub);
        x->hub = observe(x, hub);
    }
    routes_changed(x);
    paraminfo_init(x);
}

t_object *paraminfo_getparamhub(t_paraminfo *x)
{
    if (!usable(x))
        return nullptr;
    // Looked up on first use and kept. While the patcher has no hub the pointer stays null, and
    // each call looks again. The hub is only observed here, not owned.
    if (!x->hub && x->patcher) {
        t_object *hub = nullptr;
        object_obex_lookup(x->patcher, sym("_parameter_hub"), &hub);
        x->hub = observe(x, hub);
    }
    return x->hub;
}

t_object *paraminfo_getparaminfoprovider(t_paraminfo *x)
{
    if (!usable(x))
        return nullptr;
    // Unlike the hub, the provider is created here and owned by this object: paraminfo_free and
    // the hub's farewell in paraminfo_notify release it. After the latter, the next call makes a
    // new one.
    if (!x->provider && x->patcher) {
        paraminfoprovider_initclass();
        x->provider = observe(x, static_cast<t_object *>(object_new(_sym_nobox, sym("paraminfoprovider"), x->patcher)));
    }
    return x->provider;
}

long paraminfo_osc_enabled(t_paraminfo *x, t_object *record)
{
    if (!usable(x) || !param_object_is(record))
        return 0;
    return enabled_for(reinterpret_cast<t_param_object *>(record), current_context(x)) ? 1 : 0;
}

long paraminfo_getvaluemode(t_paraminfo *x, t_object *record)
{
    if (!usable(x) || !param_object_is(record))
        return PARAMINFO_VALUEMODE_RAW;
    return mode_for(reinterpret_cast<t_param_object *>(record), current_context(x));
}

// Returns the full length even when the buffer is too small, in the manner of snprintf: an address
// of 20 characters with size 8 writes 7 characters and a zero and returns 20. A null buffer just
// measures.
long paraminfo_makeaddrwithpatchernameandpfx(t_paraminfo *x, t_symbol *name, const char *middle, char *buffer,
                                             long size)
{
    if (!usable(x) || !name)
        return 0;
    const std::string a = make_address(jpatcher_getoscprefix(x->patcher), middle ? middle : "", name->s_name);
    if (buffer && size > 0) {
        const size_t n = std::min(a.size(), static_cast<size_t>(size - 1));
        std::memcpy(buffer, a.data(), n);
        buffer[n] = 0;
    }
    return static_cast<long>(a.size());
}

// On the receiver's thread: only the queue is touched.
void paraminfo_enqueue_dgram(t_paraminfo *x, t_object *datagram)
{
    auto *d = reinterpret_cast<udpdatagram *>(datagram);
    if (!usable(x) || !d || !d->buffer || d->length <= 0)
        return;
    {
        std::lock_guard<std::mutex> lock(x->state->queue_lock);
        // Datagrams are dropped, not waited for, once the queue holds more than
        // PARAMINFO_QUEUE_LIMIT. This bounds the memory used when packets arrive faster than the
        // timer handles them.
        if (x->state->queue.size() > PARAMINFO_QUEUE_LIMIT)
            return;
        // The bytes are copied, so the queue does not depend on how long the datagram object
        // lives.
        x->state->queue.emplace_back(d->buffer, static_cast<size_t>(d->length));
    }
    clock_delay(static_cast<t_clock *>(x->timer), 0);
}

// Returns how many setters the packet called, which clock_tick uses to decide whether to notify. A
// size that is not a multiple of 4 is reported, and handling goes on. Data that does not begin
// with "#bundle" and its zero is taken as a single message.
long paraminfo_FullPacket(t_paraminfo *x, long size, const char *data)
{
    if (!usable(x) || size <= 0 || !data)
        return 0;
    if (size % 4)
        object_error(&x->ob, "malformed bundle: size is not a multiple of 4 bytes");
    if (!known_any(x))
        return 0;
    paraminfo_invalidatecache(x);
    if (size < 8 || std::memcmp(data, "#bundle", 8) != 0)
        return paraminfo_dispatchoscmsg(x, size, data);
    long calls = 0;
    // Each element is a 32-bit length followed by that many bytes, starting after the 16-byte
    // header. In a 40-byte bundle holding one 20-byte message, the length is read at 16, the
    // message at 20, and at becomes 40, which ends the loop.
    for (long at = 16; size > 16 && at + 4 <= size;) {
        const long n = osc_util_readInt32(data + at);
        // Compared by subtraction, so that a huge length from the packet cannot overflow the sum.
        // A negative length or one past the end stops the walk; messages already handled keep
        // their effect.
        if (n < 0 || n > size - at - 4)
            break;
        if (n > 0)
            calls += paraminfo_dispatchoscmsg(x, n, data + at + 4);
        at += 4 + n;
    }
    return calls;
}

// The arguments are decoded, and their strings made symbols, only for a
// message that reaches a parameter.
long paraminfo_dispatchoscmsg(t_paraminfo *x, long size, const char *message)
{
    // The address is read below as a C string, so there has to be a zero byte within the message;
    // without one, reading would run past its end.
    if (!usable(x) || size <= 0 || !message || !std::memchr(message, 0, static_cast<size_t>(size)))
        return 0;
    const auto hits = reached(x, message);
    if (hits.empty())
        return 0;
    long argc = 0;
    t_atom *argv = nullptr;
    long calls = 0;
    if (osc_util_OSCMessagePayloadToZovAtoms(size, message, &argc, &argv) == ERR_NONE)
        calls = set_decoded(x, hits, argc, argv);
    // Runs whether or not decoding worked: argc and argv start out as 0 and null. Strings already
    // turned into symbols are no longer object atoms, so only the objects still left are freed,
    // and then the array.
    free_objects(argc, argv);
    sysmem_freeptr(argv);
    return calls;
}

// The atoms belong to the caller: they are neither converted nor freed here. Otherwise the path is
// the one of received messages, wildcards and the check for non-finite floats included.
long paraminfo_dispatchmaxmsg(t_paraminfo *x, t_symbol *address, long argc, t_atom *argv)
{
    if (!usable(x) || !address)
        return 0;
    return set_reached(x, reached(x, address->s_name), argc, argv);
}

t_zov_err paraminfo_setscaledvalue(t_object *patcher, t_symbol *name, long argc, t_atom *argv)
{
    if (argc < 1 || !argv)
        return ERR_FAILED;
    return parameter_api_setvalue_ext(patcher, name, argc, argv);
}

t_zov_err paraminfo_setnormalizedvalue(t_object *patcher, t_symbol *name, long argc, t_atom *argv)
{
    t_parameter_info info{};
    if (argc < 1 || !argv || parameter_api_getinfo(patcher, name, &info) != ERR_NONE || !info.owner ||
        info.type < PARAM_TYPE_FLOAT || info.type > PARAM_TYPE_ENUM)
        return ERR_FAILED;
    // Out-of-range values are pulled in, so 1.7 sets 1.0, and infinities end up at 0 or 1. NaN
    // compares false with both bounds and comes through clamp unchanged, which is what the test
    // below catches.
    double normalized = std::clamp(atom_getfloat(argv), 0.0, 1.0);
    if (!std::isfinite(normalized))
        return ERR_FAILED;
    double real = 0;
    return object_parameter_value_set(info.owner, PARAMETER_VALUE_NORMALISED, &normalized, &real, 1);
}

// Marks the name for the next rebuild of its bundle and makes it the most recent parameter. The
// first time, it also joins the known list, whose order decides the order in the all-values
// packet, and the routes go stale because they lack it. Takes the lock, so it must not be called
// while holding it.
void paraminfo_flagparamforupdate(t_paraminfo *x, t_symbol *name)
{
    if (!usable(x) || !name)
        return;
    paraminfo_state *s = x->state;
    std::lock_guard<std::mutex> lock(s->lock);
    s->refresh.insert(name);
    if (s->known_set.insert(name).second) {
        s->known.push_back(name);
        s->routes_valid = false;
    }
    s->recent = name;
}

void paraminfo_flagallparamsforupdate(t_paraminfo *x)
{
    t_object *hub = paraminfo_getparamhub(x);
    if (!hub)
        return;
    auto *names = static_cast<t_atomarray *>(object_method(hub, sym("api_getparamnames"), reinterpret_cast<void *>(255)));
    if (!names)
        return;
    long n = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(names, &n, &av);
    for (long i = 0; i < n; ++i)
        if (atom_gettype(av + i) == ATOM_SYMBOL)
            paraminfo_flagparamforupdate(x, atom_getsym(av + i));
    // The array of names is the caller's to release. The routes are marked stale separately,
    // because flagging a name that is already known leaves them as they are.
    object_free(names);
    routes_changed(x);
}

void paraminfo_removeparam(t_paraminfo *x, t_symbol *name)
{
    if (!usable(x) || !name)
        return;
    std::vector<t_osc_packet> freed;
    {
        std::lock_guard<std::mutex> lock(x->state->lock);
        forget_locked(x->state, name, freed);
    }
    free_packets(freed);
}

// For a caller that already holds the state lock; taking it again on the same thread would be
// undefined for this mutex. The freed packets are therefore released while the caller still holds
// it.
void paraminfo_removeparam_nolock(t_paraminfo *x, t_symbol *name)
{
    if (!usable(x) || !name)
        return;
    std::vector<t_osc_packet> freed;
    forget_locked(x->state, name, freed);
    free_packets(freed);
}

void paraminfo_invalidatecache(t_paraminfo *x)
{
    if (!usable(x))
        return;
    std::lock_guard<std::mutex> lock(x->state->lock);
    invalidate_locked(x->state);
}

// Each flagged parameter's messages go into a new buffer built outside the
// lock, which replaces the cached one under it: a reader copying the old
// buffer meanwhile never sees a half-written one.
void paraminfo_updatevalues(t_paraminfo *x)
{
    if (!usable(x))
        return;
    paraminfo_state *s = x->state;
    std::vector<t_symbol *> names;
    {
        std::lock_guard<std::mutex> lock(s->lock);
        if (s->refresh.empty())
            return;
        // The set is taken and emptied in one locked step, so a parameter flagged again while its
        // bundle is being built goes into the new set and is done on the next call.
        names.assign(s->refresh.begin(), s->refresh.end());
        s->refresh.clear();
    }
    ensure_routes(x);
    std::vector<t_osc_packet> freed;
    for (t_symbol *name : names) {
        paraminfo_route route;
        if (!paraminfo_route_of(x, name, route) || !route.enabled)
            continue;
        paraminfo_cached fresh;
        osc_packet_init(&fresh.bundle, k_paraminfo_bundle_size, 1, nullptr);
        if (!fresh.bundle.buffer)
            continue;
        const long m = route.mode;
        // The bare raw address is used only in raw mode. In the mode for both, a float parameter
        // at "/cutoff" gets two messages, "/cutoff/raw" and "/cutoff/normalized", and count
        // becomes 2.
        if (m == PARAMINFO_VALUEMODE_RAW || m == PARAMINFO_VALUEMODE_RAW_SUFFIX || m == PARAMINFO_VALUEMODE_BOTH) {
            long ac = 0;
            t_atom *av = nullptr;
            parameter_api_getvalue_ext(x->patcher, name, &ac, &av);
            const std::string a = route.address + (m == PARAMINFO_VALUEMODE_RAW ? "" : "/raw");
            if (osc_util_ZovAtomsToOSCMessage(a.c_str(), ac, av, &fresh.bundle.length, &fresh.bundle.capacity,
                                              &fresh.bundle.buffer) == ERR_NONE)
                ++fresh.count;
            sysmem_freeptr(av);
        }
        const bool numeric = route.type == PARAM_TYPE_FLOAT || route.type == PARAM_TYPE_INT;
        // Relies on the order of the mode enum: every mode from normalized upwards sends this
        // message. Only float and int parameters have one, so an enum parameter in normalized mode
        // gets no message, and readers skip its bundle by its length.
        if (numeric && m >= PARAMINFO_VALUEMODE_NORMALIZED) {
            long ac = 0;
            t_atom *av = nullptr;
            if (parameter_api_getnormalizedvalue(x->patcher, name, &ac, &av) == ERR_NONE) {
                const std::string a = route.address + (m == PARAMINFO_VALUEMODE_NORMALIZED ? "" : "/normalized");
                if (osc_util_ZovAtomsToOSCMessage(a.c_str(), ac, av, &fresh.bundle.length, &fresh.bundle.capacity,
                                                  &fresh.bundle.buffer) == ERR_NONE)
                    ++fresh.count;
            }
            sysmem_freeptr(av);
        }
        std::lock_guard<std::mutex> lock(s->lock);
        // The name may have been removed while the bundle was being built without the lock.
        // Storing it then would bring back a cache entry for a parameter that is gone.
        if (!s->known_set.count(name)) {
            freed.push_back(fresh.bundle);
            continue;
        }
        paraminfo_cached &slot = s->cache[name];
        // After the swap, fresh holds the previous bundle, with no buffer if the slot was just
        // created. It is freed after the loop and not under the lock.
        std::swap(slot, fresh);
        if (fresh.bundle.buffer)
            freed.push_back(fresh.bundle);
    }
    free_packets(freed);
    paraminfo_invalidatecache(x);
}

// Replaces whatever the caller's packet held. A valid cached packet is simply cloned; otherwise
// the packet is put together from the single bundles and a copy kept for the next caller.
void paraminfo_getoscvaluesforallparams(t_paraminfo *x, t_osc_packet *p)
{
    if (!usable(x) || !p || !paraminfo_getparamhub(x))
        return;
    paraminfo_state *s = x->state;
    {
        std::lock_guard<std::mutex> lock(s->lock);
        if (s->allvalues_valid) {
            osc_packet_clonetoexisting(p, &s->allvalues);
            return;
        }
    }
    osc_packet_freecontents(p);
    osc_packet_init(p, k_paraminfo_bundle_size, 1, nullptr);
    paraminfo_updatevalues(x);
    t_osc_packet old{};
    {
        std::lock_guard<std::mutex> lock(s->lock);
        for (t_symbol *name : s->known) {
            auto c = s->cache.find(name);
            // Only the messages are appended, since the packet has its own header: a 44-byte
            // bundle gives the 28 bytes from offset 16. One of 16 bytes or fewer has no messages.
            if (c != s->cache.end() && c->second.bundle.length > 16)
                osc_packet_appendptr(p, c->second.bundle.length - 16, c->second.bundle.buffer + 16);
        }
        // The old packet is set aside to be freed after unlocking, and a blank one takes the
        // clone.
        old = s->allvalues;
        s->allvalues = t_osc_packet{};
        osc_packet_clonetoexisting(&s->allvalues, p);
        // The lengths differ if the copy could not be made in full; the cache then stays invalid
        // and the next call builds the packet again.
        s->allvalues_valid = s->allvalues.length == p->length;
    }
    osc_packet_freecontents(&old);
}

void paraminfo_getoscvaluesformostrecentparam(t_paraminfo *x, t_osc_packet *p)
{
    if (!usable(x) || !p || !paraminfo_getparamhub(x))
        return;
    paraminfo_updatevalues(x);
    std::lock_guard<std::mutex> lock(x->state->lock);
    // With no recent parameter, or none with a bundle, the caller's packet is left as it was.
    if (!x->state->recent)
        return;
    auto c = x->state->cache.find(x->state->recent);
    if (c != x->state->cache.end() && c->second.bundle.buffer)
        osc_packet_clonetoexisting(p, &c->second.bundle);
}

void paraminfo_getoscvaluesforparams(t_paraminfo *x, t_osc_packet *p, long argc, t_atom *argv)
{
    if (!usable(x) || !p || !paraminfo_getparamhub(x))
        return;
    paraminfo_updatevalues(x);
    std::lock_guard<std::mutex> lock(x->state->lock);
    // Unlike the all-values getter, this adds to what the packet already holds. Names follow in
    // the order of the arguments; atoms that are not symbols and names without a bundle are
    // skipped, and a name given twice is added twice.
    paraminfo_prepare_packet(p);
    for (long i = 0; i < argc && argv; ++i) {
        if (atom_gettype(argv + i) != ATOM_SYMBOL)
            continue;
        auto c = x->state->cache.find(atom_getsym(argv + i));
        if (c != x->state->cache.end() && c->second.bundle.length > 16)
            osc_packet_appendptr(p, c->second.bundle.length - 16, c->second.bundle.buffer + 16);
    }
}

void paraminfo_notify(t_paraminfo *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    if (!usable(x) || !msg)
        return;
    // Acts whoever the sender is and does not return, so the tests below still see the message.
    if (msg == sym("loadbang_start")) {
        x->autoinit = 1;
        if (paraminfo_getparamhub(x) && !x->initialised)
            flag_all_and_init(x);
    }
    if (msg == sym("parameter_hub_added") && sender && sender != x->patcher) {
        paraminfo_parameter_hub_added(x, static_cast<t_object *>(sender));
        return;
    }
    if (sender && sender == x->patcher) {
        if (msg == _sym_attr_modified) {
            // Every OSC setting of the patcher changes addresses, modes or
            // which parameters take part (null: the enabled default).
            t_symbol *name = data ? static_cast<t_symbol *>(object_method(data, _sym_getname)) : nullptr;
            if (!name || std::strncmp(name->s_name, "osc", 3) == 0) {
                routes_changed(x);
                paraminfo_flagallparamsforupdate(x);
                paraminfo_invalidatecache(x);
            }
        } else if (msg == sym("aftersnapshotrestore")) {
            paraminfo_flagallparamsforupdate(x);
            paraminfo_invalidatecache(x);
            renotify(x, msg, data);
        }
        return;
    }
    if (!sender || sender != x->hub)
        return;
    if (msg == sym("param_modify") && data) {
        // The data is an array of pointers: the record first, then the symbol of the attribute
        // that changed.
        void **block = static_cast<void **>(data);
        auto *r = static_cast<t_param_object *>(block[0]);
        auto *attr = static_cast<t_symbol *>(block[1]);
        if (!param_object_is(r) || !attr || !r->parameter_longname)
            return;
        t_symbol *name = r->parameter_longname;
        if (attr == sym("parameter_bogus")) {
            paraminfo_removeparam(x, name);
            paraminfo_invalidatecache(x);
            renotify(x, msg, data);
        } else if (attr == sym("parameter_osc_enabled")) {
            if (!paraminfo_osc_enabled(x, &r->ob)) {
                {
                    std::lock_guard<std::mutex> lock(x->state->lock);
                    if (x->state->recent == name)
                        x->state->recent = nullptr;
                }
                // The removal drops the cached bundle. paraminfo_updatevalues skips disabled
                // parameters and would not replace it, so the packets would go on carrying the
                // last value. The name is flagged again below and so stays known.
                paraminfo_removeparam(x, name);
            }
            routes_changed(x);
            paraminfo_invalidatecache(x);
            paraminfo_flagparamforupdate(x, name);
        } else if (attr == sym("parameter_osc_name")) {
            routes_changed(x);
            paraminfo_invalidatecache(x);
            paraminfo_flagparamforupdate(x, name);
        } else if (attr == sym("parameter_osc_valuemode")) {
            // Removed first and flagged second; the other way round the removal would erase the
            // flag. The removal also marks the routes stale, and the name comes back at the end of
            // the known list.
            paraminfo_removeparam(x, name);
            paraminfo_flagparamforupdate(x, name);
            paraminfo_invalidatecache(x);
        }
    } else if (msg == sym("parameter_valuemodified")) {
        auto *name = static_cast<t_symbol *>(data);
        paraminfo_route route;
        // Changes to disabled or unrouted parameters are neither cached nor passed on to this
        // object's own observers.
        if (name && paraminfo_route_of(x, name, route) && route.enabled) {
            paraminfo_invalidatecache(x);
            paraminfo_flagparamforupdate(x, name);
            renotify(x, msg, data);
        }
    } else if (msg == sym("param_add")) {
        auto *r = static_cast<t_param_object *>(data);
        if (param_object_is(r) && r->parameter_longname) {
            paraminfo_flagparamforupdate(x, r->parameter_longname);
            paraminfo_invalidatecache(x);
            renotify(x, msg, data);
        }
    } else if (msg == sym("param_remove")) {
        auto *r = static_cast<t_param_object *>(data);
        if (!param_object_is(r))
            return;
        paraminfo_removeparam(x, r->parameter_longname);
        t_symbol *old = nullptr;
        // A renamed record can still be known here under its earlier name, so that one is removed
        // as well.
        if (object_obex_lookupsym(&r->ob, sym("old_longname"), &old) == ERR_NONE && old)
            paraminfo_removeparam(x, old);
        paraminfo_invalidatecache(x);
        renotify(x, msg, data);
    } else if (msg == sym("willfree") || msg == _sym_free) {
        // The provider goes with the hub. Both pointers are then null, so the getters look for a
        // hub and make a provider again when next asked.
        forget_hub(x);
        if (x->provider) {
            object_free(x->provider);
            x->provider = nullptr;
        }
    }
}

void paraminfo_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("paraminfo", fn_cast<method>(paraminfo_new), fn_cast<method>(paraminfo_free),
                           sizeof(t_paraminfo), nullptr, ATOM_VARARGS, 0);
    class_obexoffset_set(c, offsetof(t_paraminfo, obex));
    // In host mode the class is registered without methods, to match the empty objects
    // paraminfo_new returns there.
    if (!host_mode()) {
        struct entry {
            method fn;
            const char *name;
        };
        const entry methods[] = {
            {fn_cast<method>(paraminfo_FullPacket), "FullPacket"},
            {fn_cast<method>(paraminfo_dispatchmaxmsg), "dispatchmaxmsg"},
            {fn_cast<method>(paraminfo_getparamoscbundle), "getparamoscbundle"},
            {fn_cast<method>(paraminfo_getparamoscdictionary), "getparamoscdictionary"},
            {fn_cast<method>(paraminfo_getoscvaluesforallparams), "getoscvaluesforallparams"},
            {fn_cast<method>(paraminfo_getoscvaluesformostrecentparam), "getoscvaluesformostrecentparam"},
            {fn_cast<method>(paraminfo_getoscvaluesforparams), "getoscvaluesforparams"},
            {fn_cast<method>(paraminfo_init), "init"},
            {fn_cast<method>(paraminfo_parameter_hub_added), "parameter_hub_added"},
            {fn_cast<method>(paraminfo_oscquery), "oscquery"},
            {fn_cast<method>(paraminfo_enqueue_dgram), "enqueuedgram"},
            {fn_cast<method>(paraminfo_notify), "notify"},
        };
        for (const entry &m : methods)
            class_addmethod(c, m.fn, m.name, ATOM_PRIVATE, 0);
        for (const char *key : {"FULL_PATH", "CONTENTS", "TYPE", "ACCESS", "VALUE"})
            gensym(key);
    }
    class_register(_sym_nobox, c);
    s_class = c;
}

}
