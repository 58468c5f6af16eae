#include "core/object/messages/outlet_send.h"

#include "core/object/messages/dispatch.h"
#include "core/object/messages/eventcontext.h"
#include "core/object/messages/inlet.h"
#include "core/object/messages/message_debug.h"
#include "core/object/interfaces/patcher_query.h"
#include "core/object/instances/local_tls.h"
#include "core/object/instances/proxy.h"
#include "core/object/interfaces/jpatcher_interface.h"
#include "core/sched/timing/sched_poll.h"
#include "core/sched/timing/scheduler.h"
#include "zov/dataobj.h"
#include "zov/atom.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/eventcontext.h"
#include "zov/kernel.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/qelem.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/systhread.h"
#include "zov/weakptr.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <type_traits>

extern "C" {
std::atomic<int32_t> s_outlet_insideoverflow{0};
extern std::atomic<int32_t> s_outlet_insideoverflow_direct ZOV_DIRECT_ALIAS(s_outlet_insideoverflow);
std::atomic<long> s_outlet_traceoverride{0};
std::atomic<long> g_zov_postobjectcasts{0};
}

namespace {

constexpr const char *kOverflowText = "stack overflow -- outlets are disabled until this message is cleared";

// The data-object classes ("string", "stringwrap", "dictwrap"...).
constexpr t_ptr_uint kClassFlagDataObject = 0x10000000;

constexpr uintptr_t kMiB = 1024 * 1024;
constexpr uintptr_t kMainStackDefault = 8 * kMiB;
constexpr uintptr_t kThreadStackDefault = 512 * 1024;
// Room left below the deepest send for the work its target does (posting,
// dispatch, the stack buffers of other modules). The sanitizers enlarge
// every frame.
#if defined(__SANITIZE_ADDRESS__)
constexpr uintptr_t kStackMargin = 1 * kMiB;
#else
constexpr uintptr_t kStackMargin = 256 * 1024;
#endif

// One per thread; the thread's first send finds its stack limit.
struct send_record {
    t_atom_long depth;         // sends in progress on this thread
    uintptr_t limit;           // a send whose frame is at or below it overflows
    t_object *overflow_owner;  // the owner of the outlet whose send overflowed
    long overflow;             // 1 from the overflow until the outermost send returns
    t_dll *retired;            // connection nodes removed during the sends, chained through d_prev
};

// Before the thread's first send every frame lies below the limit, so the
// stack comparison itself sends the first one the slow way to find it.
constexpr uintptr_t kLimitUnset = UINTPTR_MAX;

// Found at a fixed offset from the thread pointer (local_tls.h).
ZOV_LOCAL_TLS thread_local send_record t_send{0, kLimitUnset, nullptr, 0, nullptr};

// Where this send's frame is: the stack pointer.
[[gnu::always_inline]] inline uintptr_t frame_position()
{
#if defined(__x86_64__)
    uintptr_t sp;
    asm("mov %%rsp, %0" : "=r"(sp));
    return sp;
#else
    return reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
#endif
}

// The thread's real stack bounds; an unlimited (or unknown) main-thread
// limit counts as 8 MiB. Without bounds the limit counts from this frame.
uintptr_t thread_stack_limit(uintptr_t frame)
{
    uintptr_t low = 0;
    uintptr_t size = 0;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        void *addr = nullptr;
        size_t bytes = 0;
        if (pthread_attr_getstack(&attr, &addr, &bytes) == 0) {
            low = reinterpret_cast<uintptr_t>(addr);
            size = bytes;
        }
        pthread_attr_destroy(&attr);
    }
    const bool initial_thread = getpid() == gettid();
    if (initial_thread) {
        uintptr_t limit = kMainStackDefault;
        rlimit rl;
        if (getrlimit(RLIMIT_STACK, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY && rl.rlim_cur > 0)
            limit = static_cast<uintptr_t>(rl.rlim_cur);
        if (size > limit) {
            low += size - limit;
            size = limit;
        }
    }
    if (!size || frame <= low || frame > low + size) {
        size = initial_thread ? kMainStackDefault : kThreadStackDefault;
        low = frame > size ? frame - size : 0;
    }
    return low + std::min(kStackMargin, size / 4);
}

// Every send counts as a main-thread send while overdrive is off and every
// scheduler follows the global one.
bool send_counts_as_mainthread()
{
    if (!g_zov_preempt) {
        long count = s_scheduler_count.load(std::memory_order_relaxed) + (s_scheduler_mainthread ? 0 : 1);
        if (count == s_schedulers_chained_to_global.load(std::memory_order_relaxed) + 2)
            return true;
    }
    return systhread_ismainthread() != 0;
}

// The preference is read first: the target flags only matter while it is on.
[[gnu::noinline, gnu::cold]] bool cache_targets_wanted()
{
    return zov_target_flags_get() & (ZOV_TARGET_EDITOR | ZOV_TARGET_EDITOR_NODB);
}

t_ptr_uint class_flags_of(const void *x)
{
    t_class *c = object_class(const_cast<void *>(x));
    return c ? c->c_flags : 0;
}

// The class flags of a sending outlet's owner: one load through the word
// the outlet keeps (clear flags for an outlet without an owner).
[[gnu::always_inline]] inline bool owner_has_proxies(const t_outlet *x)
{
#if defined(__x86_64__)
    // Tested in memory: the compiler would load the word first.
    static_assert(kClassFlagHasProxies <= UINT32_MAX, "the flag lies in the low half");
    bool has;
    asm("testl %2, %1" : "=@ccnz"(has) : "m"(*x->o_ownerclassflags), "i"(kClassFlagHasProxies));
    return has;
#else
    return *x->o_ownerclassflags & kClassFlagHasProxies;
#endif
}

const char *name_of(t_symbol *s)
{
    return s && s->s_name ? s->s_name : "";
}

t_symbol *sym_fixfix()
{
    static t_symbol *const s = gensym("fixfix");
    return s;
}

t_symbol *sym_array()
{
    static t_symbol *const s = gensym("array");
    return s;
}

t_symbol *sym_object()
{
    static t_symbol *const s = gensym("object");
    return s;
}

t_atom_long truncate_toward_zero(double f)
{
    constexpr double kLimit = 9223372036854775808.0; // 2^63
    if (std::isnan(f))
        return 0;
    if (f >= kLimit)
        return std::numeric_limits<t_atom_long>::max();
    if (f <= -kLimit)
        return std::numeric_limits<t_atom_long>::min();
    return static_cast<t_atom_long>(f);
}

bool is_missing(method m)
{
    return !m || m == fn_cast<method>(nullfn) || m == fn_cast<method>(method_false);
}

// own_method when the quick way found no method: the same search, with
// the target validated and a miss reported.
[[gnu::noinline, gnu::cold]] method own_method_slow(void *target, t_symbol *s)
{
    t_class *c;
    if (!dispatch_valid_class(target, &c)) {
        object_error(nullptr, "bad receiver");
        return nullptr;
    }
    messlist *m = c && c->c_messlist ? dispatch_class_entry(target, c, s) : nullptr;
    if (!m || is_missing(m->m_fun)) {
        object_error(target, "doesn't understand \"%s\"", name_of(s));
        return nullptr;
    }
    return m->m_fun;
}

// The target's own method for s (never "free"), reporting a bad target or
// a miss. The target is validated once, here.
[[gnu::always_inline]] inline method own_method(void *target, t_symbol *s)
{
    t_class *c;
    if (dispatch_valid_class(target, &c) && c && c->c_messlist) [[likely]] {
        messlist *m = dispatch_class_entry(target, c, s);
        if (m && !is_missing(m->m_fun)) [[likely]]
            return m->m_fun;
    }
    return own_method_slow(target, s);
}

void free_retired(send_record &r)
{
    while (t_dll *node = r.retired) {
        r.retired = node->d_prev;
        node->d_prev = nullptr;
        node->d_next = nullptr;
        object_free(node);
    }
}

// What the outermost send of a thread finishes: an overflow's unwinding
// and the connection nodes removed while it ran.
[[gnu::noinline]] void finish_outermost(send_record &r)
{
    if (r.overflow) {
        t_object *culprit = r.overflow_owner;
        r.overflow = 0;
        r.overflow_owner = nullptr;
        object_patcher_disableoutlets(culprit);
        s_outlet_insideoverflow.fetch_sub(1);
    }
    if (r.retired)
        free_retired(r);
}

[[gnu::noinline, gnu::cold]] void exit_proxy(t_object *owner, t_atom_long proxied)
{
    proxy_exitoutlet_formaster(owner, proxied);
}

// Steps shared by every way out of a send that got past the entry tests.
[[gnu::always_inline]] inline void finish_send(send_record &r, t_object *owner, t_atom_long proxied)
{
    if (proxied) [[unlikely]]
        exit_proxy(owner, proxied);
    if (r.depth != 1) [[likely]] {
        --r.depth;
        return;
    }
    r.depth = 0;
    if (r.overflow || r.retired)
        finish_outermost(r);
}

[[gnu::noinline, gnu::cold]] bool overflow_blocks(const send_record &r, t_object *owner)
{
    return r.overflow || object_patcher_outletsdisabled(owner);
}

// A relaxed load of the overflow count compared with 0 in one instruction.
[[gnu::always_inline]] inline bool overflow_pending()
{
#if defined(__x86_64__)
    bool pending;
    asm volatile("cmpl $0, %1" : "=@ccne"(pending) : "m"(s_outlet_insideoverflow_direct));
    return pending;
#else
    return s_outlet_insideoverflow_direct.load(std::memory_order_relaxed) != 0;
#endif
}

// While no thread unwinds and no patcher is disabled this is one load.
[[gnu::always_inline]] inline bool overflow_stops(const send_record &r, t_object *owner)
{
    return overflow_pending() && overflow_blocks(r, owner);
}

// The stack comparison found the frame at or below the limit: the first
// send of the thread sets the limit and compares again.
[[gnu::noinline, gnu::cold]] bool stack_exhausted(send_record &r, uintptr_t frame)
{
    if (r.limit == kLimitUnset)
        r.limit = thread_stack_limit(frame);
    return frame <= r.limit;
}

// Whether the newest entry of the message stack is a send of this owner.
bool top_entry_sent_by(t_object *stack, t_object *owner)
{
    if (!stack || !owner)
        return false;
    void *top = object_method_imp(stack, gensym("getstacktop"), nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr);
    return top && object_method_imp(top, _sym_getsrc, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                    nullptr) == owner;
}

void show_monitor(t_dll *c, t_symbol *s, long ac, t_atom *av)
{
    t_object *monitor = nullptr;
    if (object_obex_lookup(c, _sym_monitor, &monitor) == ERR_NONE && monitor)
        object_method_imp(monitor, _sym_monitor, s, reinterpret_cast<void *>(static_cast<t_ptr_int>(ac)), av,
                          nullptr, nullptr, nullptr, nullptr, nullptr);
}

// The debugger's part of a send while it applies (step 7). Sends that it
// does not apply to carry a null frame.
struct send_frame {
    t_outlet *x;
    t_object *stack; // the message stack
    bool aborted;
};

// What a send does around each target: the monitor, then the debugger.
// False when the debugger asks the send to stop.
[[gnu::noinline]] bool look(send_frame *tf, t_dll *c, t_symbol *s, long ac, t_atom *av, bool monitored = true)
{
    if (monitored && (c->d_flags & 1))
        show_monitor(c, s, ac, av);
    if (tf) {
        message_debug_outlet_target(tf->stack, nullptr, c);
        if (s_msg_debug_wantabort.load(std::memory_order_relaxed)) {
            tf->aborted = true;
            return false;
        }
    }
    return true;
}

// Connection flags: bit 0 a monitor looks at each message; the kernel's
// own mark of a node that outlet_rm removed during a send.
constexpr t_ptr_int kConnectionRetired = t_ptr_int(1) << 30;
constexpr t_ptr_int kLookedOrRetired = 1 | kConnectionRetired;

// Whether a target is looked at before it is called: a flag test of the
// connection and one of the frame.
[[gnu::always_inline]] inline bool looks(const t_dll *c, const send_frame *tf)
{
    return (c->d_flags & 1) || tf;
}

[[gnu::always_inline]] inline bool show(send_frame *tf, t_dll *c, t_symbol *s, long ac, t_atom *av,
                                        bool monitored = true)
{
    return !looks(c, tf) || look(tf, c, s, ac, av, monitored);
}

// Small kinds travel to the out-of-line steps by value, so that the send
// keeps them in registers.
template <typename Kind>
using kind_arg = std::conditional_t<std::is_trivially_copyable_v<Kind>, Kind, Kind &>;

// Step 7 when the debugger applies: false for the abort exit (already
// taken), else the message-stack entry is made.
template <typename Kind>
[[gnu::noinline]] bool trace_enter(send_frame &f, kind_arg<Kind> k, send_record &r, t_object *owner,
                                   t_atom_long proxied)
{
    if (Kind::kTestsAbort && s_msg_debug_wantabort.load() == 1) {
        finish_send(r, owner, proxied);
        if (s_msg_debug_wantabort.load() == 1) {
            if (r.depth == 0)
                s_msg_debug_wantabort.store(0);
            t_object *stack = msg_stack_current();
            if (top_entry_sent_by(stack, owner))
                message_debug_pop_outlet(stack, f.x);
        }
        return false;
    }
    f.stack = msg_stack_current();
    k.push(f);
    return true;
}

[[gnu::always_inline]] inline bool trace_applies()
{
    return g_zov_trace_direct.load(std::memory_order_relaxed) && !s_outlet_traceoverride.load(std::memory_order_relaxed) &&
           send_counts_as_mainthread();
}

[[gnu::noinline, gnu::cold]] void overflow_exit(send_frame *tf, send_record &r, t_object *owner,
                                                t_atom_long proxied)
{
    if (tf)
        msg_stack_obliterate(tf->stack);
    r.overflow_owner = owner;
    if (!r.overflow) {
        r.overflow = 1;
        s_outlet_insideoverflow.fetch_add(1);
    }
    finish_send(r, owner, proxied);
}

template <typename Kind>
[[gnu::noinline, gnu::cold]] void cache_send(t_outlet *x, kind_arg<Kind> k)
{
    if (cache_targets_wanted())
        k.cache(x);
}

// Steps 5 to 13 of the frame; kProxied: the owner's class has proxies.
template <bool kQuiet, bool kProxied, typename Kind>
[[gnu::always_inline]] inline long send_body(t_outlet *x, Kind &k, send_record &r, t_object *owner)
{
    t_atom_long proxied = 0;
    if constexpr (kProxied)
        proxied = proxy_enteroutlet_formaster(owner);
    ++r.depth;

    send_frame f;
    send_frame *tf = nullptr;
    if (!kQuiet && trace_applies()) [[unlikely]] {
        f = send_frame{x, nullptr, false};
        if (!trace_enter<Kind>(f, k, r, owner, proxied))
            return 0;
        tf = &f;
    }

    const uintptr_t frame = frame_position();
    if (frame <= r.limit) [[unlikely]] {
        if (stack_exhausted(r, frame)) {
            overflow_exit(tf, r, owner, proxied);
            return 0;
        }
    }

    // From the first call on, the outlet may be gone (a target freed its
    // owner): only the nodes are read, and removed nodes stay readable
    // until this thread's outermost send returns.
    for (t_dll *c = __atomic_load_n(&x->o_connections, __ATOMIC_ACQUIRE); c;) {
        t_dll *next = c->d_next;
        if (void *target = c->d_x1) [[likely]] {
            if (!k.deliver(tf, c, target) || overflow_stops(r, owner)) [[unlikely]]
                break;
        }
        c = next;
    }
    if (tf) [[unlikely]]
        message_debug_pop_outlet(tf->stack, x);
    finish_send(r, owner, proxied);
    return tf && tf->aborted ? 0 : 1;
}

template <bool kQuiet, typename Kind>
[[gnu::noinline]] long send_proxied(t_outlet *x, kind_arg<Kind> k, send_record &r, t_object *owner)
{
    return send_body<kQuiet, true>(x, k, r, owner);
}

// The frame every send routine shares. Kind supplies the message (cache,
// message-stack entry) and the call for each connection. Each step whose
// feature is off costs a load and a branch; the work of the steps that
// apply lives out of line. kQuiet: the caller has found the switches of
// steps 2, 4 and 7 (cache, overflow, tracing) all off, with one load each
// and one branch for the three (send_switches_off).
template <bool kQuiet = false, typename Kind>
[[gnu::always_inline]] inline long run_send(t_outlet *x, Kind &k)
{
    if (!x || (x->o_flags & OUTLET_FLAG_DISABLED)) [[unlikely]]
        return 0;
    if constexpr (Kind::kCached && !kQuiet) {
        if (g_outlet_cache_direct.load(std::memory_order_relaxed)) [[unlikely]]
            cache_send<Kind>(x, k);
    }
    send_record &r = t_send;
    t_object *owner = x->o_owner;
    if (!kQuiet && overflow_stops(r, owner)) [[unlikely]]
        return 0;
    if (owner_has_proxies(x)) [[unlikely]]
        return send_proxied<kQuiet, Kind>(x, k, r, owner);
    return send_body<kQuiet, false>(x, k, r, owner);
}

// A typed int or float outlet whose target had no method of that type when
// connected: the other numeric method takes the value, converted.
[[gnu::noinline]] void numeric_fallback(void *target, t_symbol *type, t_atom_long v, double f)
{
    if (!object_valid(target))
        return;
    if (type == _sym_int) {
        if (method m = zgetfn(target, _sym_float)) {
            fn_cast<void *(*)(void *, double)>(m)(target, static_cast<double>(v));
            return;
        }
    } else if (type == _sym_float) {
        if (method m = zgetfn(target, _sym_int)) {
            fn_cast<void *(*)(void *, t_atom_long)>(m)(target, truncate_toward_zero(f));
            return;
        }
    }
    object_error(target, "doesn't understand \"%s\"", name_of(type));
}

[[gnu::noinline]] void typed_bang_missing(void *target)
{
    if (object_valid(target))
        object_error(target, "doesn't understand \"%s\"", "bang");
}

// Stand-ins outlet_add stores for a method the target lacked, so that a
// typed send calls what it finds without testing it.
void *missing_int(void *target, t_atom_long v)
{
    numeric_fallback(target, _sym_int, v, 0);
    return nullptr;
}

void *missing_float(void *target, double f)
{
    numeric_fallback(target, _sym_float, 0, f);
    return nullptr;
}

void *missing_bang(void *target)
{
    typed_bang_missing(target);
    return nullptr;
}

// The method a typed connection calls (see outlet_send_missing).
[[gnu::always_inline]] inline method typed_method(const t_dll *c)
{
    return reinterpret_cast<method>(c->d_x2);
}

// kTyped: the outlet's type is the kind's selector, so each connection
// calls the method found when it was made.
template <bool kTyped>
struct bang_kind {
    static constexpr bool kCached = true;
    static constexpr bool kTestsAbort = true;

    void cache(t_outlet *x) { outlet_cache(x, _sym_bang, 0, nullptr); }
    void push(send_frame &f) { message_debug_push_outlet(f.stack, f.x, _sym_bang, 0, nullptr); }
    void deliver_plain(t_dll *c, void *target)
    {
        if constexpr (kTyped)
            fn_cast<void *(*)(void *)>(typed_method(c))(target);
        else if (method m = own_method(target, _sym_bang)) {
            fn_cast<void *(*)(void *)>(m)(target);
        }
    }
    bool deliver(send_frame *tf, t_dll *c, void *target)
    {
        if (!show(tf, c, _sym_bang, 0, nullptr)) [[unlikely]]
            return false;
        deliver_plain(c, target);
        return true;
    }
};

// An int or float message. Its atom exists only for whoever looks at it
// (the cache, the debugger, a monitor): the targets take the value.
template <typename T, bool kTyped>
struct number_kind {
    static constexpr bool kCached = true;
    static constexpr bool kTestsAbort = true;
    static constexpr bool kInt = std::is_same_v<T, t_atom_long>;
    T v;

    static t_symbol *selector() { return kInt ? _sym_int : _sym_float; }
    static t_atom atom_of(T v)
    {
        t_atom a;
        if constexpr (kInt)
            atom_setlong(&a, v);
        else
            atom_setfloat(&a, v);
        return a;
    }
    void cache(t_outlet *x)
    {
        t_atom a = atom_of(v);
        outlet_cache(x, selector(), 1, &a);
    }
    void push(send_frame &f)
    {
        t_atom a = atom_of(v);
        message_debug_push_outlet(f.stack, f.x, selector(), 1, &a);
    }
    // A target that is looked at first: out of line, so that the common
    // case keeps few values across its call.
    [[gnu::noinline]] static bool deliver_looked(send_frame *tf, t_dll *c, void *target, T v)
    {
        t_atom a = atom_of(v);
        if (!look(tf, c, selector(), 1, &a))
            return false;
        return call(c, target, v);
    }
    static bool call(t_dll *c, void *target, T v)
    {
        if constexpr (kTyped)
            fn_cast<void *(*)(void *, T)>(typed_method(c))(target, v);
        else if (method m = own_method(target, selector())) {
            fn_cast<void *(*)(void *, T)>(m)(target, v);
        }
        return true;
    }
    void deliver_plain(t_dll *c, void *target) { call(c, target, v); }
    bool deliver(send_frame *tf, t_dll *c, void *target)
    {
        if (looks(c, tf)) [[unlikely]]
            return deliver_looked(tf, c, target, v);
        return call(c, target, v);
    }
};

template <bool kTyped>
using int_kind = number_kind<t_atom_long, kTyped>;
template <bool kTyped>
using float_kind = number_kind<double, kTyped>;

// The three switches of steps 2, 4 and 7 read and tested in three
// instructions: a compiler keeps each atomic load apart from the
// arithmetic that uses it. On x86-64 a plain load is a relaxed one.
[[gnu::always_inline]] inline bool send_switches_off()
{
#if defined(__x86_64__)
    static_assert(sizeof(long) == 8, "the switches are 64-bit words");
    bool off;
    unsigned long word;
    asm volatile("movl %2, %k1\n\torq %3, %1\n\torq %4, %1"
                 : "=@ccz"(off), "=&r"(word)
                 : "m"(s_outlet_insideoverflow_direct), "m"(g_zov_trace_direct), "m"(g_outlet_cache_direct));
    return off;
#else
    return (g_zov_trace_direct.load(std::memory_order_relaxed) | g_outlet_cache_direct.load(std::memory_order_relaxed) |
            s_outlet_insideoverflow_direct.load(std::memory_order_relaxed)) == 0;
#endif
}

// The selectors of typed outlets, compared on every send: copies of the
// common symbols, made when the outlet class is.
t_symbol *s_type_bang;
t_symbol *s_type_int;
t_symbol *s_type_float;
t_symbol *s_sym_array;

template <bool kQuiet, template <bool> class Kind, typename... Value>
[[gnu::noinline]] long send_untyped(t_outlet *x, Value... v)
{
    Kind<false> k{v...};
    return run_send<kQuiet>(x, k);
}

// A send of one of the numeric kinds, typed or not as the outlet is.
template <bool kQuiet, template <bool> class Kind, typename... Value>
[[gnu::always_inline]] inline long send_numeric(t_outlet *x, t_symbol *type, Value... v)
{
    if (x && x->o_type == type) [[likely]] {
        Kind<true> k{v...};
        return run_send<kQuiet>(x, k);
    }
    return send_untyped<kQuiet, Kind>(x, v...);
}

// Whether this frame lies at or below the stack limit (step 8).
[[gnu::always_inline]] inline bool frame_at_limit(const uintptr_t &limit)
{
#if defined(__x86_64__)
    bool at;
    asm("cmp %1, %%rsp" : "=@ccbe"(at) : "m"(limit));
    return at;
#else
    return frame_position() <= limit;
#endif
}

template <template <bool> class Kind, typename... Value>
[[gnu::noinline]] long send_general(t_outlet *x, t_symbol *type, Value... v)
{
    return send_numeric<true, Kind>(x, type, v...);
}

// The frame of the commonest sends, with the switches found off: an
// enabled outlet whose owner has no proxies, at a frame above the stack
// limit. Everything else goes the general way, which takes every step from
// the start (nothing has been done yet when it is called).
template <typename Kind, typename General>
[[gnu::always_inline]] inline long quiet_frame(t_outlet *x, Kind &k, General general)
{
    if (x->o_flags & OUTLET_FLAG_DISABLED) [[unlikely]]
        return general();
    if (owner_has_proxies(x)) [[unlikely]]
        return general();
    send_record &r = t_send;
    if (frame_at_limit(r.limit)) [[unlikely]]
        return general();
    ++r.depth;
    t_object *owner = x->o_owner;
    // The successor is read after the call: connections are added at the
    // head, and a node removed meanwhile keeps its successor link (it is
    // retired, not freed), so the walk meets the same targets either way
    // and keeps one register fewer across the call.
    for (t_dll *c = __atomic_load_n(&x->o_connections, __ATOMIC_ACQUIRE); c; c = c->d_next) {
        // One test finds both a monitored and a removed connection.
        if (!(c->d_flags & kLookedOrRetired)) [[likely]] {
            k.deliver_plain(c, c->d_x1);
        } else if (void *target = c->d_x1) {
            k.deliver(nullptr, c, target);
        } else {
            continue;
        }
        if (overflow_stops(r, owner)) [[unlikely]]
            break;
    }
    if (--r.depth == 0) [[unlikely]] {
        if (r.overflow || r.retired)
            finish_outermost(r);
    }
    return 1;
}

// kTyped: the outlet's type is the message's.
template <bool kTyped, template <bool> class Kind, typename... Value>
[[gnu::always_inline]] inline long send_quiet_frame(t_outlet *x, t_symbol *type, Value... v)
{
    Kind<kTyped> k{v...};
    return quiet_frame(x, k, [&] { return send_general<Kind>(x, type, v...); });
}

// An untyped outlet (or one of another type): each target's method is
// found for the message.
template <template <bool> class Kind, typename... Value>
[[gnu::noinline]] long send_quiet_untyped(t_outlet *x, t_symbol *type, Value... v)
{
    return send_quiet_frame<false, Kind>(x, type, v...);
}

template <template <bool> class Kind, typename... Value>
[[gnu::always_inline]] inline long send_quiet(t_outlet *x, t_symbol *type, Value... v)
{
    // The general way refuses a null outlet.
    if (!x) [[unlikely]]
        return send_general<Kind>(x, type, v...);
    if (x->o_type != type) [[unlikely]]
        return send_quiet_untyped<Kind>(x, type, v...);
    return send_quiet_frame<true, Kind>(x, type, v...);
}

struct fixfix_kind {
    static constexpr bool kCached = false;
    static constexpr bool kTestsAbort = false;
    bool typed;
    t_atom_long a;
    t_atom_long b;

    void cache(t_outlet *) {}
    void push(send_frame &f)
    {
        t_atom av[2];
        atom_setlong(av, a);
        atom_setlong(av + 1, b);
        message_debug_push_outlet(f.stack, f.x, sym_fixfix(), 2, av);
    }
    bool deliver(send_frame *tf, t_dll *c, void *target)
    {
        if (!show(tf, c, sym_fixfix(), 0, nullptr, false))
            return false;
        auto m = typed ? typed_method(c) : getfn(target, sym_fixfix());
        if (!is_missing(m))
            fn_cast<void *(*)(void *, t_atom_long, t_atom_long)>(m)(target, a, b);
        return true;
    }
};

struct list_kind {
    static constexpr bool kCached = true;
    static constexpr bool kTestsAbort = true;
    short ac;
    t_atom *av;

    void cache(t_outlet *x) { outlet_cache(x, _sym_list, ac, av); }
    void push(send_frame &f) { message_debug_push_outlet(f.stack, f.x, _sym_list, ac, av); }
    void deliver_plain(t_dll *, void *target) { stdlist(target, _sym_list, ac, av); }
    bool deliver(send_frame *tf, t_dll *c, void *target)
    {
        if (!show(tf, c, _sym_list, ac, av))
            return false;
        deliver_plain(c, target);
        return true;
    }
};

struct anything_kind {
    static constexpr bool kCached = true;
    static constexpr bool kTestsAbort = true;
    t_symbol *s;
    short ac;
    t_atom *av;
    long exact;

    void cache(t_outlet *x) { outlet_cache(x, s, ac, av); }
    void push(send_frame &f) { message_debug_push_outlet(f.stack, f.x, s, ac, av); }
    void deliver_plain(t_dll *, void *target)
    {
        messlist *m = dispatch_lookup_plain(target, s);
        if (!m) [[unlikely]]
            m = typedmess_lookup(target, s, exact);
        if (m)
            dispatch_typedmess_fun(target, m, s, ac, av);
    }
    bool deliver(send_frame *tf, t_dll *c, void *target)
    {
        if (!show(tf, c, s, ac, av))
            return false;
        deliver_plain(c, target);
        return true;
    }
};

// A data object sent by type and name; targets that take no such message
// get its contents, converted once per send.
struct object_kind {
    static constexpr bool kCached = true;
    static constexpr bool kTestsAbort = true;
    t_symbol *type;
    t_symbol *name;
    t_atom name_atom;
    bool converted = false;
    long n = 0;
    t_atom *atoms = nullptr; // from the conversion, freed here
    t_atom stand_in;         // "emptyarray" or "emptystring"

    object_kind(t_symbol *t, t_symbol *nm) : type(t), name(nm)
    {
        atom_setsym(&name_atom, nm);
        atom_setsym(&stand_in, ps_);
    }
    ~object_kind() { release(); }
    object_kind(const object_kind &) = delete;
    object_kind &operator=(const object_kind &) = delete;

    bool is_array() const { return type == sym_array(); }
    // An empty string converts to the empty symbol alone; it is sent as
    // "emptystring", not as a message without a selector.
    bool is_empty_text(long count, const t_atom *list) const
    {
        return !is_array() && count == 1 && atom_gettype(list) == ATOM_SYMBOL && atom_getsym(list) == ps_;
    }

    void cache(t_outlet *x) { outlet_cache(x, type, 1, &name_atom); }
    void push(send_frame &f) { message_debug_push_outlet(f.stack, f.x, type, 1, &name_atom); }

    void convert(void *target)
    {
        converted = true;
        if (g_zov_postobjectcasts.load(std::memory_order_relaxed))
            object_warn(target, "casting %s object to %s", name_of(type), is_array() ? "list" : "symbol");
        long found = 0;
        long count = 0;
        t_atom *list = nullptr;
        t_zov_err err = is_array() ? arrayobj_toatomlist(name, &count, &list, &found)
                                   : stringobj_toatomlist(name, &count, &list, &found);
        if (err == ERR_NONE && count > 0 && list && !is_empty_text(count, list)) {
            n = count;
            atoms = list;
            return;
        }
        if (list)
            sysmem_freeptr(list);
        if (found) {
            atom_setsym(&stand_in, gensym(is_array() ? "emptyarray" : "emptystring"));
            n = 1;
        }
    }

    t_atom *contents() { return atoms ? atoms : &stand_in; }

    bool deliver(send_frame *tf, t_dll *c, void *target)
    {
        if (!object_valid(target))
            return true;
        void *holder = inlet_isinlet(target) ? static_cast<t_inlet *>(target)->i_owner : target;
        long exact = holder && (class_flags_of(holder) & kClassFlagDataObject) ? 0 : 1;
        if (messlist *m = typedmess_lookup_quiet(target, type, exact)) {
            if (!show(tf, c, type, 1, &name_atom))
                return false;
            dispatch_typedmess_fun(target, m, type, 1, &name_atom);
            return true;
        }
        if (!converted)
            convert(target);
        else if (g_zov_postobjectcasts.load(std::memory_order_relaxed))
            object_warn(target, "casting %s object to %s", name_of(type), is_array() ? "list" : "symbol");
        if (n > 0)
            return deliver_contents(tf, c, target);
        return deliver_by_name(tf, c, target);
    }

    bool deliver_contents(send_frame *tf, t_dll *c, void *target)
    {
        t_atom *av = contents();
        short first = av[0].a_type;
        if (is_array() && (first == ATOM_LONG || first == ATOM_FLOAT)) {
            if (messlist *m = typedmess_lookup_quiet(target, _sym_list, 0)) {
                if (!show(tf, c, _sym_list, n, av))
                    return false;
                dispatch_typedmess_fun(target, m, _sym_list, n, av);
            }
        } else if (first == ATOM_SYMBOL) {
            if (messlist *m = typedmess_lookup_quiet(target, type, 0)) {
                if (!show(tf, c, av[0].a_w.w_sym, n - 1, av + 1))
                    return false;
                dispatch_typedmess_fun(target, m, av[0].a_w.w_sym, n - 1, av + 1);
            }
        }
        return true;
    }

    bool deliver_by_name(send_frame *tf, t_dll *c, void *target)
    {
        if (object_findregistered(type, name)) {
            char text[512];
            std::snprintf(text, sizeof text, "obj:%s:%s", name_of(type), name_of(name));
            t_symbol *s = gensym(text);
            if (messlist *m = typedmess_lookup_quiet(target, s, 0)) {
                if (!show(tf, c, s, 0, nullptr))
                    return false;
                dispatch_typedmess_fun(target, m, s, 0, nullptr);
            }
        } else if (messlist *m = typedmess_lookup_quiet(target, type, 0)) {
            if (!show(tf, c, type, 1, &name_atom))
                return false;
            dispatch_typedmess_fun(target, m, type, 1, &name_atom);
        }
        return true;
    }

    // Objects made for the conversion go with it.
    void release()
    {
        if (!atoms)
            return;
        for (long i = 0; i < n; ++i) {
            const t_atom &a = atoms[i];
            if (a.a_type == ATOM_OBJECT && a.a_w.w_obj) {
                object_free(a.a_w.w_obj);
            } else if (a.a_type == ATOM_SYMBOL && a.a_w.w_sym && std::strncmp(name_of(a.a_w.w_sym), "obj:", 4) == 0) {
                t_symbol *ns = nullptr;
                t_symbol *nm = nullptr;
                t_object *obj = nullptr;
                if (reg_object_singlesym_split_resolve(a.a_w.w_sym, &ns, &nm, &obj) == ERR_NONE && obj)
                    object_free(obj);
            }
        }
        sysmem_freeptr(atoms);
        atoms = nullptr;
        n = 0;
    }
};

long clamp_count(short ac, const t_atom *av)
{
    return ac > 0 && av ? ac : 0;
}

// kQuiet: the caller found the switches off (send_switches_off).
template <bool kQuiet>
long send_list(t_outlet *x, short ac, t_atom *av)
{
    list_kind k{static_cast<short>(clamp_count(ac, av)), av};
    if (kQuiet && x) [[likely]]
        return quiet_frame(x, k, [&] { return run_send<kQuiet>(x, k); });
    return run_send<kQuiet>(x, k);
}

template <bool kQuiet>
long send_anything(t_outlet *x, t_symbol *s, short ac, t_atom *av)
{
    if (!s)
        return 0;
    ac = static_cast<short>(clamp_count(ac, av));
    if (s == _sym_list)
        return outlet_list(x, s, ac, av);
    if (x && (s == _sym_string || s == s_sym_array) && ac == 1 && av[0].a_type == ATOM_SYMBOL && x->o_owner &&
        (class_flags_of(x->o_owner) & kClassFlagDataObject))
        return outlet_object(x, s, av[0].a_w.w_sym);
    anything_kind k{s, ac, av, 0};
    if (kQuiet && x) [[likely]]
        return quiet_frame(x, k, [&] { return run_send<kQuiet>(x, k); });
    return run_send<kQuiet>(x, k);
}

// While the debugger is stopped, sends are queued for replay instead.
bool debugger_holds(t_outlet *x)
{
    if (!x || !g_zov_trace.load(std::memory_order_relaxed) || !x->o_owner ||
        s_outlet_traceoverride.load(std::memory_order_relaxed))
        return false;
    linklist *stops = s_traceloop_list;
    return stops && linklist_getsize(stops) > 0 && eventcontext_insideclass(EVENTCONTEXT_CLASS_DEBUGGER);
}

long hold(t_outlet *x, t_symbol *s, long ac, t_atom *av, long exact)
{
    if (x->o_connections)
        debugqueue_addoutlet(s_debugqueue_instance, x, s, ac, av, exact);
    return 1;
}

[[gnu::noinline]] long switched_outlet_bang(t_outlet *o)
{
    if (debugger_holds(o))
        return hold(o, _sym_bang, 0, nullptr, 0);
    return real_outlet_bang(o);
}

// A number send with a switch on: held while the debugger is stopped.
template <typename T>
[[gnu::noinline]] long switched_outlet_number(t_outlet *o, T v)
{
    if (debugger_holds(o)) {
        t_atom a = number_kind<T, false>::atom_of(v);
        return hold(o, number_kind<T, false>::selector(), 1, &a, 0);
    }
    if constexpr (std::is_same_v<T, t_atom_long>)
        return real_outlet_int(o, v);
    else
        return real_outlet_float(o, v);
}

/* The outlet error listener. */

// The patcher and the owner are held weakly: either may be freed before the
// queue shows the error.
struct outlet_error_listener {
    t_object ob;
    t_object *patcher;        // the top patcher whose outlets are disabled
    t_weakptr *patcherref;    // the same, null once it is freed
    t_weakptr *ownerref;      // the owner of the overflowing send
    t_qelem *qelem;
};

t_class *s_outlet_error_listener_class = nullptr;

void outlet_error_listener_putuperror(outlet_error_listener *x)
{
    t_object *patcher = x->patcherref ? weakptr_lock(x->patcherref) : nullptr;
    if (!patcher) {
        // Gone before the error could be shown: no outlets wait to be enabled.
        error("%s", kOverflowText);
        object_free(x);
        return;
    }
    t_object *owner = x->ownerref ? weakptr_lock(x->ownerref) : nullptr;
    interface_jpatcher_error_obtrusive_owner(patcher, owner, kOverflowText, &x->ob, 0, nullptr, nullptr, nullptr);
    if (owner)
        weakptr_unlock(x->ownerref);
    weakptr_unlock(x->patcherref);
}

void outlet_error_listener_errordismissed(outlet_error_listener *x)
{
    object_free(x);
}

// Only a listener that took over a disabled patcher gives it back.
void outlet_error_listener_free(outlet_error_listener *x)
{
    if (x->patcher) {
        if (t_object *alive = x->patcherref ? weakptr_lock(x->patcherref) : nullptr) {
            interface_jpatcher_set_outletsdisabled(alive, 0);
            weakptr_unlock(x->patcherref);
        }
        s_outlet_insideoverflow.fetch_sub(1);
    }
    for (t_weakptr **ref : {&x->patcherref, &x->ownerref}) {
        if (*ref)
            object_free(*ref);
        *ref = nullptr;
    }
    if (x->qelem)
        qelem_free(x->qelem);
    x->qelem = nullptr;
}

// Overflows may end on any thread that sends.
t_class *outlet_error_listener_class()
{
    static std::once_flag once;
    std::call_once(once, [] {
        t_class *c = class_new("outlet_error_listener", fn_cast<method>(outlet_error_listener_new),
                               fn_cast<method>(outlet_error_listener_free), sizeof(outlet_error_listener), nullptr,
                               ATOM_PRIVATE, 0);
        if (!c)
            return;
        class_addmethod(c, fn_cast<method>(outlet_error_listener_errordismissed), "errordismissed", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), c);
        s_outlet_error_listener_class = c;
    });
    return s_outlet_error_listener_class;
}

// stdlist past its commonest case.
[[gnu::noinline]] void stdlist_general(void *x, t_symbol *s, short ac, t_atom *av)
{
    t_class *c;
    if (ac <= 0 || !av || !dispatch_valid_class(x, &c) || !c)
        return;
    if (c->c_small) {
        fn_cast<void *(*)(void *, t_symbol *, long, t_atom *)>(getfn(x, _sym_list))(x, s, ac, av);
        return;
    }
    if (messlist *m = dispatch_class_entry(x, c, _sym_list); m && !is_missing(m->m_fun)) {
        // A list method declared with typed arguments gets them converted.
        if (dispatch_is_varargs_like(dispatch_first_type(m)))
            fn_cast<void *(*)(void *, t_symbol *, long, t_atom *)>(m->m_fun)(x, s, ac, av);
        else
            dispatch_typedmess_fun(x, m, s, ac, av);
        return;
    }
    if (ac >= 2) {
        long i = 1;
        for (auto *in = static_cast<t_inlet *>(inlet_nth(x, 1)); in && i < ac; in = in->i_next, ++i) {
            if (av[i].a_type == ATOM_LONG)
                fn_cast<void *(*)(void *, t_atom_long)>(getfn(in, _sym_int))(in, av[i].a_w.w_long);
            else if (av[i].a_type == ATOM_FLOAT)
                fn_cast<void *(*)(void *, double)>(getfn(in, _sym_float))(in, av[i].a_w.w_float);
        }
    }
    if (av[0].a_type == ATOM_LONG)
        fn_cast<void *(*)(void *, t_atom_long)>(getfn(x, _sym_int))(x, av[0].a_w.w_long);
    else if (av[0].a_type == ATOM_FLOAT)
        fn_cast<void *(*)(void *, double)>(getfn(x, _sym_float))(x, av[0].a_w.w_float);
}

}

void outlet_send_prepare()
{
    s_type_bang = _sym_bang;
    s_type_int = _sym_int;
    s_type_float = _sym_float;
    s_sym_array = sym_array();
}

method outlet_send_missing(t_symbol *type)
{
    if (type == _sym_int)
        return fn_cast<method>(missing_int);
    if (type == _sym_float)
        return fn_cast<method>(missing_float);
    if (type == _sym_bang)
        return fn_cast<method>(missing_bang);
    return fn_cast<method>(nullfn);
}

bool outlet_send_retire(t_dll *node)
{
    send_record &r = t_send;
    if (r.depth <= 0)
        return false;
    node->d_x1 = nullptr;
    node->d_x2 = nullptr;
    node->d_flags |= kConnectionRetired;
    node->d_prev = r.retired;
    r.retired = node;
    return true;
}

extern "C" {

/* Send routines. */

long real_outlet_bang(t_outlet *x)
{
    if (send_switches_off()) [[likely]]
        return send_quiet<bang_kind>(x, s_type_bang);
    return send_numeric<false, bang_kind>(x, s_type_bang);
}

long real_outlet_int(t_outlet *x, t_atom_long n)
{
    if (send_switches_off()) [[likely]]
        return send_quiet<int_kind>(x, s_type_int, n);
    return send_numeric<false, int_kind>(x, s_type_int, n);
}

long real_outlet_float(t_outlet *x, double f)
{
    if (send_switches_off()) [[likely]]
        return send_quiet<float_kind>(x, s_type_float, f);
    return send_numeric<false, float_kind>(x, s_type_float, f);
}

long real_outlet_fixfix(t_outlet *x, t_atom_long a, t_atom_long b)
{
    fixfix_kind k{x && x->o_type == sym_fixfix(), a, b};
    return run_send(x, k);
}

long real_outlet_list(t_outlet *x, t_symbol *, short ac, t_atom *av)
{
    return send_list<false>(x, ac, av);
}

long real_outlet_anything(t_outlet *x, t_symbol *s, short ac, t_atom *av)
{
    return send_anything<false>(x, s, ac, av);
}

long real_outlet_anything_exact(t_outlet *x, t_symbol *s, short ac, t_atom *av)
{
    if (!s)
        return 0;
    anything_kind k{s, static_cast<short>(clamp_count(ac, av)), av, 1};
    return run_send(x, k);
}

long real_outlet_object(t_outlet *x, t_symbol *type, t_symbol *name)
{
    if (type != sym_array() && type != _sym_string)
        return 0;
    object_kind k(type, name);
    return run_send(x, k);
}

/* Public send functions. */

// The public sends test the switches once: with tracing off neither the
// debugger's hold nor step 7 applies. Without global common subexpressions
// the compiler names the send record's thread offset at each use instead
// of keeping it in a saved register across the targets' calls: three
// instructions fewer a hop, and no stack adjustment.
#define ZOV_SEND_ENTRY [[gnu::optimize("no-gcse")]]

ZOV_SEND_ENTRY long outlet_bang(void *x)
{
    auto *o = static_cast<t_outlet *>(x);
    if (!send_switches_off()) [[unlikely]]
        return switched_outlet_bang(o);
    return send_quiet<bang_kind>(o, s_type_bang);
}

ZOV_SEND_ENTRY long outlet_int(void *x, t_atom_long n)
{
    auto *o = static_cast<t_outlet *>(x);
    if (!send_switches_off()) [[unlikely]]
        return switched_outlet_number(o, n);
    return send_quiet<int_kind>(o, s_type_int, n);
}

ZOV_SEND_ENTRY long outlet_float(void *x, double f)
{
    auto *o = static_cast<t_outlet *>(x);
    if (!send_switches_off()) [[unlikely]]
        return switched_outlet_number(o, f);
    return send_quiet<float_kind>(o, s_type_float, f);
}

long outlet_list(void *x, t_symbol *, short ac, t_atom *av)
{
    auto *o = static_cast<t_outlet *>(x);
    if (send_switches_off()) [[likely]]
        return send_list<true>(o, ac, av);
    if (debugger_holds(o))
        return hold(o, _sym_list, clamp_count(ac, av), av, 0);
    return send_list<false>(o, ac, av);
}

long outlet_anything(void *x, t_symbol *s, short ac, t_atom *av)
{
    auto *o = static_cast<t_outlet *>(x);
    if (send_switches_off()) [[likely]]
        return send_anything<true>(o, s, ac, av);
    if (debugger_holds(o))
        return hold(o, s, clamp_count(ac, av), av, 0);
    return real_outlet_anything(o, s, ac, av);
}

long outlet_anything_exact(void *x, t_symbol *s, short ac, t_atom *av)
{
    auto *o = static_cast<t_outlet *>(x);
    if (debugger_holds(o))
        return hold(o, s, clamp_count(ac, av), av, 1);
    return real_outlet_anything_exact(o, s, ac, av);
}

long outlet_object(void *x, t_symbol *type, t_symbol *name)
{
    auto *o = static_cast<t_outlet *>(x);
    if (debugger_holds(o)) {
        t_atom av[2];
        atom_setsym(av, type);
        atom_setsym(av + 1, name);
        return hold(o, sym_object(), 2, av, 0);
    }
    return real_outlet_object(o, type, name);
}

long outlet_anything_direct(void *x, t_symbol *s, short ac, t_atom *av)
{
    long previous = s_outlet_traceoverride.exchange(1);
    long sent = real_outlet_anything(static_cast<t_outlet *>(x), s, ac, av);
    s_outlet_traceoverride.store(previous);
    return sent;
}

long outlet_overridetracing(long flag)
{
    return s_outlet_traceoverride.exchange(flag);
}

/* Ready-made methods. */

void stdlist(void *x, t_symbol *s, short ac, t_atom *av)
{
    // The commonest case, in a small frame: a list method taking the
    // message as it stands, found in the class search.
    t_class *c;
    if (ac > 0 && av && dispatch_valid_class(x, &c) && c && !c->c_small &&
        !(c->c_flags & CLASS_FLAG_INSTANCE_METHODS)) [[likely]] {
        messlist *m = dispatch_class_search_cached(c, _sym_list);
        if (m && !is_missing(m->m_fun) && dispatch_is_varargs_like(dispatch_first_type(m))) [[likely]] {
            fn_cast<void *(*)(void *, t_symbol *, long, t_atom *)>(m->m_fun)(x, s, ac, av);
            return;
        }
    }
    stdlist_general(x, s, ac, av);
}

void stdfloat(void *x, double f)
{
    fn_cast<void *(*)(void *, t_atom_long)>(egetfn(x, _sym_int))(x, truncate_toward_zero(f));
}

/* Disabling a patcher's outlets after an overflow. */

long object_patcher_outletsdisabled(t_object *x)
{
    if (!x)
        return 0;
    t_object *top = object_top_patcher_with_fallback(x);
    return top ? interface_jpatcher_get_outletsdisabled(top) : 0;
}

void object_patcher_disableoutlets(t_object *x)
{
    t_object *top = x ? object_top_patcher_with_fallback(x) : nullptr;
    if (!top || interface_jpatcher_get_outletsdisabled(top))
        return;
    interface_jpatcher_set_outletsdisabled(top, 1);
    s_outlet_insideoverflow.fetch_add(1);
    if (!outlet_error_listener_new(x)) {
        // Nothing could show the error, so nothing would enable them again.
        interface_jpatcher_set_outletsdisabled(top, 0);
        s_outlet_insideoverflow.fetch_sub(1);
    }
}

t_object *outlet_error_listener_new(t_object *x)
{
    t_class *c = outlet_error_listener_class();
    auto *l = c ? static_cast<outlet_error_listener *>(object_alloc(c)) : nullptr;
    if (!l)
        return nullptr;
    l->ownerref = weakptr_new(x);
    l->qelem = qelem_new(l, fn_cast<method>(outlet_error_listener_putuperror));
    if (!l->qelem) {
        object_free(l);
        return nullptr;
    }
    l->patcher = object_top_patcher_with_fallback(x);
    l->patcherref = l->patcher ? weakptr_new(l->patcher) : nullptr;
    qelem_set(l->qelem);
    return &l->ob;
}

}
