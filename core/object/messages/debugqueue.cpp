// The debugger's queue: sends made while the debugger is stopped are held
// here with a copy of their arguments and replayed one per event, through
// the outlet's own send routines, once the traced event has finished.
#include "core/object/messages/msg_stack.h"

#include "core/object/messages/dispatch.h"
#include "core/object/messages/outlet.h"
#include "core/object/messages/outlet_send.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

extern "C" {
t_object *s_debugqueue_instance = nullptr;
// How many calls one outlet may hold before debugqueue_addoutlet starts dropping old ones; 0 sets
// no limit.
t_atom_long s_debugqueue_eventcount = 0;
}

namespace {

// One held send. The object header must stay the first field, because the object functions treat a
// pointer to the struct as a t_object. Only argv is owned; outlet, box and patcher are borrowed,
// which is why calls can be removed by each of the three.
struct outletcall {
    t_object ob;
    t_outlet *outlet;
    t_symbol *selector;
    long argc;
    t_atom *argv;
    t_object *box;
    t_object *patcher;
    long exact;
};

struct debugqueue {
    t_object ob;
    t_linklist *calls;
};

t_class *s_call_class = nullptr;
t_class *s_queue_class = nullptr;

t_symbol *sym(const char *name)
{
    return gensym(name);
}

debugqueue *the_queue(t_object *x)
{
    return reinterpret_cast<debugqueue *>(x);
}

// Answers null both for a null owner and for a failed lookup, so a call can be held without a box
// or patcher.
t_object *extension_entry(t_object *owner, const char *key)
{
    t_object *value = nullptr;
    if (owner && object_obex_lookup(owner, sym(key), &value) == ERR_NONE)
        return value;
    return nullptr;
}

// Runs when object_free deletes a call, and releases the argument copy alone.
void call_free(outletcall *x)
{
    if (x->argv)
        sysmem_freeptr(x->argv);
    x->argv = nullptr;
}

outletcall *outletcall_new(t_outlet *outlet, t_symbol *s, long ac, t_atom *av, long exact)
{
    auto *x = static_cast<outletcall *>(object_alloc(s_call_class));
    if (!x)
        return nullptr;
    x->outlet = outlet;
    x->selector = s;
    x->exact = exact;
    // The sender's atoms may be gone by the time of the replay, hence the copy. argc is set only
    // once the copy exists, so a failed allocation leaves a call without arguments rather than a
    // count with no array.
    if (ac > 0 && av) {
        x->argv = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * ac));
        if (x->argv) {
            std::memcpy(x->argv, av, sizeof(t_atom) * ac);
            x->argc = ac;
        }
    }
    t_object *owner = outlet ? outlet->o_owner : nullptr;
    x->box = extension_entry(owner, "#B");
    x->patcher = extension_entry(owner, "#P");
    return x;
}

long count_of(debugqueue *q, t_outlet *outlet)
{
    long n = 0;
    for (linklistelem *e = q->calls->l_head; e; e = e->le_next)
        if (e->le_item && static_cast<outletcall *>(e->le_item)->outlet == outlet)
            ++n;
    return n;
}

// Tells the box how many calls of the outlet are still held. The count is widened to pointer size
// because object_method passes its arguments as pointers.
void tell_pending(t_object *box, t_outlet *outlet, long count)
{
    if (box)
        object_method(box, sym("pending"), outlet, reinterpret_cast<void *>(static_cast<t_ptr_int>(count)));
}

// Deletes the calls the test picks, telling their boxes when asked to.
template <typename Test>
void delete_calls(debugqueue *q, Test picks, bool tell)
{
    if (!q || !q->calls)
        return;
    linklistelem *e = q->calls->l_head;
    while (e) {
        // Taken before the element is removed, since e can't be followed afterwards.
        linklistelem *next = e->le_next;
        auto *c = static_cast<outletcall *>(e->le_item);
        if (c && picks(c)) {
            // Box and outlet are read out first because the call is freed before the box is told.
            t_object *box = c->box;
            t_outlet *outlet = c->outlet;
            // Chucking takes the call off the list without freeing it, so the object_free that
            // follows is the only one.
            linklist_chuckptr(q->calls, e);
            object_free(c);
            if (tell)
                tell_pending(box, outlet, 0);
        }
        e = next;
    }
}

// A held number that was given as text.
t_atom_long read_long(const t_atom *a)
{
    // A float loses its fraction (3.9 gives 3). Text is read up to the first character that
    // doesn't fit, so "12ab" gives 12, while "ab" posts a warning and gives 0. Other atom types
    // give 0 silently.
    switch (atom_gettype(a)) {
    case ATOM_LONG:
        return atom_getlong(a);
    case ATOM_FLOAT:
        return static_cast<t_atom_long>(atom_getfloat(a));
    case ATOM_SYMBOL: {
        long long v = 0;
        if (std::sscanf(atom_getsym(a)->s_name, "%lld", &v) == 1)
            return static_cast<t_atom_long>(v);
        object_warn(nullptr, "%s: bad number", atom_getsym(a)->s_name);
        return 0;
    }
    default:
        return 0;
    }
}

double read_float(const t_atom *a)
{
    switch (atom_gettype(a)) {
    case ATOM_FLOAT:
        return atom_getfloat(a);
    case ATOM_LONG:
        return static_cast<double>(atom_getlong(a));
    case ATOM_SYMBOL: {
        // Has to be a float, as %f writes one; a number held as text thus comes back in single
        // precision.
        float v = 0;
        if (std::sscanf(atom_getsym(a)->s_name, "%f", &v) == 1)
            return v;
        object_warn(nullptr, "%s: bad number", atom_getsym(a)->s_name);
        return 0;
    }
    default:
        return 0;
    }
}

void outletcall_dispatch(outletcall *c)
{
    t_outlet *o = c->outlet;
    t_symbol *s = c->selector;
    auto ac = static_cast<short>(c->argc);
    t_atom *av = c->argv;
    // Comparing pointers is enough, since gensym answers the same symbol for the same name. The
    // exact flag is looked at only after these names: a "bang" held with exact set still goes
    // through real_outlet_bang. Missing arguments become 0 or null, so an "int" without atoms
    // sends 0.
    if (s == sym("bang"))
        real_outlet_bang(o);
    else if (s == sym("int"))
        real_outlet_int(o, ac > 0 ? read_long(av) : 0);
    else if (s == sym("float"))
        real_outlet_float(o, ac > 0 ? read_float(av) : 0);
    else if (s == sym("list"))
        real_outlet_list(o, s, ac, av);
    else if (s == sym("object"))
        real_outlet_object(o, ac > 0 ? atom_getsym(av) : nullptr, ac > 1 ? atom_getsym(av + 1) : nullptr);
    else if (s == sym("fixfix"))
        real_outlet_fixfix(o, ac > 0 ? read_long(av) : 0, ac > 1 ? read_long(av + 1) : 0);
    else if (c->exact)
        real_outlet_anything_exact(o, s, ac, av);
    else
        real_outlet_anything(o, s, ac, av);
}

void *queue_chuck(debugqueue *q, t_outlet *outlet)
{
    delete_calls(q, [outlet](outletcall *c) { return c->outlet == outlet; }, false);
    return nullptr;
}

// The only removal that tells the boxes. A null patcher picks the calls for which no patcher was
// found.
void *queue_clear(debugqueue *q, t_object *patcher)
{
    delete_calls(q, [patcher](outletcall *c) { return c->patcher == patcher; }, true);
    return nullptr;
}

void *queue_clearbox(debugqueue *q, t_object *box)
{
    delete_calls(q, [box](outletcall *c) { return c->box == box; }, false);
    return nullptr;
}

void *queue_getsize(debugqueue *q)
{
    return q->calls ? reinterpret_cast<void *>(static_cast<t_ptr_int>(linklist_getsize(q->calls))) : nullptr;
}

void *queue_seteventcount(debugqueue *, t_ptr_int limit)
{
    // Out-of-range limits are pulled in rather than refused: 250 becomes 100, and -5 becomes 0,
    // which means no limit.
    s_debugqueue_eventcount = std::clamp<t_atom_long>(limit, 0, 100);
    return nullptr;
}

void *queue_geteventcount(debugqueue *, t_atom_long *out)
{
    if (out)
        *out = s_debugqueue_eventcount;
    return nullptr;
}

void replay_next(t_object *queue, t_symbol *, short, t_atom *)
{
    debugqueue_pop(queue);
}

void *queue_notify(debugqueue *q, t_symbol *, t_symbol *msg, void *sender, void *)
{
    // The test for a null sender matters because msg_stack_current may answer null, which would
    // otherwise match. The replay is deferred so that it runs from the main queue after this
    // notification has returned.
    if (msg == sym("zero") && sender && sender == msg_stack_current())
        defer_low(q, fn_cast<method>(replay_next), nullptr, 0, nullptr);
    return nullptr;
}

void queue_free(debugqueue *q)
{
    if (q->calls)
        object_free(q->calls);
    q->calls = nullptr;
}

} // namespace

extern "C" {

void debugqueue_initclass(void)
{
    if (s_queue_class)
        return;
    s_call_class = class_new("outletcall", nullptr, fn_cast<method>(call_free), sizeof(outletcall), nullptr, 0);
    class_register(sym("nobox"), s_call_class);
    t_class *c = class_new("debugqueue", nullptr, fn_cast<method>(queue_free), sizeof(debugqueue), nullptr, 0);
    class_addmethod(c, fn_cast<method>(queue_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(queue_chuck), "chuck", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(queue_clear), "clear", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(queue_getsize), "getsize", 0);
    class_addmethod(c, fn_cast<method>(queue_clearbox), "clearbox", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(queue_seteventcount), "seteventcount", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(queue_geteventcount), "geteventcount", ATOM_PRIVATE, 0);
    class_register(sym("nobox"), c);
    // Set before the instance is allocated: if that fails, later calls return at the top and the
    // instance stays null, which the queue functions check for.
    s_queue_class = c;
    auto *q = static_cast<debugqueue *>(object_alloc(c));
    if (!q)
        return;
    q->calls = linklist_new();
    // Makes the list own its calls: deleting an entry, or the list itself, frees them with
    // object_free.
    if (q->calls)
        linklist_flags(q->calls, CONTAINER_FLAG_OBJ);
    s_debugqueue_instance = &q->ob;
}

t_object *debugqueue_getinstance(void)
{
    return s_debugqueue_instance;
}

void debugqueue_addoutlet(t_object *queue, void *outlet, t_symbol *s, long ac, t_atom *av, long exact)
{
    debugqueue *q = the_queue(queue);
    auto *o = static_cast<t_outlet *>(outlet);
    if (!q || !q->calls || !o)
        return;
    outletcall *call = outletcall_new(o, s, ac, av, exact);
    if (!call)
        return;
    if (s_debugqueue_eventcount > 0 && count_of(q, o) == s_debugqueue_eventcount) {
        auto *first = static_cast<outletcall *>(linklist_getindex(q->calls, 0));
        // Only the head of the whole queue can make room, and only if it belongs to this outlet.
        // With a limit of 2 and two calls held, both from this outlet, the older goes and the
        // append below brings the count back to 2.
        if (first && first->outlet == o)
            linklist_deleteindex(q->calls, 0);
    }
    linklist_append(q->calls, call);
    // Told after the append, so the count includes the new call.
    tell_pending(call->box, o, count_of(q, o));
}

void debugqueue_chuck_outlet(void *outlet)
{
    debugqueue *q = the_queue(s_debugqueue_instance);
    if (q && q->calls && linklist_getsize(q->calls) > 0)
        queue_chuck(q, static_cast<t_outlet *>(outlet));
}

void debugqueue_pop(t_object *queue)
{
    debugqueue *q = the_queue(queue);
    if (!q || !q->calls)
        return;
    auto *call = static_cast<outletcall *>(linklist_getindex(q->calls, 0));
    if (!call)
        return;
    // Off the list before anything is sent, so the box hears what remains (2 when 3 were held) and
    // a clear during the send can't delete the call in use.
    linklist_chuckindex(q->calls, 0);
    tell_pending(call->box, call->outlet, count_of(q, call->outlet));
    outletcall_dispatch(call);
    // Comes last because the send routines read the selector and argv out of the call.
    object_free(call);
}

}
