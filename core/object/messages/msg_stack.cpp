// The message stack: one per thread, made on its first traced send, with a
// node for each send in progress. Clients that asked for it ("addclient")
// hear "modified" at each change; everyone attached hears "zero" whenever
// the stack empties.
#include "core/object/messages/msg_stack.h"

#include "core/object/messages/dispatch.h"
#include "core/object/messages/inlet.h"
#include "core/object/messages/outlet.h"
#include "core/object/interfaces/zovcore_interface.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/hashtab.h"
#include "zov/msg_stack.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/systhread.h"
#include "zov/wiretap.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

extern "C" {
// Maps a thread id, printed as text, to that thread's stack. It holds references and does not own
// the stacks.
hashtab *s_msg_debug_stack_hash = nullptr;
}

namespace {

// Null until msg_stack_init has run; msg_stack_current and msg_stack_node_new return null as long
// as it is.
t_class *s_stack_class = nullptr;
t_class *s_node_class = nullptr;

// A thread finds its own stack without a lock. The stack's mutex guards the links between nodes.
thread_local t_msg_stack *t_stack = nullptr;

t_symbol *sym(const char *name)
{
    return gensym(name);
}

// Nodes name the object that owns an inlet and not the inlet; the inlet's number is kept apart in
// n_linearg. Null stays null.
t_object *owner_if_inlet(void *x)
{
    return x && inlet_isinlet(x) ? static_cast<t_inlet *>(x)->i_owner : static_cast<t_object *>(x);
}

void notify(t_msg_stack *x, const char *what)
{
    object_notify(x, sym(what), nullptr);
}

void notify_modified(t_msg_stack *x)
{
    // Skipped without clients, which keeps traced sends cheap when no view is listening.
    if (x->s_clients > 0)
        notify(x, "modified");
}

// Unlinks the top node under the stack's mutex; the caller frees it.
t_msg_stack_node *unlink_top(t_msg_stack *x)
{
    systhread_mutex_lock(x->s_mutex);
    t_msg_stack_node *top = x->s_top;
    if (top) {
        // The next older node becomes the top and loses its link to the removed one. Taking the
        // last node clears the base too, so base and top are null together.
        x->s_top = top->n_older;
        if (x->s_top)
            x->s_top->n_newer = nullptr;
        if (x->s_base == top)
            x->s_base = nullptr;
    }
    systhread_mutex_unlock(x->s_mutex);
    return top;
}

void stack_free(t_msg_stack *x)
{
    // The nodes go first because unlink_top locks the mutex that is freed after them.
    while (t_msg_stack_node *n = unlink_top(x))
        object_free(n);
    if (x->s_mutex)
        systhread_mutex_free(x->s_mutex);
}

void node_free(t_msg_stack_node *x)
{
    if (x->n_argv)
        sysmem_freeptr(x->n_argv);
    x->n_argv = nullptr;
}

void *stack_getbase(t_msg_stack *x)
{
    return x->s_base;
}

void *stack_gettop(t_msg_stack *x)
{
    return x->s_top;
}

void *stack_addclient(t_msg_stack *x)
{
    // While the count is above zero, changes send "modified" and new nodes are registered. A
    // client must pair this with "removeclient".
    ++x->s_clients;
    return nullptr;
}

void *stack_removeclient(t_msg_stack *x)
{
    --x->s_clients;
    return nullptr;
}

void *node_getsize(t_msg_stack_node *x)
{
    t_ptr_int n = 0;
    // Counts from this node towards the newest, so the size of the whole stack comes from asking
    // the base.
    for (t_msg_stack_node *k = x; k; k = k->n_newer)
        ++n;
    return reinterpret_cast<void *>(n);
}

void *node_getindex(t_msg_stack_node *x, t_ptr_int n)
{
    t_msg_stack_node *k = x;
    // Index 0 is this node itself. With nodes a, b, c from the base up, index 2 asked of a gives c
    // and index 3 gives null.
    for (; k && n > 0; --n)
        k = k->n_newer;
    return k;
}

void *node_getsrc(t_msg_stack_node *x)
{
    return x->n_src;
}

void *node_getdst(t_msg_stack_node *x)
{
    return x->n_dst;
}

// Attribute getters of a node, for list views.
t_zov_err give_atoms(long n, const t_atom *atoms, long *ac, t_atom **av)
{
    if (!ac || !av)
        return ERR_BAD_POINTER;
    // The caller's buffer is used when it has room for n atoms. Otherwise *av is replaced by a new
    // block that the caller must free: room for 2 with 3 atoms to give allocates 3.
    if (*ac < n || !*av) {
        *av = n ? static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * n)) : nullptr;
        if (n && !*av)
            return ERR_NO_MEMORY;
    }
    if (n)
        std::memcpy(*av, atoms, sizeof(t_atom) * n);
    *ac = n;
    return ERR_NONE;
}

t_zov_err give_symbol(t_symbol *s, long *ac, t_atom **av)
{
    t_atom a;
    // A null symbol is given as the empty one, so the result is one atom either way.
    atom_setsym(&a, s ? s : gensym(""));
    return give_atoms(1, &a, ac, av);
}

t_symbol *classname_or_none(t_object *x)
{
    t_symbol *s = x ? object_classname(x) : nullptr;
    return s ? s : gensym("<none>");
}

t_zov_err node_classsym(t_msg_stack_node *x, void *, long *ac, t_atom **av)
{
    return give_symbol(classname_or_none(x->n_dst), ac, av);
}

t_zov_err node_senderclasssym(t_msg_stack_node *x, void *, long *ac, t_atom **av)
{
    return give_symbol(classname_or_none(x->n_src), ac, av);
}

t_zov_err node_messagesym(t_msg_stack_node *x, void *, long *ac, t_atom **av)
{
    return give_symbol(x->n_selector, ac, av);
}

t_zov_err node_arguments(t_msg_stack_node *x, void *, long *ac, t_atom **av)
{
    // A node without an argument copy gives zero atoms, whatever n_argc says.
    return give_atoms(x->n_argv ? x->n_argc : 0, x->n_argv, ac, av);
}

t_zov_err node_patchersym(t_msg_stack_node *x, void *, long *ac, t_atom **av)
{
    t_object *patcher = msg_stack_patcher_of(x->n_dst);
    t_symbol *name = patcher ? object_attr_getsym(patcher, gensym("name")) : nullptr;
    return give_symbol(name && name != gensym("") ? name : gensym("<none>"), ac, av);
}

t_zov_err node_breakpoint(t_msg_stack_node *x, void *, long *ac, t_atom **av)
{
    // Zero means no watchpoint and shows as an empty symbol instead of the number 0.
    // msg_stack_node_hilite fills the field.
    if (!x->n_watchpoint)
        return give_symbol(gensym(""), ac, av);
    t_atom a;
    atom_setlong(&a, x->n_watchpoint);
    return give_atoms(1, &a, ac, av);
}

// Views read them; nothing sets them.
t_zov_err node_set_nothing(t_msg_stack_node *, void *, long, t_atom *)
{
    return ERR_NONE;
}

void add_view_attr(t_class *c, const char *name, t_symbol *type, const char *label, method get)
{
    // The setter is a stub that reports success and changes nothing, which leaves the attribute
    // read-only in effect.
    class_addattr(c, attribute_new(name, type, 0, get, fn_cast<method>(node_set_nothing)));
    class_attr_addattr_parse(c, gensym(name), "label", gensym("symbol"), 0, label);
}

void make_classes()
{
    t_class *c = class_new("msg_stack", nullptr, fn_cast<method>(stack_free), sizeof(t_msg_stack), nullptr, 0);
    class_addmethod(c, fn_cast<method>(stack_getbase), "getstackbase", 0);
    class_addmethod(c, fn_cast<method>(stack_gettop), "getstacktop", 0);
    class_addmethod(c, fn_cast<method>(stack_addclient), "addclient", 0);
    class_addmethod(c, fn_cast<method>(stack_removeclient), "removeclient", 0);
    class_register(sym("nobox"), c);
    s_stack_class = c;
    // The node class has a constructor, but sends call msg_stack_node_new directly through
    // msg_stack_push.
    c = class_new("msg_stack_node", fn_cast<method>(msg_stack_node_new), fn_cast<method>(node_free),
                  sizeof(t_msg_stack_node), nullptr, ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(node_getsize), "getsize", 0);
    class_addmethod(c, fn_cast<method>(node_getindex), "getindex", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(node_getsrc), "getsrc", 0);
    class_addmethod(c, fn_cast<method>(node_getdst), "getdst", 0);
    add_view_attr(c, "classsym", gensym("symbol"), "\"Target Class\"", fn_cast<method>(node_classsym));
    add_view_attr(c, "messagesym", gensym("symbol"), "\"Message Name\"", fn_cast<method>(node_messagesym));
    add_view_attr(c, "arguments", gensym("atom"), "\"Message Arguments\"", fn_cast<method>(node_arguments));
    add_view_attr(c, "patchersym", gensym("symbol"), "\"Patcher Name\"", fn_cast<method>(node_patchersym));
    add_view_attr(c, "breakpoint", gensym("atom"), "\"Watchpoint Number\"", fn_cast<method>(node_breakpoint));
    add_view_attr(c, "senderclasssym", gensym("symbol"), "\"Sender Class\"", fn_cast<method>(node_senderclasssym));
    class_register(sym("nobox"), c);
    s_node_class = c;
    // Records of a message's class, selector and first atoms; made by
    // profiling tools, never by the kernel.
    struct stats {
        t_object ob;
        t_symbol *classname;
        t_symbol *selector;
        long argc;
        t_atom argv[4];
    };
    c = class_new("msg_stack_stats", nullptr, nullptr, sizeof(stats), nullptr, 0);
    class_register(sym("nobox"), c);
}

t_msg_stack *stack_new()
{
    auto *x = static_cast<t_msg_stack *>(object_alloc(s_stack_class));
    if (!x)
        return nullptr;
    x->s_thread = systhread_self();
    // A stack without its mutex is of no use, so it is given up before it reaches the table or the
    // registry.
    if (systhread_mutex_new(&x->s_mutex, 0) != 0) {
        object_free(x);
        return nullptr;
    }
    char key[64];
    // The thread id printed as a pointer is the key, so another thread's stack can be looked up by
    // its id.
    std::snprintf(key, sizeof key, "%p", x->s_thread);
    hashtab_storeflags(s_msg_debug_stack_hash, gensym(key), x, CONTAINER_FLAG_REF);
    object_register_unique(sym("stack"), sym("stack"), x);
    // The queue listens for "zero" without counting as a client: a client
    // would make every traced send register its node.
    if (s_debugqueue_instance)
        object_attach_byptr(s_debugqueue_instance, x);
    return x;
}

t_object *patcher_of(t_object *x)
{
    t_object *patcher = nullptr;
    if (!x)
        return nullptr;
    // The extension table is asked first; the attribute serves objects that have no "#P" entry.
    if (object_obex_lookup(x, sym("#P"), &patcher) == ERR_NONE && patcher)
        return patcher;
    return object_attr_getobj(x, sym("patcher"));
}

} // namespace

t_object *msg_stack_patcher_of(t_object *x)
{
    return patcher_of(x);
}

extern "C" {

void msg_stack_init(void)
{
    // A second call does nothing, so the classes and the table are made once.
    if (s_stack_class)
        return;
    make_classes();
    s_msg_debug_stack_hash = hashtab_new(0);
    hashtab_flags(s_msg_debug_stack_hash, CONTAINER_FLAG_REF);
    message_debug_initclass();
    debugqueue_initclass();
    wiretap_initclass();
    // Publishes the function's address under a symbol, so that code can find the current stack
    // without linking to it.
    sym("__MSG_STACK_CURRENT__")->s_thing = reinterpret_cast<t_object *>(fn_cast<method>(msg_stack_current));
}

t_object *msg_stack_current(void)
{
    // Made on the first call from a thread once the classes exist. If that fails t_stack stays
    // null, and the next call tries again.
    if (!t_stack && s_stack_class)
        t_stack = stack_new();
    return t_stack ? &t_stack->s_ob : nullptr;
}

t_msg_stack_node *msg_stack_node_new(t_object *dst, t_symbol *s, long ac, t_atom *av)
{
    if (!s_node_class)
        return nullptr;
    auto *x = static_cast<t_msg_stack_node *>(object_alloc(s_node_class));
    if (!x)
        return nullptr;
    x->n_dst = owner_if_inlet(dst);
    x->n_linearg = inlet_number(dst);
    x->n_selector = s;
    // The copy holds at most MSG_STACK_MAX_ARGS atoms and a negative count becomes 0. n_argc is
    // set to the number really copied.
    long n = std::clamp(ac, 0L, static_cast<long>(MSG_STACK_MAX_ARGS));
    if (n > 0 && av) {
        x->n_argv = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * n));
        if (x->n_argv) {
            std::memcpy(x->n_argv, av, sizeof(t_atom) * n);
        } else {
            // Readers need a copy: the node goes on without arguments.
            cpost("sysmem_newptr: unable to allocate block of size %d!\n", static_cast<int>(sizeof(t_atom) * n));
            n = 0;
        }
    } else {
        n = 0;
    }
    x->n_argc = n;
    return x;
}

t_msg_stack_node *msg_stack_push(t_object *stack, t_object *dst, t_symbol *s, long ac, t_atom *av)
{
    auto *x = reinterpret_cast<t_msg_stack *>(stack);
    if (!x)
        return nullptr;
    // Allocated before the mutex is taken, so the lock covers little more than the linking.
    t_msg_stack_node *node = msg_stack_node_new(dst, s, ac, av);
    if (!node)
        return nullptr;
    systhread_mutex_lock(x->s_mutex);
    if (x->s_clients != 0)
        object_register_unique(sym("stack"), sym("node"), node);
    // Pushing a on an empty stack makes it base and top. Pushing b then links b to a as older and
    // a to b as newer, and moves only the top.
    if (!x->s_base)
        x->s_base = node;
    node->n_older = x->s_top;
    if (x->s_top)
        x->s_top->n_newer = node;
    x->s_top = node;
    systhread_mutex_unlock(x->s_mutex);
    return node;
}

long outlet_ordinal(void *outlet)
{
    auto *o = static_cast<t_outlet *>(outlet);
    if (!o || !o->o_owner)
        return 0;
    long n = 0;
    // Counts the outlets in front of this one in the owner's list: the third gives 2.
    // msg_stack_getline hands the number to the patcher to pick the cord.
    for (auto *k = static_cast<t_outlet *>(outlet_nth(o->o_owner, 0)); k && k != o; k = k->o_next)
        ++n;
    return n;
}

long message_debug_push_outlet(t_object *stack, void *outlet, t_symbol *s, long ac, t_atom *av)
{
    // The target is still unknown and stays null; message_debug_outlet_target fills it in for each
    // connection it is given.
    t_msg_stack_node *node = msg_stack_push(stack, nullptr, s, ac, av);
    if (node && outlet) {
        node->n_src = static_cast<t_outlet *>(outlet)->o_owner;
        node->n_outlet = outlet_ordinal(outlet);
    }
    return 0;
}

long message_debug_pop_outlet(t_object *stack, void *)
{
    auto *x = reinterpret_cast<t_msg_stack *>(stack);
    if (!x)
        return 0;
    // Takes the top whatever outlet is passed, so each push must be matched by one pop in reverse
    // order.
    if (t_msg_stack_node *top = unlink_top(x))
        object_free(top);
    notify_modified(x);
    if (!x->s_top) {
        // The outermost send is over, so a requested abort ends here and does not reach later
        // sends.
        s_msg_debug_wantabort.store(0);
        notify(x, "zero");
        // After msg_debug_autocontinue the event runs to its end without stops, and tracing is
        // then switched off globally.
        if (x->s_autocontinue) {
            g_zov_trace.store(0);
            x->s_autocontinue = 0;
        }
        // A step left over from this event must not stop the first send of the next.
        x->s_breakatnext = 0;
        zovcore_wiretap_redraw();
    }
    return 0;
}

long msg_stack_obliterate(t_object *stack)
{
    auto *x = reinterpret_cast<t_msg_stack *>(stack);
    if (!x)
        return 0;
    // Empties the stack without "modified" or "zero" and without clearing its flags, unlike
    // message_debug_pop_outlet.
    while (t_msg_stack_node *top = unlink_top(x))
        object_free(top);
    return 0;
}

long message_debug_outlet_target(t_object *stack, void *, t_dll *connection)
{
    auto *x = reinterpret_cast<t_msg_stack *>(stack);
    if (!x || !connection)
        return 0;
    systhread_mutex_lock(x->s_mutex);
    t_msg_stack_node *top = x->s_top;
    if (top) {
        // One node serves the whole send: its target and inlet number are overwritten for each
        // connection called.
        top->n_dst = owner_if_inlet(connection->d_x1);
        top->n_linearg = inlet_number(connection->d_x1);
    }
    // Released before the possible stop, because the debugger's nested event loop can push sends
    // onto this same stack.
    systhread_mutex_unlock(x->s_mutex);
    notify_modified(x);
    char mode = 0;
    if (message_debug_should_break(x, top, connection, &mode))
        msg_stack_traceloop(x, connection, mode);
    // Told again after the stop, so that views redraw once the send goes on.
    notify_modified(x);
    return 0;
}

long msg_stack_contains_object(t_object *x)
{
    if (!x || !t_stack)
        return 0;
    // Looks at the calling thread's stack only, and makes none.
    t_msg_stack *s = t_stack;
    systhread_mutex_lock(s->s_mutex);
    // The sender is compared for the base node only. Further up an object counts as contained when
    // it is a target.
    bool found = s->s_base && (s->s_base->n_src == x || s->s_base->n_dst == x);
    for (t_msg_stack_node *n = s->s_base; n && !found; n = n->n_newer)
        found = n->n_dst == x;
    systhread_mutex_unlock(s->s_mutex);
    return found ? 1 : 0;
}

t_object *msg_stack_getline(t_msg_stack_node *node)
{
    // A node has no target between its push and its first connection, and then there is no cord to
    // find.
    if (!node || !node->n_src || !node->n_dst)
        return nullptr;
    t_object *patcher = patcher_of(node->n_dst);
    if (!patcher)
        return nullptr;
    // Sender, receiver, outlet number and inlet number together name one cord, since two objects
    // can be joined by several.
    return static_cast<t_object *>(object_method(patcher, sym("linefromobjects"), node->n_src, node->n_dst,
                                                 reinterpret_cast<void *>(static_cast<t_ptr_int>(node->n_outlet)),
                                                 reinterpret_cast<void *>(static_cast<t_ptr_int>(node->n_linearg))));
}

}
