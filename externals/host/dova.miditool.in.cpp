// dova.miditool.in: the notes and note context the host hands a MIDI-tool
// device, out as dictionary names, and the host's notifications. The
// bundle also registers the nobox dova.miditool.in.proxy, the registry the
// host calls to reach every input object. No Dova API requests are made.
#include "dova_client.h"

#include "zov/atom.h"
#include "zov/class.h"
#include "zov/dataobj.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <cstddef>
#include <cstring>

namespace {

struct t_miditool_in {
    t_object ob;
    void *obex;
    dova_client client;
    void *outlets[3]; // notes, context, notifications
};

// Holds the inputs to call and the dictionaries last handed out. Inputs get dictionary names, not
// pointers, so the proxy keeps both dictionaries alive until the next send_to_externals or its own
// end.
struct t_miditool_proxy {
    t_object ob;
    t_linklist *externals; // not owned
    t_dictionary *notes;   // owned from send_to_externals on
    t_symbol *notes_name;
    t_dictionary *context;
    t_symbol *context_name;
};

t_class *s_in, *s_proxy;
// The device of the top-level patcher, without attaching or readiness.
const dova_check_rules kRules{true, false, false};

template <class F>
method as_method(F f)
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

// client.device must be set: both callers come here straight after a successful dova_client_check.
// The object passes itself as a single object atom, the form proxy_register and proxy_deregister
// accept.
void call_device(t_miditool_in *x, const char *selector)
{
    t_atom self;
    atom_setobj(&self, x);
    object_method_typed(x->client.device, gensym(selector), 1, &self, nullptr);
}

void in_bang(t_miditool_in *x)
{
    if (x->client.device)
        object_method_typed(x->client.device, gensym("miditool_patchstate_changed"), 0, nullptr, nullptr);
}

void in_input(t_miditool_in *x, t_symbol *, long ac, t_atom *av)
{
    if (ac != 2 || !av)
        return;
    // The context leaves first and the notes last, at the leftmost outlet, so a patch triggered by
    // the notes already has the matching context. av holds the notes name at 0 and the context
    // name at 1.
    outlet_anything(x->outlets[1], gensym("dictionary"), 1, av + 1);
    outlet_anything(x->outlets[0], gensym("dictionary"), 1, av);
}

// The host's own message name becomes the outlet message, with its arguments unchanged.
void in_notification(t_miditool_in *x, t_symbol *s, long ac, t_atom *av)
{
    if (s)
        outlet_anything(x->outlets[2], s, static_cast<short>(ac), av);
}

void in_assist(t_miditool_in *, void *, long kind, long i, char *text)
{
    static const char *outlets[] = {"Dictionary containing the notes from Dova",
                                    "Dictionary containing the note context", "Notifications from Dova"};
    if (kind == 1 && i == 0)
        std::strcpy(text, "(bang) Trigger output");
    else if (kind == 2 && i >= 0 && i < 3)
        std::strcpy(text, outlets[i]);
    else
        text[0] = '\0';
}

void *in_new(t_symbol *, long, t_atom *)
{
    auto *x = static_cast<t_miditool_in *>(object_alloc(s_in));
    if (!x)
        return nullptr;
    x->client.owner = &x->ob;
    for (int i = 2; i >= 0; --i)
        x->outlets[i] = outlet_new(x, nullptr);
    // When the check fails the object still exists, but it is not registered, so it gets no notes
    // through the proxy.
    if (dova_client_check(x->client, kRules))
        call_device(x, "miditool_in_register");
    return x;
}

void in_free(t_miditool_in *x)
{
    // The device is checked again instead of relying on what in_new found. Deregistering matters
    // because the proxy's list holds bare pointers to the inputs.
    if (dova_client_check(x->client, kRules))
        call_device(x, "miditool_in_deregister");
}

// ---- The registry ----

t_zov_err answer(t_atom *rv, t_atom_long v)
{
    // rv may be null, in which case the caller learns the result from the error code alone: 0
    // gives ERR_NONE, and -1 gives ERR_FAILED.
    if (rv)
        atom_setlong(rv, v);
    return v == 0 ? ERR_NONE : ERR_FAILED;
}

t_zov_err proxy_register(t_miditool_proxy *x, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    if (ac != 1 || atom_gettype(av) != ATOM_OBJECT)
        return answer(rv, -1);
    // Appended without a search, so an object should register once: each entry in the list gets
    // its own call.
    linklist_append(x->externals, atom_getobj(av));
    return answer(rv, 0);
}

t_zov_err proxy_deregister(t_miditool_proxy *x, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    if (ac != 1 || atom_gettype(av) != ATOM_OBJECT)
        return answer(rv, -1);
    // Takes the entry out without freeing the object, which belongs to its patcher.
    linklist_chuckobject(x->externals, atom_getobj(av));
    return answer(rv, 0);
}

// Also leaves null pointers and empty names behind, so calling it twice, or before the first send,
// does no harm.
void proxy_drop(t_miditool_proxy *x)
{
    if (x->notes)
        object_free(x->notes);
    if (x->context)
        object_free(x->context);
    x->notes = x->context = nullptr;
    x->notes_name = x->context_name = gensym("");
}

t_zov_err proxy_send(t_miditool_proxy *x, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    if (ac != 2 || atom_gettype(av) != ATOM_OBJECT || atom_gettype(av + 1) != ATOM_OBJECT)
        return answer(rv, -1);
    // The previous pair is freed here, so the caller must hand over new dictionaries, not the ones
    // from its last call. Both arguments are checked first, so a refused call leaves the old pair
    // in place.
    proxy_drop(x);
    // Null names go in and dictobj_register writes the registered ones back. A name that is still
    // null is sent as the empty symbol below.
    x->notes_name = nullptr;
    x->context_name = nullptr;
    x->notes = dictobj_register(static_cast<t_dictionary *>(atom_getobj(av)), &x->notes_name);
    x->context = dictobj_register(static_cast<t_dictionary *>(atom_getobj(av + 1)), &x->context_name);
    t_atom names[2];
    atom_setsym(names, x->notes_name ? x->notes_name : gensym(""));
    atom_setsym(names + 1, x->context_name ? x->context_name : gensym(""));
    // The arguments are laid out as in_input takes them: the message name, the atom count 2 and
    // the atoms. The count travels as a pointer because the list call passes untyped pointer
    // arguments.
    linklist_methodall_imp(x->externals, gensym("input"), gensym("input"), reinterpret_cast<void *>(2), names,
                           nullptr, nullptr, nullptr, nullptr, nullptr);
    return answer(rv, 0);
}

t_atom_long proxy_notify_externals(t_miditool_proxy *x, t_symbol *s, long ac, t_atom *av)
{
    // Here s is the host's message, not "notification", so that in_notification can send it on
    // under its own name.
    linklist_methodall_imp(x->externals, gensym("notification"), s, reinterpret_cast<void *>(ac), av, nullptr,
                           nullptr, nullptr, nullptr, nullptr);
    return 0;
}

void *proxy_new()
{
    auto *x = static_cast<t_miditool_proxy *>(object_alloc(s_proxy));
    if (!x)
        return nullptr;
    x->externals = linklist_new();
    // Marks the items as references, so freeing the list in proxy_free does not free the input
    // objects.
    linklist_flags(x->externals, CONTAINER_FLAG_REF);
    x->notes_name = x->context_name = gensym("");
    return x;
}

void proxy_free(t_miditool_proxy *x)
{
    if (x->externals)
        object_free(x->externals);
    proxy_drop(x);
}

} // namespace

extern "C" ZOV_API void ext_main(void *)
{
    // The three calls registered with ATOM_VARARGS_RESULT receive rv for their answer. The
    // notification call is private and is made directly with C arguments.
    s_proxy = class_new("dova.miditool.in.proxy", as_method(proxy_new), as_method(proxy_free),
                        sizeof(t_miditool_proxy), nullptr, 0);
    class_addmethod(s_proxy, as_method(proxy_register), "register_external", ATOM_VARARGS_RESULT, 0);
    class_addmethod(s_proxy, as_method(proxy_deregister), "deregister_external", ATOM_VARARGS_RESULT, 0);
    class_addmethod(s_proxy, as_method(proxy_send), "send_to_externals", ATOM_VARARGS_RESULT, 0);
    class_addmethod(s_proxy, as_method(proxy_notify_externals), "notification_to_externals", ATOM_PRIVATE, 0);
    // In the nobox name space the proxy cannot be typed into a patcher; it is found by its class
    // name.
    class_register(gensym("nobox"), s_proxy);

    s_in = class_new("dova.miditool.in", as_method(in_new), as_method(in_free), sizeof(t_miditool_in), nullptr,
                     ATOM_VARARGS, 0);
    class_obexoffset_set(s_in, offsetof(t_miditool_in, obex));
    class_addmethod(s_in, as_method(in_bang), "bang", 0);
    class_addmethod(s_in, as_method(in_input), "input", ATOM_PRIVATE, 0);
    class_addmethod(s_in, as_method(in_notification), "notification", ATOM_PRIVATE, 0);
    class_addmethod(s_in, as_method(in_assist), "assist", ATOM_PRIVATE, 0);
    // The box class shares this bundle with the proxy, so loading it makes the registry available
    // as well.
    class_register(gensym("box"), s_in);
}
