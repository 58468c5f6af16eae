/*
 * Relays a message given to a symbol's binding to the receivers on its outlet and on those of its
 * peers, one peer per scheduler. through_new finds or makes the main binding in the symbol's
 * s_thing, and through_add attaches receivers to it or to a peer. The sending functions and the
 * class's own message methods meet in send_through, which delivers at once where the schedulers
 * allow it and otherwise queues a shared copy for the peer's clock. Atomic reference counts decide
 * lifetimes: a peer holds one on its main binding, and peers without receivers are pruned once
 * this thread has stopped reading the list.
 */
#include "objects/control/routing/through.h"

#include "objects/control/common/control_common.h"

#include "core/sched/timing/scheduler.h"
#include "zov/atom.h"
#include "zov/common_symbols.h"
#include "zov/hashtab.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/post.h"
#include "zov/scheduler.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <climits>
#include <new>

// A message handed over to a peer's scheduler, shared by the sender and
// every pending list that holds it.
struct through_sendit_data {
    // Starts at 1 for the send itself, and dispatch_to adds one for each queue: a message queued
    // for two peers reaches 3, and whoever drops the last one frees the record.
    int32_t refcount;
    t_symbol *s;
    long ac;
    t_atom *av; // owned copy
    through_completion done;
    void *done_arg;
};

namespace {

t_class *s_through_class;
// Used as a set of names: the stored value is just 1, the key is what counts.
hashtab *s_instancetab;

// The bindings whose peer lists this thread is reading, innermost first: a
// receiver detached meanwhile leaves its empty peer in place, and the
// outermost send of the binding removes it once the read lock is released.
struct dispatch_frame {
    t_through *binding;
    dispatch_frame *outer;
};
// The frames live on the stack of send_through, which must unlink its own before it returns.
thread_local dispatch_frame *t_frames = nullptr;

// Answers for the calling thread alone; another thread may be reading the same list meanwhile.
bool dispatching(const t_through *x)
{
    for (dispatch_frame *f = t_frames; f; f = f->outer) {
        if (f->binding == x)
            return true;
    }
    return false;
}

int32_t add_ref(int32_t *count, int32_t delta)
{
    // Returns the count after the change, so exactly one caller sees it fall to zero and does the
    // freeing.
    return __atomic_add_fetch(count, delta, __ATOMIC_SEQ_CST);
}

void data_release(through_sendit_data *d)
{
    if (add_ref(&d->refcount, -1) != 0)
        return;
    if (d->av)
        sysmem_freeptr(d->av);
    // Copied out because the record is deleted before the completion runs. The completion runs on
    // whichever thread drops the last reference.
    through_completion done = d->done;
    void *arg = d->done_arg;
    delete d;
    if (done)
        done(arg);
}

void deliver(t_through *p, t_symbol *s, long ac, t_atom *av)
{
    // The outlet calls take a short count: 40000 atoms leave as the first 32767 instead of
    // wrapping to a negative number.
    const short n = static_cast<short>(ac > SHRT_MAX ? SHRT_MAX : ac);
    if (s == _sym_bang)
        outlet_bang(p->out);
    else if (s == _sym_int)
        outlet_int(p->out, ac > 0 ? atom_getlong(av) : 0);
    else if (s == _sym_float)
        outlet_float(p->out, ac > 0 ? atom_getfloat(av) : 0.);
    else if (s == _sym_list)
        outlet_list(p->out, nullptr, n, av);
    else
        outlet_anything(p->out, s, n, av);
}

void pending_dispatch(t_through *p);

// Makes a main binding when scheduler is null, else a peer. The result has a reference count of 0,
// so the caller must add the first reference; the caller also fills in main for a peer.
t_through *binding_make(t_symbol *name, t_object *scheduler)
{
    auto *x = static_cast<t_through *>(object_alloc(s_through_class));
    if (!x)
        return nullptr;
    x->out = outlet_new(x, nullptr);
    x->name = name;
    x->scheduler = scheduler;
    x->pending = new (std::nothrow) std::vector<through_sendit_data *>();
    critical_new(&x->pendinglock);
    x->clock = scheduler ? clock_new_withscheduler(x, fn_cast<method>(pending_dispatch), scheduler)
                         : clock_new(x, fn_cast<method>(pending_dispatch));
    if (!scheduler)
        systhread_rwlock_new(&x->valuelock, 1);
    if (!x->out || !x->pending || !x->clock || (!scheduler && !x->valuelock)) {
        // through_free copes with a half-made binding, testing each field before it releases it.
        // As main is still null here, no reference to a main binding is dropped.
        object_free(x);
        return nullptr;
    }
    return x;
}

void through_free(t_through *x)
{
    // The clock goes first, because its callback uses the pending list and lock that are freed
    // further down.
    if (x->clock)
        object_free(x->clock);
    x->clock = nullptr;
    if (x->value)
        sysmem_freeptr(x->value);
    x->value = nullptr;
    x->valuecount = 0;
    if (x->valuelock)
        systhread_rwlock_free(x->valuelock);
    x->valuelock = nullptr;
    if (!x->scheduler && x->name) {
        // The symbol is cleared only if it still points here, so that another object bound to it
        // is left alone.
        if (x->name->s_thing == x)
            x->name->s_thing = nullptr;
        if (s_instancetab)
            hashtab_chuckkey(s_instancetab, x->name);
    }
    if (x->peerlock) {
        systhread_rwlock_wrlock(x->peerlock);
        if (x->peers)
            object_free(x->peers);
        x->peers = nullptr;
        systhread_rwlock_wrunlock(x->peerlock);
        systhread_rwlock_free(x->peerlock);
        x->peerlock = nullptr;
    }
    if (x->pending) {
        // Messages still waiting are dropped undelivered, but releasing them can still run their
        // completions.
        for (through_sendit_data *d : *x->pending)
            data_release(d);
        delete x->pending;
        x->pending = nullptr;
    }
    if (x->pendinglock)
        critical_free(x->pendinglock);
    x->pendinglock = nullptr;
    // A peer keeps its main binding alive.
    if (x->main)
        through_detach(x->main);
    x->main = nullptr;
}

struct find_peer_arg {
    t_object *scheduler;
    t_through *found;
};

void *match_scheduler(t_through *peer, find_peer_arg *arg)
{
    if (peer->scheduler == arg->scheduler) {
        arg->found = peer;
        // A non-null result ends the walk in linklist_funall_break.
        return peer;
    }
    return nullptr;
}

// The peer of the scheduler; with retain, one more reference is taken under
// the read lock, so that no pruning can free it in between.
t_through *find_peer(t_through *x, t_object *scheduler, bool retain)
{
    // Pairs with the release store in through_add. A null lock means that no peer has been added
    // yet, so there is nothing to search.
    t_systhread_rwlock lock = __atomic_load_n(&x->peerlock, __ATOMIC_ACQUIRE);
    if (!lock)
        return nullptr;
    find_peer_arg arg{scheduler, nullptr};
    // A thread inside a send through x already holds the read side and must not ask for it again,
    // for the reason given in send_through.
    const bool held = dispatching(x);
    if (!held)
        systhread_rwlock_rdlock(lock);
    if (x->peers)
        linklist_funall_break(x->peers, fn_cast<method>(match_scheduler), &arg);
    if (arg.found && retain)
        add_ref(&arg.found->refcount, 1);
    if (!held)
        systhread_rwlock_rdunlock(lock);
    return arg.found;
}

// Only gathers the peers; they are taken out afterwards, so the list does not change while it is
// being walked.
void *collect_unused(t_through *peer, std::vector<t_through *> *unused)
{
    if (__atomic_load_n(&peer->refcount, __ATOMIC_SEQ_CST) == 0)
        unused->push_back(peer);
    return nullptr;
}

// Takes the peers that lost their last receiver out of the list and frees
// them; the caller holds no lock of x.
void prune_peers(t_through *x)
{
    if (!x->peerlock)
        return;
    std::vector<t_through *> unused;
    systhread_rwlock_wrlock(x->peerlock);
    if (x->peers) {
        linklist_funall(x->peers, fn_cast<method>(collect_unused), &unused);
        for (t_through *peer : unused)
            linklist_chuckobject(x->peers, peer);
    }
    // Freeing waits for the unlock: the last peer may take x with it, and through_free of x locks
    // and then destroys this very lock.
    systhread_rwlock_wrunlock(x->peerlock);
    // Each peer drops its reference to x: x may go with the last.
    for (t_through *peer : unused)
        object_free(peer);
}

// The message in transit: the record is made at most once per send.
struct transit {
    t_object *scheduler; // null on the main thread
    long flags;
    t_symbol *s;
    long ac;
    t_atom *av;
    through_completion done;
    void *done_arg;
    // Null until the first peer that needs a hand-over; later peers of the same send share the
    // record.
    through_sendit_data *data;
};

// Inside a send through x this thread holds the read side: the outermost
// send prunes the empty peer when it is done.
void release_empty_peer(t_through *x)
{
    // Pruning here would ask for the write side while this thread holds the read side, and would
    // wait for itself.
    if (dispatching(x))
        __atomic_store_n(&x->prunepending, 1, __ATOMIC_SEQ_CST);
    else
        prune_peers(x);
}

// The global scheduler counts as chained to itself.
bool is_chained(t_object *sched)
{
    return sched == g_global_scheduler || scheduler_effective(sched) != sched;
}

void dispatch_to(t_through *p, transit &m)
{
    t_object *mine = m.scheduler;
    t_object *theirs = p->scheduler;
    // Delivery is direct when the send comes from the main thread, when p is the main binding,
    // when both sides share a scheduler, or when both schedulers are chained. Any other pair, such
    // as two different unchained schedulers, goes through the queue.
    if (!mine || !theirs || mine == theirs || (is_chained(mine) && is_chained(theirs))) {
        deliver(p, m.s, m.ac, m.av);
        return;
    }
    // With bit 0 set, the message is dropped for this peer instead of queued.
    if (m.flags & 1)
        return;
    if (!m.data) {
        m.data = new (std::nothrow) through_sendit_data{1, m.s, 0, nullptr, m.done, m.done_arg};
        if (!m.data)
            return;
        if (m.ac > 0) {
            // The atoms are copied because the sender's array need only last for the send, while
            // the peer reads them later on its own scheduler.
            m.data->av = static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(sizeof(t_atom) * m.ac)));
            if (!m.data->av) {
                // Without its completion the record can go quietly. As data is null again,
                // send_through still calls the completion itself unless a later peer makes a new
                // record.
                m.data->done = nullptr;
                data_release(m.data);
                m.data = nullptr;
                return;
            }
            atom_copy(m.ac, m.av, m.data->av);
            m.data->ac = m.ac;
        }
    }
    // Taken before the record enters the list, since the peer may take and release it as soon as
    // the lock is left.
    add_ref(&m.data->refcount, 1);
    critical_enter(p->pendinglock);
    p->pending->push_back(m.data);
    critical_exit(p->pendinglock);
    double sender_time = 0;
    double peer_time = 0;
    scheduler_gettime(mine, &sender_time);
    scheduler_gettime(theirs, &peer_time);
    // Aims at the sender's current time on the peer's timeline: with the sender at 1500 and the
    // peer at 1480, the delay is 20.
    clock_fdelay(p->clock, sender_time - peer_time);
}

void *dispatch_peer(t_through *peer, transit *m)
{
    dispatch_to(peer, *m);
    return nullptr;
}

// Serves the main binding first, then the peers, then tells the sender, and settles the completion
// last. The arguments in m stay borrowed from the caller throughout.
void send_through(t_through *x, t_object *sender, transit &m)
{
    // Held for the send: a receiver may free the last send or receive.
    add_ref(&x->refcount, 1);
    dispatch_to(x, m);
    if (__atomic_load_n(&x->peers, __ATOMIC_ACQUIRE)) {
        // The lock prefers writers: a thread that already reads the list
        // (a send through the same name from one of its receivers) must not
        // ask again, or a waiting writer would stop both.
        const bool held = dispatching(x);
        // The frame is pushed for nested sends too, so that dispatching(x) holds until the
        // outermost one ends.
        dispatch_frame frame{x, t_frames};
        t_frames = &frame;
        if (!held)
            systhread_rwlock_rdlock(x->peerlock);
        linklist_funall(x->peers, fn_cast<method>(dispatch_peer), &m);
        if (!held)
            systhread_rwlock_rdunlock(x->peerlock);
        t_frames = frame.outer;
        // Only the outermost send prunes, after giving up the read side. The exchange reads and
        // clears the flag in one step, so a request set by another thread in between is not lost.
        if (!held && __atomic_exchange_n(&x->prunepending, 0, __ATOMIC_SEQ_CST))
            prune_peers(x);
    }
    if (sender)
        object_method(sender, gensym("handlesend"), x->name, m.s, reinterpret_cast<void *>(static_cast<t_ptr_int>(m.ac)),
                      m.av);
    // If a record was made, its last release runs the completion, which may be later on a peer's
    // scheduler. If all deliveries were direct, it runs here.
    if (m.data)
        data_release(m.data);
    else if (m.done)
        m.done(m.done_arg);
    // Must stay the last step, since it may free x.
    through_detach(x);
}

void pending_dispatch(t_through *p)
{
    // A receiver detached by the dispatch must not free the peer under it.
    add_ref(&p->refcount, 1);
    std::vector<through_sendit_data *> taken;
    critical_enter(p->pendinglock);
    // The whole list is taken in one swap, so receivers run without the lock held. What they queue
    // for this peer meanwhile waits for another clock tick.
    taken.swap(*p->pending);
    critical_exit(p->pendinglock);
    for (through_sendit_data *d : taken)
        deliver(p, d->s, d->ac, d->av);
    // Released only after all the deliveries, so completions come after the last message of this
    // batch.
    for (through_sendit_data *d : taken)
        data_release(d);
    // Read before the reference is dropped: once the count is zero, another thread may prune and
    // free p.
    t_through *main = p->main;
    if (add_ref(&p->refcount, -1) == 0 && main)
        release_empty_peer(main);
}

void direct_send(t_through *x, t_symbol *s, long ac, t_atom *av)
{
    // On the main thread the scheduler is null, which makes dispatch_to deliver directly to all
    // peers. There is no sender to tell and no completion.
    transit m{systhread_ismainthread() ? nullptr : scheduler_get(), 0, s, ac, av, nullptr, nullptr, nullptr};
    send_through(x, nullptr, m);
}

void through_bang(t_through *x)
{
    direct_send(x, _sym_bang, 0, nullptr);
}

void through_int(t_through *x, t_atom_long n)
{
    t_atom a;
    atom_setlong(&a, n);
    direct_send(x, _sym_int, 1, &a);
}

void through_float(t_through *x, double f)
{
    t_atom a;
    atom_setfloat(&a, f);
    direct_send(x, _sym_float, 1, &a);
}

void through_anything(t_through *x, t_symbol *s, long ac, t_atom *av)
{
    direct_send(x, s, ac, av);
}

// Does nothing until through_ui_initclass replaces it with the popup of bound boxes.
void through_dblclick(t_through *) {}

}

hashtab *through_instancetab()
{
    return s_instancetab;
}

t_object *through_patcher_of_new(t_object *x)
{
    t_object *patcher = nullptr;
    // An object under construction may have no patcher yet, so the one bound to the symbol #P is
    // used instead, if it is still a valid object.
    if (object_obex_lookup(x, gensym("#P"), &patcher) != ERR_NONE || !patcher)
        patcher = static_cast<t_object *>(gensym("#P")->s_thing);
    return patcher && object_valid(patcher) ? patcher : nullptr;
}

t_object *through_scheduler_of_new(t_object *x)
{
    t_object *patcher = through_patcher_of_new(x);
    return scheduler_fromobject(patcher ? patcher : x);
}

void through_with_outlet(t_through *x, t_object *scheduler, void (*fn)(void *outlet, void *arg), void *arg)
{
    if (!x || !fn)
        return;
    // A receiver reached may free the last holder of the name, or detach
    // the last receiver of the peer.
    add_ref(&x->refcount, 1);
    // Retained under the read lock, so the peer outlives the call even if fn detaches its last
    // receiver.
    t_through *peer = scheduler ? find_peer(x, scheduler, true) : nullptr;
    fn(peer ? peer->out : x->out, arg);
    if (peer && add_ref(&peer->refcount, -1) == 0)
        release_empty_peer(x);
    through_detach(x);
}

extern "C" {

void through_initclass(void)
{
    if (s_through_class)
        return;
    t_class *c = class_new("through", nullptr, fn_cast<method>(through_free), sizeof(t_through), nullptr, 0);
    if (!c)
        return;
    class_addmethod(c, fn_cast<method>(through_bang), "bang", 0);
    class_addmethod(c, fn_cast<method>(through_int), "int", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(through_float), "float", ATOM_FLOAT, 0);
    class_addmethod(c, fn_cast<method>(through_anything), "list", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(through_anything), "anything", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(through_dblclick), "dblclick", ATOM_PRIVATE, 0);
    s_instancetab = hashtab_new(0);
    // The values are plain numbers, not objects, and the table must not try to free them.
    if (s_instancetab)
        hashtab_flags(s_instancetab, CONTAINER_FLAG_DATA);
    class_extra_store(c, gensym("instancetab"), reinterpret_cast<t_object *>(s_instancetab));
    class_register(gensym("nobox"), c);
    s_through_class = c;
}

t_through *through_new(t_symbol *name)
{
    if (!name || !s_through_class)
        return nullptr;
    auto *x = static_cast<t_through *>(name->s_thing);
    // A symbol can be bound to any object, so the cast above may be relied on only after this
    // class test.
    if (x && (!object_valid(x) || object_class(x) != s_through_class)) {
        error("%s: already exists", name->s_name);
        return nullptr;
    }
    if (!x) {
        x = binding_make(name, nullptr);
        if (!x)
            return nullptr;
        name->s_thing = x;
        if (s_instancetab)
            hashtab_storeflags(s_instancetab, name, reinterpret_cast<void *>(1), CONTAINER_FLAG_DATA);
    }
    // A fresh binding comes with 0 and leaves with 1; an existing one gains one more. Each
    // successful call needs its own through_detach.
    add_ref(&x->refcount, 1);
    return x;
}

void through_detach(t_through *x)
{
    if (x && add_ref(&x->refcount, -1) == 0)
        object_free(x);
}

long through_add(t_through *x, t_object *scheduler, void *outlet)
{
    if (!x) {
        bug("through_add: peer is NULL!");
        return 0;
    }
    if (!scheduler) {
        outlet_add(x->out, outlet);
        return 0;
    }
    // An existing peer comes back with one more reference, which then belongs to the new receiver.
    t_through *peer = find_peer(x, scheduler, true);
    if (!peer) {
        peer = binding_make(x->name, scheduler);
        if (!peer)
            return -1;
        // Owned by the peer through its main field; through_free gives it back, also when adding
        // the peer fails below.
        add_ref(&x->refcount, 1);
        peer->main = x;
        if (!x->peerlock) {
            t_systhread_rwlock lock = nullptr;
            systhread_rwlock_new(&lock, 1);
            // Published before the peer list, so a thread that sees the list in send_through also
            // finds its lock.
            __atomic_store_n(&x->peerlock, lock, __ATOMIC_RELEASE);
        }
        if (!x->peers) {
            t_linklist *peers = linklist_new();
            if (peers) {
                // The list only refers to its peers. Removing one does not free it; prune_peers
                // and through_free do that separately.
                linklist_flags(peers, CONTAINER_FLAG_REF);
                linklist_readonly(peers, 1);
            }
            __atomic_store_n(&x->peers, peers, __ATOMIC_RELEASE);
        }
        // A send holding the read side is never waited for.
        if (!x->peers || systhread_rwlock_trywrlock(x->peerlock) != 0) {
            object_free(peer);
            return -1;
        }
        linklist_append(x->peers, peer);
        systhread_rwlock_wrunlock(x->peerlock);
        // The receiver's reference, matching the one find_peer takes for an existing peer: a
        // peer's count is its receivers plus calls in progress.
        add_ref(&peer->refcount, 1);
    }
    outlet_add(peer->out, outlet);
    return 0;
}

void through_rm(t_through *x, t_object *scheduler, void *outlet)
{
    if (!x)
        return;
    if (!scheduler) {
        outlet_rm(x->out, outlet);
        return;
    }
    // No extra reference is taken, as the one from the receiver's through_add still holds the
    // peer. Calls must therefore pair with successful through_add calls.
    t_through *peer = find_peer(x, scheduler, false);
    if (!peer)
        return;
    outlet_rm(peer->out, outlet);
    if (add_ref(&peer->refcount, -1) == 0)
        release_empty_peer(x);
}

void through_scheduler_sendit(t_through *x, t_object *scheduler, t_object *sender, long flags, t_symbol *s,
                              long ac, t_atom *av)
{
    through_scheduler_sendit_extended(x, scheduler, sender, flags, s, ac, av, nullptr, nullptr);
}

void through_scheduler_sendit_extended(t_through *x, t_object *scheduler, t_object *sender, long flags,
                                       t_symbol *s, long ac, t_atom *av, through_completion done, void *done_arg)
{
    if (!x || !s)
        return;
    // A negative count or a null array is sent as no atoms. On the main thread the scheduler
    // passed in is ignored.
    transit m{systhread_ismainthread() ? nullptr : scheduler, flags, s, ac > 0 && av ? ac : 0, av, done,
              done_arg, nullptr};
    send_through(x, sender, m);
}

}
