// The patcher's parameter-OSC service makes every packet; the box chooses
// which to ask for, sends it and frees it. Both the hub holder and the
// service are found once, at creation, and kept until one of them goes.
#include "params_osc.h"

#include "platform/memory/readable_bytes.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/inlet.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/osc.h"
#include "zov/outlet.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <cstring>
#include <vector>

namespace {

// Both object pointers are borrowed, not owned: the service is obtained from the holder at
// creation, and params_osc_notify clears them when their objects go. Handlers must therefore
// expect either to turn null during the box's life.
struct t_params_osc {
    t_object ob;
    void *outlet;
    t_object *holder;  // the patcher that owns the parameter hub
    t_object *service; // its parameter-OSC object
    t_symbol *outputmode;
    char autooutput; // "auto": output whenever the service notifies
    char attached;   // to the service, while auto is on
};

t_class *s_class = nullptr;

// The cast erases the signature, so the compiler no longer checks it: the argument types listed at
// registration have to match each function by hand.
template <typename F>
method as_method(F f)
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// output and the setters use the service without testing it again, so a message handler passes
// through here first.
bool usable(const t_params_osc *x)
{
    return x->holder && x->service;
}

// One packet from the service under the given query, sent and freed.
void output(t_params_osc *x, const char *query, long argc = 0, t_atom *argv = nullptr)
{
    // Starts zeroed, so if the service fills in nothing, the length is 0 and the buffer null
    // rather than stray stack values.
    t_osc_packet p{};
    if (argv)
        object_method(x->service, sym(query), &p, reinterpret_cast<void *>(argc), argv);
    else
        object_method(x->service, sym(query), &p);
    // The outlet reads the buffer during this call, so the contents can be freed only afterwards.
    osc_util_outletOSC(x, x->outlet, p.length, p.buffer);
    osc_packet_freecontents(&p);
}

// Posts for each argument that is not a parameter's name; true when all are.
bool all_names(t_params_osc *x, long argc, const t_atom *argv)
{
    // Only the atom type is checked, not whether such a parameter exists. The loop goes on after a
    // failure so that each bad argument is posted, counted from 1: for "gain 3 cutoff" it posts
    // argument 2 and returns false.
    bool all = true;
    for (long i = 0; i < argc; ++i) {
        if (atom_gettype(argv + i) != ATOM_SYMBOL) {
            object_error(&x->ob, "Skipping arg %ld, not a symbol", i + 1);
            all = false;
        }
    }
    return all;
}

// Repeating a request for the current state does nothing, so attaching and detaching stay paired
// however often the attribute is set.
void attach_service(t_params_osc *x, bool on)
{
    if (!x->service || on == (x->attached != 0))
        return;
    // The flag records whether the attach succeeded; after a failure it stays 0, so a later
    // request tries again.
    if (on)
        x->attached = object_attach_byptr_register(x, x->service, _sym_nobox) == ERR_NONE;
    else {
        object_detach_byptr(x, x->service);
        x->attached = 0;
    }
}

// A bundle without elements is 16 bytes: the eight of "#bundle" with its closing zero, which the
// comparison includes, and an eight-byte time tag.
bool is_empty_bundle(long length, const char *bytes)
{
    return length == 16 && bytes && std::memcmp(bytes, "#bundle", 8) == 0;
}

// ---- messages

void params_osc_allparams(t_params_osc *x)
{
    if (usable(x))
        output(x, "getoscvaluesforallparams");
}

void params_osc_bang(t_params_osc *x)
{
    if (!usable(x))
        return;
    // Symbols are interned, so comparing pointers compares names. A mode that is neither "param"
    // nor "info" falls through to all parameters.
    if (x->outputmode == sym("param"))
        output(x, "getoscvaluesformostrecentparam");
    else if (x->outputmode == sym("info"))
        output(x, "getparamoscbundle");
    else
        output(x, "getoscvaluesforallparams");
}

void params_osc_param(t_params_osc *x, t_symbol *, long argc, t_atom *argv)
{
    if (!usable(x))
        return;
    if (argc <= 0 || !argv) {
        output(x, "getoscvaluesformostrecentparam");
        return;
    }
    // One packet for all the names given.
    all_names(x, argc, argv);
    // The service takes one contiguous array, so the symbols are copied together: "gain 3 cutoff"
    // asks for gain and cutoff in a single packet.
    std::vector<t_atom> names;
    for (long i = 0; i < argc; ++i)
        if (atom_gettype(argv + i) == ATOM_SYMBOL)
            names.push_back(argv[i]);
    // With no names left nothing is asked; the query would otherwise go out without its arguments.
    if (!names.empty())
        output(x, "getoscvaluesforparams", static_cast<long>(names.size()), names.data());
}

void params_osc_info(t_params_osc *x, t_symbol *, long argc, t_atom *argv)
{
    if (!usable(x))
        return;
    if (argc <= 0 || !argv) {
        output(x, "getparamoscbundle");
        return;
    }
    all_names(x, argc, argv);
}

// With auto on this box is itself attached to the service, so the notice can come back through
// params_osc_notify and cause output. The "set" message avoids that by passing notify as false.
void notify_modified(t_params_osc *x)
{
    object_notify(x->service, sym("modified_intern"), nullptr);
}

// The packet's bytes are the sender's, valid during the call. The address
// is a number a message box can hold: nothing is read from where nothing
// can be.
void set_packet(t_params_osc *x, t_atom_long length, t_atom_long address, bool notify)
{
    const auto *bytes = reinterpret_cast<const char *>(address);
    if (!usable(x) || length <= 0 || !bytes)
        return;
    // Has to come before the bundle test, which is the first code here to read through the
    // pointer.
    if (!zov_platform::bytes_readable(bytes, static_cast<size_t>(length))) {
        object_error(&x->ob, "FullPacket %lld %lld: no packet at that address", static_cast<long long>(length),
                     static_cast<long long>(address));
        return;
    }
    // An empty bundle is taken as a question: the box answers as it does to a bang, sets nothing
    // and sends no notification, whatever notify says.
    if (is_empty_bundle(static_cast<long>(length), bytes)) {
        params_osc_bang(x);
        return;
    }
    object_method(x->service, sym("FullPacket"), reinterpret_cast<void *>(static_cast<long>(length)), bytes);
    if (notify)
        notify_modified(x);
}

void set_address(t_params_osc *x, t_symbol *address, long argc, t_atom *argv, bool notify)
{
    if (!usable(x) || !address)
        return;
    // The address travels as the message name and the remaining atoms as its arguments, so the
    // service does the matching of address to parameter.
    object_method(x->service, sym("dispatchmaxmsg"), address, reinterpret_cast<void *>(argc), argv);
    if (notify)
        notify_modified(x);
}

void params_osc_fullpacket(t_params_osc *x, t_atom_long length, t_atom_long address)
{
    set_packet(x, length, address, true);
}

void params_osc_anything(t_params_osc *x, t_symbol *s, long argc, t_atom *argv)
{
    set_address(x, s, argc, argv, true);
}

void params_osc_set(t_params_osc *x, t_symbol *, long argc, t_atom *argv)
{
    if (argc < 1 || !argv || atom_gettype(argv) != ATOM_SYMBOL)
        return;
    t_symbol *head = atom_getsym(argv);
    if (head == sym("FullPacket")) {
        // FullPacket needs its length and address after the name; with fewer than three atoms the
        // message is dropped silently.
        if (argc >= 3)
            set_packet(x, atom_getlong(argv + 1), atom_getlong(argv + 2), false);
        return;
    }
    // The address is taken off the front: "set /gain 0.5" passes "/gain" with one atom, 0.5. With
    // an address alone the count is 0.
    set_address(x, head, argc - 1, argv + 1, false);
}

void params_osc_loadbang(t_params_osc *x)
{
    // Attaching here leaves autooutput as it is, so notifications produce output only when auto is
    // also on.
    if (x->holder && object_attr_getlong(x->holder, sym("oscoverudptoggle")))
        attach_service(x, true);
}

void params_osc_notify(t_params_osc *x, t_symbol *, t_symbol *msg, void *sender, void *)
{
    if (!sender || !msg)
        return;
    const bool going = msg == _sym_free || msg == sym("willfree");
    // The service came from the holder, so both are dropped together. From then on usable is
    // false, messages do nothing, and params_osc_free has nothing to detach.
    if (sender == x->holder && going) {
        x->holder = nullptr;
        x->service = nullptr;
        x->attached = 0;
        return;
    }
    // Drops notices from other senders, and those of the holder that do not announce its end.
    if (sender != x->service)
        return;
    if (going) {
        x->service = nullptr;
        x->attached = 0;
    } else if (x->autooutput) {
        params_osc_bang(x);
    }
}

void params_osc_assist(t_params_osc *, void *, long, long, char *) {}

void params_osc_inletinfo(t_params_osc *x, void *box, long index, char *t)
{
    stdinletinfo(x, box, index, t);
}

// Being a custom setter it must store the value itself; any nonzero number becomes 1. Without a
// service the value is still kept, and only the attaching is skipped.
t_zov_err params_osc_setauto(t_params_osc *x, void *, long argc, t_atom *argv)
{
    if (argc < 1 || !argv)
        return ERR_NONE;
    x->autooutput = atom_getlong(argv) != 0;
    attach_service(x, x->autooutput != 0);
    return ERR_NONE;
}

// ---- life

void *params_osc_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<t_params_osc *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->outlet = outlet_new(x, nullptr);
    x->outputmode = sym("param");
    x->autooutput = 0;
    x->attached = 0;
    x->holder = nullptr;
    x->service = nullptr;
    // "#P" is bound to the patcher while its boxes are being created, so the lookup belongs here
    // and its result is kept.
    auto *patcher = static_cast<t_object *>(sym("#P")->s_thing);
    if (patcher)
        x->holder = static_cast<t_object *>(object_method(patcher, sym("gethubholder")));
    if (x->holder) {
        // Attaching to the holder is what brings the notice of its end to params_osc_notify;
        // without it the stored pointers would dangle.
        object_attach_byptr_register(x, x->holder, _sym_nobox);
        x->service = jpatcher_getparaminfo(x->holder);
    }
    // Comes last because typed attributes run their setters: "@auto 1" needs the service already
    // found, and the defaults above would overwrite anything set earlier.
    attr_args_process(x, argc, argv);
    return x;
}

void params_osc_free(t_params_osc *x)
{
    // Detaches from whichever objects are still there; those that went earlier have already been
    // cleared.
    attach_service(x, false);
    if (x->holder)
        object_detach_byptr(x, x->holder);
}

void add_attr_texts(t_class *c, const char *name, const char *style, const char *label)
{
    class_attr_addattr_parse(c, sym(name), "style", sym("symbol"), 0, style);
    // The label goes in as one symbol through the "s" format, so "Output Mode" is not split at its
    // space. The attribute must already be on the class, since it is found by name.
    class_attr_addattr_format(c, sym(name), "label", sym("symbol"), 0, "s", sym(label));
}

} // namespace

void params_osc_initclass()
{
    if (s_class)
        return;
    t_class *c = class_new("params.osc", as_method(params_osc_new), as_method(params_osc_free),
                           sizeof(t_params_osc), nullptr, ATOM_VARARGS, 0);
    class_addmethod(c, as_method(params_osc_bang), "bang", 0);
    class_addmethod(c, as_method(params_osc_param), "param", ATOM_VARARGS, 0);
    class_addmethod(c, as_method(params_osc_info), "info", ATOM_VARARGS, 0);
    class_addmethod(c, as_method(params_osc_allparams), "allparams", 0);
    class_addmethod(c, as_method(params_osc_fullpacket), "FullPacket", ATOM_LONG, ATOM_LONG, 0);
    class_addmethod(c, as_method(params_osc_set), "set", ATOM_VARARGS, 0);
    // Takes the messages that have no entry of their own, which is how an OSC address can be sent
    // to the box directly as a message name.
    class_addmethod(c, as_method(params_osc_anything), "anything", ATOM_VARARGS, 0);
    class_addmethod(c, as_method(params_osc_loadbang), "loadbang", ATOM_PRIVATE, 0);
    class_addmethod(c, as_method(params_osc_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, as_method(params_osc_assist), "assist", ATOM_PRIVATE, 0);
    class_addmethod(c, as_method(params_osc_inletinfo), "inletinfo", ATOM_PRIVATE, 0);

    class_addattr(c, attr_offset_new("outputmode", sym("symbol"), 0, nullptr, nullptr,
                                     offsetof(t_params_osc, outputmode)));
    add_attr_texts(c, "outputmode", "enum", "Output Mode");
    // The menu entries are separated by spaces. "param" and "info" must match the names tested in
    // params_osc_bang.
    class_attr_addattr_parse(c, sym("outputmode"), "enumvals", sym("symbol"), 0, "param allparams info");
    class_addattr(c, attr_offset_new("auto", sym("char"), 0, nullptr, as_method(params_osc_setauto),
                                     offsetof(t_params_osc, autooutput)));
    add_attr_texts(c, "auto", "onoff", "Auto");
    class_register(_sym_box, c);
    s_class = c;
}
