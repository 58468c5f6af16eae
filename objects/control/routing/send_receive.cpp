/*
 * Relays messages by name: a send and a receive with the same name share a binding, and what the
 * send passes on leaves through the outlets attached to that binding. The binding is obtained by
 * name with through_new and given back with through_detach. A receive may have no binding, may
 * change it through "set", and may hold one before its outlet is attached. The initclass functions
 * must run before any object is made, as the constructors allocate from the class pointers they
 * store.
 */
#include "objects/control/routing/send_receive.h"

#include "objects/control/common/control_common.h"
#include "objects/control/routing/through.h"

#include "core/object/messages/outlet.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/binbuf.h"
#include "zov/common_symbols.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/post.h"
#include "zov/sched.h"
#include "zov/scheduler.h"
#include "zov/symbol.h"
#include "zov/zstring.h"

#include <climits>
#include <vector>

namespace {

// binding is never null between send_new and send_free, so the methods use it unchecked.
struct t_send {
    t_object ob;
    t_through *binding;
    t_object *scheduler;
    t_object *device; // the patcher's plug-in device, when it runs as one
};

struct t_receive {
    t_object ob;
    // Null while the receive has no name; the methods that read it check first.
    t_through *binding;
    t_object *scheduler;
    long unnamed;
    void *out;
    long attached; // the outlet is attached to the binding
};

t_class *s_send_class;
t_class *s_receive_class;

// Null when there is no patcher or the patcher has no such entry.
t_object *device_of_new(t_object *x)
{
    t_object *device = nullptr;
    if (t_object *patcher = through_patcher_of_new(x))
        object_obex_lookup(patcher, gensym("##plugdevice##"), &device);
    return device;
}

void add_dblclick_label(t_class *c)
{
    // The label hangs on the "dblclick" method, so that method must be added to the class before
    // this is called.
    if (t_object *mo = class_getmethod_object(c, gensym("dblclick")))
        object_addattr_parse(mo, "label", _sym_symbol, 0, "\"Show Others\"");
}

// Stands in for methods that need no action here. The user interface code adds its own handlers
// for the two "objectspecific" names.
void do_nothing(void *) {}

/* send */

void *send_new(t_symbol *name)
{
    // The binding is obtained before the object, so a send without one never exists. If the
    // allocation then fails, it must be given back by hand, as send_free will not run.
    t_through *binding = through_new(name);
    if (!binding)
        return nullptr;
    auto *x = static_cast<t_send *>(object_alloc(s_send_class));
    if (!x) {
        through_detach(binding);
        return nullptr;
    }
    x->binding = binding;
    x->scheduler = through_scheduler_of_new(&x->ob);
    x->device = device_of_new(&x->ob);
    return x;
}

void send_free(t_send *x)
{
    through_detach(x->binding);
    x->binding = nullptr;
}

// Bang, int, float, list and any other message but "preset" go out through here. The selector
// travels along, so a list arrives as "list" and a number as "int" or "float".
void send_message(t_send *x, t_symbol *s, long ac, t_atom *av)
{
    through_scheduler_sendit_extended(x->binding, x->scheduler, x->device, 0, s, ac, av, nullptr, nullptr);
}

void send_bang(t_send *x)
{
    send_message(x, _sym_bang, 0, nullptr);
}

void send_int(t_send *x, t_atom_long n)
{
    t_atom a;
    atom_setlong(&a, n);
    send_message(x, _sym_int, 1, &a);
}

void send_float(t_send *x, double f)
{
    t_atom a;
    atom_setfloat(&a, f);
    send_message(x, _sym_float, 1, &a);
}

// Copies each record of from into to, readdressed to this send object.
void readdress(t_send *x, t_binbuf *from, t_binbuf *to)
{
    std::vector<t_atom> record;
    // Ends one record. Its first two atoms are overwritten with this object and the word "send",
    // so a record "a b 5" is stored as "x send 5".
    auto flush = [&] {
        if (record.empty())
            return;
        if (record.size() >= 1)
            atom_setobj(&record[0], x);
        if (record.size() >= 2)
            atom_setsym(&record[1], gensym("send"));
        // binbuf_insert takes a short count, so a record is cut at 32767 atoms instead of wrapping
        // to a negative length.
        const size_t n = record.size() > SHRT_MAX ? SHRT_MAX : record.size();
        binbuf_insert(to, nullptr, static_cast<short>(n), record.data());
        record.clear();
    };
    long type = 0;
    long stuff = 0;
    t_atom a;
    // binbuf_getatom returns nonzero at the end of the buffer. Semicolons only separate records
    // and are not copied into them.
    while (!binbuf_getatom(from, &type, &stuff, &a)) {
        if (a.a_type == ATOM_SEMICOLON)
            flush();
        else
            record.push_back(a);
    }
    // Catches a last record that has no closing semicolon.
    flush();
}

// The receivers' objects write their preset records into a buffer of our
// own, which is then copied into the one being stored.
void send_preset(t_send *x)
{
    t_symbol *preset = gensym("_preset");
    auto *stored = static_cast<t_binbuf *>(preset->s_thing);
    t_binbuf *mine = binbuf_new();
    if (!mine)
        return;
    // Objects answering "preset" write to whatever buffer this symbol points to, so it is
    // redirected during the send. It must be put back before anything else stores a preset.
    preset->s_thing = mine;
    through_scheduler_sendit_extended(x->binding, x->scheduler, nullptr, 1, gensym("preset"), 0, nullptr, nullptr,
                                      nullptr);
    preset->s_thing = stored;
    // With no preset being stored, the collected records are simply discarded.
    if (stored)
        readdress(x, mine, stored);
    object_free(mine);
}

void send_assist(t_send *x, void *, long, long, char *text)
{
    snprintf_zero(text, kAssistSize, "Message to Send to receive %s", x->binding->name->s_name);
}

long send_checkin(t_send *, void *outlet, t_symbol *)
{
    return outlet_getexact(outlet) ? 1 : 0;
}

/* receive */

void receive_retry(t_receive *x, t_symbol *, long, t_atom *)
{
    // Time passes between queueing and running: by now the receive may have been attached by a
    // later "set", or have lost its name.
    if (x->attached || !x->binding)
        return;
    // A second failure is final: the receive keeps its name but gets no messages until it is
    // attached by another "set" to a different name.
    if (through_add(x->binding, x->scheduler, x->out) == -1)
        object_error(&x->ob, "can't connect receive (probably busy)");
    else
        x->attached = 1;
}

// A peer list held by a send is never waited for: one retry from the
// low-priority queue.
void receive_attach(t_receive *x)
{
    // A result of -1 means the list was busy. attached stays 0 until receive_retry succeeds.
    if (through_add(x->binding, x->scheduler, x->out) == -1)
        defer_low(x, fn_cast<method>(receive_retry), nullptr, 0, nullptr);
    else
        x->attached = 1;
}

void receive_detach(t_receive *x)
{
    if (!x->binding)
        return;
    // The outlet must leave the list before the binding is given up. One that was never attached
    // has nothing to remove.
    if (x->attached)
        through_rm(x->binding, x->scheduler, x->out);
    x->attached = 0;
    through_detach(x->binding);
    x->binding = nullptr;
}

void *receive_new(t_symbol *name)
{
    // A missing argument arrives as the empty symbol and makes an unnamed receive, which waits for
    // "set". A name that yields no binding makes no object at all.
    const bool named = name && name != ps_;
    t_through *binding = named ? through_new(name) : nullptr;
    if (named && !binding)
        return nullptr;
    auto *x = static_cast<t_receive *>(object_alloc(s_receive_class));
    if (!x) {
        through_detach(binding);
        return nullptr;
    }
    // Read by the box once the constructor returns: a named receive has no
    // inlet, an unnamed one an inlet for "set".
    s_receive_class->c_noinlet = named ? 1 : 0;
    x->unnamed = named ? 0 : 1;
    x->out = outlet_new(x, nullptr);
    x->binding = binding;
    if (binding) {
        x->scheduler = through_scheduler_of_new(&x->ob);
        receive_attach(x);
    }
    return x;
}

void receive_free(t_receive *x)
{
    receive_detach(x);
}

void receive_doset(t_receive *x, t_symbol *name, long, t_atom *)
{
    // Setting the current name again changes nothing, so the outlet is not taken off and put back.
    if (x->binding && x->binding->name == name)
        return;
    if (!name || name == ps_) {
        receive_detach(x);
        return;
    }
    // The new binding is obtained before the old one is dropped, so on failure the receive goes on
    // listening to its old name.
    t_through *binding = through_new(name);
    if (!binding)
        return;
    receive_detach(x);
    x->binding = binding;
    receive_attach(x);
}

void receive_set(t_receive *x, t_symbol *name)
{
    // Rebinding is left to the low-priority thread, since "set" may arrive in the scheduler's
    // thread.
    defer(x, fn_cast<method>(receive_doset), name, 0, nullptr);
}

t_symbol *receive_getname(t_receive *x)
{
    return x->binding ? x->binding->name : nullptr;
}

void receive_assist(t_receive *x, void *, long which, long, char *text)
{
    const char *name = x->binding ? x->binding->name->s_name : nullptr;
    if (which == kAssistInlet)
        snprintf_zero(text, kAssistSize, "set Changes Receive Source (currently %s)", name ? name : "not assigned");
    else if (name)
        snprintf_zero(text, kAssistSize, "Message Received from send %s", name);
    else
        text[0] = '\0';
}

}

extern "C" {

void send_initclass(void)
{
    if (s_send_class)
        return;
    // Prepares the shared binding code before any send can call through_new.
    through_initclass();
    t_class *c = class_new("send", fn_cast<method>(send_new), fn_cast<method>(send_free), sizeof(t_send), nullptr,
                           ATOM_SYMBOL, 0);
    if (!c)
        return;
    c->c_flags |= kClassFlagObjectValue;
    class_addmethod(c, fn_cast<method>(send_bang), "bang", 0);
    class_addmethod(c, fn_cast<method>(send_int), "int", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(send_float), "float", ATOM_FLOAT, 0);
    // send_message has the selector, count and atoms signature, so it serves both "list" and
    // "anything" directly.
    class_addmethod(c, fn_cast<method>(send_message), "list", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(send_preset), "preset", 0);
    class_addmethod(c, fn_cast<method>(send_message), "anything", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(send_assist), "assist", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(send_checkin), "checkin", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(do_nothing), "dblclick", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(do_nothing), "objectspecific_enumerate", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(do_nothing), "objectspecific_itemchosen", ATOM_PRIVATE, 0);
    add_dblclick_label(c);
    class_register(gensym("box"), c);
    class_alias(c, gensym("s"));
    s_send_class = c;
}

void receive_initclass(void)
{
    if (s_receive_class)
        return;
    through_initclass();
    // The default symbol type makes the name optional, whereas send demands one.
    t_class *c = class_new("receive", fn_cast<method>(receive_new), fn_cast<method>(receive_free),
                           sizeof(t_receive), nullptr, ATOM_DEFAULT_SYMBOL, 0);
    if (!c)
        return;
    c->c_flags |= kClassFlagObjectValue;
    class_addmethod(c, fn_cast<method>(do_nothing), "dblclick", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(receive_set), "set", ATOM_DEFAULT_SYMBOL, 0);
    class_addmethod(c, fn_cast<method>(receive_assist), "assist", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(do_nothing), "objectspecific_enumerate", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(do_nothing), "objectspecific_itemchosen", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(receive_getname), "getname", ATOM_PRIVATE, 0);
    add_dblclick_label(c);
    class_register(gensym("box"), c);
    class_alias(c, gensym("r"));
    s_receive_class = c;
}

}

t_symbol *sendreceive_boundname(t_object *x)
{
    if (!x)
        return nullptr;
    // The class is compared before the cast, because the two structs differ in layout. A send
    // always has a binding, but a receive may return null.
    if (object_class(x) == s_send_class)
        return reinterpret_cast<t_send *>(x)->binding->name;
    if (object_class(x) == s_receive_class)
        return receive_getname(reinterpret_cast<t_receive *>(x));
    return nullptr;
}
