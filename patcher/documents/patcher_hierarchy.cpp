// Patcher hierarchy walks, embedding, the parameter hub holder, projects,
// devices, tracing and the device attributes.
#include "patcher/documents/patcher_hierarchy.h"

#include "core/object/messages/dispatch.h"
#include "core/object/interfaces/zovpatcher_interface.h"
#include "patcher/documents/jpatcher_file.h"
#include "patcher/record/jpatcher_internal.h"
#include "patcher/documents/loader_globals.h"
#include "parameters/parameter_hub.h"
#include "parameters/snapshotlist.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/loader.h"
#include "zov/msg_stack.h"
#include "zov/nametab.h"
#include "zov/obex.h"
#include "zov/param_global.h"
#include "zov/path.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/qelem.h"
#include "zov/registration.h"
#include "zov/sysmem.h"

namespace {

// Answers questions about where a patcher sits among its owners and carries out the messages that
// depend on it. The upward walks go from patcher to parent until a file name, a device, a box
// class or the top is met. The search for the hub holder underlies the device queries, which read
// the "##plugdevice##" entry of the patcher it returns. Other state lives in the patcher's own
// fields or in entries looked up by key. jpatcher_hierarchymethods_init must run on the class
// before the messages can be sent.
t_symbol *sym(const char *s)
{
    return gensym(s);
}

// Bounds every upward walk: a cycle of owners must not hang the caller.
constexpr int kMaxDepth = 4096;

// A null patcher or a missing entry both read as null, so callers can chain lookups without
// checking.
t_object *obex_object(t_object *patcher, const char *key)
{
    t_object *value = nullptr;
    if (patcher)
        object_obex_lookup(patcher, sym(key), &value);
    return value;
}

t_symbol *classname_of(t_object *o)
{
    return o ? object_classname(o) : nullptr;
}

// The hub-holder walk stops before stepping from p to its parent q.
bool stop_before(t_jpatcher *p, t_jpatcher *q, long stopatanyowner)
{
    // A patcher with no p_assoc never stops the walk, whatever stopatanyowner says.
    if (!p->p_assoc)
        return false;
    if (stopatanyowner)
        return true;
    // Otherwise the walk stops only where the owner changes between p and q and p's owner has a
    // nonzero "filterparams". Callers check q for null first.
    return p->p_assoc != q->p_assoc && object_attr_get(p->p_assoc, sym("filterparams")) &&
           object_attr_getlong(p->p_assoc, sym("filterparams")) != 0;
}

t_object *device_of(t_object *patcher)
{
    // The device is read from the hub holder, so a nested patcher reports the device of the
    // patcher around it.
    return obex_object(jpatcher_get_hubholder_ext(patcher, 0), "##plugdevice##");
}

void mark_edited_cb(t_jpatcher *p, void *)
{
    // A nested patcher with a path of its own is left unmarked.
    if (p->p_path == 0)
        p->p_editedabstraction = 1;
}

// "traceenable" is a list message: the flag travels as one long atom.
void send_traceenable(t_object *app, long on)
{
    // The object bound to "zov" may be absent or may not know the message; then nothing is sent.
    if (!object_valid(app) || !zgetfn(app, sym("traceenable")))
        return;
    t_atom flag;
    atom_setlong(&flag, on);
    object_method_typed(app, sym("traceenable"), 1, &flag, nullptr);
}

void tracing_one(t_jpatcher *p, void *arg)
{
    // The message goes out only when this patcher's state changes, so repeating the same request
    // does not send it twice. Switching off clears the patcher from the debug queue even if it was
    // not being traced.
    long on = arg ? 1 : 0;
    t_object *app = static_cast<t_object *>(sym("zov")->s_thing);
    if (on && !p->p_tracing) {
        send_traceenable(app, 1);
    } else if (!on) {
        if (p->p_tracing)
            send_traceenable(app, 0);
        if (t_object *queue = debugqueue_getinstance(); queue && object_valid(queue))
            object_method(queue, sym("clear"), p);
    }
    p->p_tracing = static_cast<char>(on);
}

/* Patcher messages. */

void imbed(t_jpatcher *x, t_object *box)
{
    // A patcher already in a box is refused unless it is an edited abstraction, which may be given
    // a new box.
    if (x->p_box && !x->p_editedabstraction) {
        object_error(&x->p_ob, "patcher: already in a box");
        return;
    }
    x->p_box = box;
    t_symbol *imbed_sym = sym("imbed");
    // The boxes inside are told first, then the patcher's own notifications go out. By then p_box
    // is already set.
    for (t_object *b = jpatcher_get_firstobject(&x->p_ob); b; b = jbox_get_nextobject(b))
        if (zgetfn(b, imbed_sym))
            object_method(b, imbed_sym, box);
    jpatcher_patchernotify(&x->p_ob, imbed_sym);
    object_notify(x, imbed_sym, box);
    if (t_jpatcher *outer = jpatcher_cast(box ? jbox_get_patcher(box) : nullptr)) {
        // Each flag is taken from the outer patcher only where it is still zero, so a value
        // already set here is kept.
        if (!x->p_noedit)
            x->p_noedit = outer->p_noedit;
        if (!x->p_abstraction)
            x->p_abstraction = outer->p_abstraction;
        if (!x->p_editedabstraction)
            x->p_editedabstraction = outer->p_editedabstraction;
    }
    if (x->p_tabimpl && box && zgetfn(x->p_tabimpl, sym("addtab")))
        object_method(x->p_tabimpl, sym("addtab"), jbox_get_patcher(box));
}

void allowmod(t_jpatcher *x)
{
    // Climbs to the nearest patcher with a path, starting with x itself, since that is the file
    // the edit belongs to.
    t_jpatcher *p = x;
    for (int i = 0; p && p->p_path == 0 && i < kMaxDepth; ++i)
        p = jpatcher_cast(jpatcher_parent(p));
    if (!p || p->p_path == 0)
        return;
    p->p_editedabstraction = 1;
    // The patchers nested in that file are marked as well, so an edit in one subpatcher marks its
    // siblings that have no path of their own.
    jpatcher_each_nested(p, mark_edited_cb, nullptr);
}

long openoriginal(t_jpatcher *x)
{
    t_symbol *empty = sym("");
    t_symbol *name = x->p_filename && x->p_filename != empty ? x->p_filename : nullptr;
    // The loaded name stands in only for a patcher in the old format that has no file name.
    if (!name && x->p_oldformat && x->p_loadedfilename && x->p_loadedfilename != empty)
        name = x->p_loadedfilename;
    if (!name)
        return -1;
    // Only a successful load is shown and added to the recent files. The return value of 0 says
    // that a name was available, not that the file loaded.
    if (auto *loaded = static_cast<t_object *>(fileload(name->s_name, x->p_path))) {
        loader_send(loaded, "vis");
        t_fileinfo info{};
        path_fileinfo(name->s_name, x->p_path, &info);
        zovpatcher_recent_add(name->s_name, x->p_path, info.type, 0);
    }
    return 0;
}

void openparent(t_jpatcher *x)
{
    if (t_object *parent = jpatcher_parent(x))
        loader_send(parent, "vis");
}

void opentoppatcher(t_jpatcher *x)
{
    if (t_object *top = jpatcher_gettoppatcher(&x->p_ob))
        loader_send(top, "vis");
}

void embedproject(t_jpatcher *x, t_object *project)
{
    // The project is recorded as owned even when it is null; only the settings below need a real
    // one.
    x->p_project = project;
    x->p_ownsproject = 1;
    if (!project)
        return;
    t_atom_long value = 0;
    // Values stored on the patcher before the project arrived are passed on to it. A missing entry
    // leaves that project setting alone.
    if (object_obex_lookuplong(x, sym("###pluginvol###"), &value) == ERR_NONE)
        object_attr_setlong(project, sym("pluginvol"), value);
    if (object_obex_lookuplong(x, sym("###zdevtype###"), &value) == ERR_NONE) {
        t_atom a;
        atom_setlong(&a, value);
        object_method_typed(project, sym("setzdevtype"), 1, &a, nullptr);
        if (object_attr_get(project, sym("zdevtype")))
            object_attr_addattr_parse(project, sym("zdevtype"), "enabled", _sym_long, 0, "0 1 1 1");
    }
}

void showproject(t_jpatcher *x)
{
    if (x->p_project)
        loader_send(x->p_project, "vis");
}

void *getproject(t_jpatcher *x)
{
    // The project is read from the top patcher, so a subpatcher gets the one that covers the whole
    // hierarchy.
    t_jpatcher *top = jpatcher_cast(jpatcher_gettoppatcher(&x->p_ob));
    return top ? top->p_project : nullptr;
}

void *gethub(t_jpatcher *x, long create)
{
    return parameter_get_hub_for_patcher(&x->p_ob, create);
}

void *gethubholder(t_jpatcher *x)
{
    return jpatcher_get_hubholder_ext(&x->p_ob, 0);
}

void getplugdevice(t_jpatcher *x, t_object **out)
{
    if (out)
        *out = device_of(&x->p_ob);
}

void *isindova(t_jpatcher *x)
{
    // Without a device the class name is null, which matches neither symbol, and the answer is 0.
    // The flag is returned in a pointer-sized value because messages return void *.
    t_symbol *c = classname_of(device_of(&x->p_ob));
    return reinterpret_cast<void *>(static_cast<t_ptr_int>(c == sym("dovaowner") || c == sym("zfd_device")));
}

void *isinzovtilde(t_jpatcher *x)
{
    t_symbol *c = classname_of(device_of(&x->p_ob));
    return reinterpret_cast<void *>(static_cast<t_ptr_int>(c == sym("zovtilde_plugdevice")));
}

// The device marker is an entry, held empty by a device file's patcher.
void *holdszdev(t_jpatcher *x)
{
    return reinterpret_cast<void *>(
        static_cast<t_ptr_int>(x->p_project && jpatcher_has_extension(&x->p_ob, "##zdev##")));
}

void mixerowner_run(t_jpatcher *x)
{
    // Both conditions are checked when the qelem runs, not when it was requested, since the engine
    // or the owner may have changed in between.
    auto *engine = static_cast<t_object *>(sym("##mixerengineinstance##")->s_thing);
    if (!engine)
        return;
    t_object *top = jpatcher_gettoppatcher(&x->p_ob);
    // An owner entry on the top patcher ends the work, so requests from several of its subpatchers
    // don't each make an owner.
    if (!top || obex_object(top, "##mixerpatcherowner##"))
        return;
    t_atom av[2];
    atom_setobj(av, engine);
    atom_setobj(av + 1, top);
    object_new_typed(_sym_nobox, sym("mixerpatcherowner"), 2, av);
}

void makemixerpatcherowner(t_jpatcher *x)
{
    // The qelem is made at the first request and used again after that; requests that arrive
    // before it runs share one run.
    if (!x->p_mixerownerq)
        x->p_mixerownerq = qelem_new(x, fn_cast<method>(mixerowner_run));
    qelem_set(x->p_mixerownerq);
}

void *signal_getcpuusage(t_jpatcher *x, void *a, void *b, void *c)
{
    // Without a signal chain there is nothing to ask, and the result is null.
    if (!x->p_dspchain)
        return nullptr;
    return object_method(x->p_dspchain, sym("getcpuusage_forpatcher"), x, a, b, c);
}

void add_direct(t_class *c, method m, const char *name)
{
    // ATOM_PRIVATE passes the arguments as they are, without atom checking, so the methods can
    // take pointers. Senders must match each signature exactly.
    class_addmethod(c, m, name, ATOM_PRIVATE, 0);
}

}

extern "C" {

t_object *jpatcher_getparentpatcher(t_object *patcher)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    return x ? jpatcher_parent(x) : nullptr;
}

t_object *jpatcher_get_parentpatcher(t_object *patcher)
{
    return jpatcher_getparentpatcher(patcher);
}

t_object *jpatcher_gettoppatcher(t_object *patcher)
{
    // Returns the argument itself when it has no parent, and null only for null. An object that is
    // its own parent also ends the walk.
    t_object *p = patcher;
    for (int i = 0; p && i < kMaxDepth; ++i) {
        t_object *up = jpatcher_getparentpatcher(p);
        if (!up || up == p)
            break;
        p = up;
    }
    return p;
}

t_object *jpatcher_gettopfilepatcher(t_object *patcher)
{
    t_symbol *empty = sym("");
    t_object *p = patcher;
    for (int i = 0; p && i < kMaxDepth; ++i) {
        t_jpatcher *x = jpatcher_cast(p);
        // The nearest patcher with a file name wins, starting with the argument. If none has one,
        // the topmost patcher reached is returned.
        if (x && x->p_filename && x->p_filename != empty)
            return p;
        t_object *up = jpatcher_getparentpatcher(p);
        if (!up || up == p)
            break;
        p = up;
    }
    return p;
}

long jpatcher_containedwithin(t_object *patcher, t_symbol *classname, long directonly)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    for (int i = 0; x && x->p_box && i < kMaxDepth; ++i) {
        // Both the box and the object inside it are compared, so either class name matches. When
        // the box's object is this patcher itself, only the box's class counts.
        t_object *o = jbox_getobject(x->p_box);
        t_symbol *boxclass = object_classname(o && o != &x->p_ob ? o : x->p_box);
        if (object_classname(x->p_box) == classname || boxclass == classname)
            return 1;
        // With directonly, just the innermost box is examined.
        if (directonly)
            return 0;
        x = jpatcher_cast(jbox_get_patcher(x->p_box));
    }
    return 0;
}

t_object *jpatcher_get_hubholder(t_object *patcher)
{
    return jpatcher_get_hubholder_ext(patcher, 0);
}

t_object *jpatcher_get_hubholder_ext(t_object *patcher, long stopatanyowner)
{
    // Anything that is not a patcher comes back unchanged, so the result can be null only for a
    // null argument.
    t_jpatcher *p = jpatcher_cast(patcher);
    if (!p)
        return patcher;
    t_object *device = nullptr;
    int i = 0;
    // First climb: up to the nearest patcher holding a device. If the top or a stopping owner
    // comes first, the patcher reached there is the holder.
    for (; i < kMaxDepth && !(device = obex_object(&p->p_ob, "##plugdevice##")); ++i) {
        t_jpatcher *q = jpatcher_cast(jpatcher_parent(p));
        if (!q || q == p || stop_before(p, q, stopatanyowner))
            return &p->p_ob;
        p = q;
    }
    // Second climb: on through parents that hold the same device. If A has none, its parent B and
    // grandparent C hold D, and C's parent has none, A yields C. The counter carries on from the
    // first climb, so the depth limit covers both.
    for (; i < kMaxDepth; ++i) {
        t_jpatcher *q = jpatcher_cast(jpatcher_parent(p));
        if (!q || q == p || obex_object(&q->p_ob, "##plugdevice##") != device || stop_before(p, q, stopatanyowner))
            break;
        p = q;
    }
    return &p->p_ob;
}

long jpatcher_is_in_dova(t_object *patcher)
{
    return patcher ? param_plugdevice_is_Dova(device_of(patcher)) : 0;
}

long jpatcher_enabletracing(t_object *patcher, long on)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x)
        return 0;
    // Any nonzero flag becomes a non-null pointer, which is all tracing_one tests.
    void *arg = reinterpret_cast<void *>(static_cast<t_ptr_int>(on ? 1 : 0));
    tracing_one(x, arg);
    jpatcher_each_nested(x, tracing_one, arg);
    return 0;
}

long jpatcher_is_tarn_patcher(t_object *patcher)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    return x && classname_of(x->p_assoc) == sym("tarn.patcher") ? 1 : 0;
}

long jpatcher_is_pexo_patcher(t_object *patcher)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    return x && classname_of(x->p_assoc) == sym("pexopatcher") ? 1 : 0;
}

long jpatcher_is_inside_pexo_patcher(t_object *patcher)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    for (int i = 0; x && i < kMaxDepth; ++i) {
        // The patcher itself is tested before its parents, so being one counts as being inside
        // one.
        if (x->p_classnamespace == sym("pexo"))
            return 1;
        t_jpatcher *up = jpatcher_cast(jpatcher_parent(x));
        x = up == x ? nullptr : up;
    }
    return 0;
}

t_zov_err jpatcher_zovfordova_attribute_setter(t_object *patcher, t_object *attr, long ac, t_atom *av)
{
    // One setter serves six attributes: the attribute's name selects the field in the record
    // stored on the patcher. Without that record the call fails.
    auto *r = reinterpret_cast<t_jpatcher_zfdattrs *>(obex_object(patcher, "##zfdattrs##"));
    if (!r || ac < 1 || !av || !attr)
        return ERR_FAILED;
    t_symbol *name = reinterpret_cast<t_attr *>(attr)->name;
    // The two char fields keep only the low byte of the value, so 256 is stored as 0 and 257 as 1.
    if (name == sym("latency"))
        r->latency = atom_getlong(av);
    else if (name == sym("platform_compatibility"))
        r->platform_compatibility = atom_getlong(av);
    else if (name == sym("is_mpe"))
        r->is_mpe = static_cast<char>(atom_getlong(av) & 0xff);
    else if (name == sym("external_mpe_tuning_enabled"))
        r->external_mpe_tuning_enabled = static_cast<char>(atom_getlong(av) & 0xff);
    else if (name == sym("minimum_dova_version"))
        r->minimum_dova_version = atom_getsym(av);
    else if (name == sym("minimum_zov_version"))
        r->minimum_zov_version = atom_getsym(av);
    else
        return ERR_FAILED;
    return ERR_NONE;
}

t_zov_err jpatcher_zovfordova_attribute_getter(t_object *patcher, t_object *attr, long *ac, t_atom **av)
{
    auto *r = reinterpret_cast<t_jpatcher_zfdattrs *>(obex_object(patcher, "##zfdattrs##"));
    if (!r || !attr || !ac || !av)
        return ERR_FAILED;
    t_symbol *name = reinterpret_cast<t_attr *>(attr)->name;
    // The name is checked against both lists before anything is allocated, so an unknown attribute
    // leaves *ac and *av as they were.
    const char *longs[] = {"latency", "platform_compatibility", "is_mpe", "external_mpe_tuning_enabled"};
    const char *syms[] = {"minimum_dova_version", "minimum_zov_version"};
    bool known = false;
    for (const char *n : longs)
        known = known || name == sym(n);
    for (const char *n : syms)
        known = known || name == sym(n);
    if (!known)
        return ERR_FAILED;
    // An existing atom array is written in place. If either the count or the pointer is zero, a
    // one-atom array is allocated and handed to the caller.
    if (!*ac || !*av) {
        *av = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
        if (!*av)
            return ERR_NO_MEMORY;
    }
    *ac = 1;
    // A version symbol that was never set reads as the empty symbol, so the caller doesn't get a
    // null. The last branch needs no name test, because unknown names were turned away above.
    if (name == sym("latency"))
        atom_setlong(*av, r->latency);
    else if (name == sym("platform_compatibility"))
        atom_setlong(*av, r->platform_compatibility);
    else if (name == sym("is_mpe"))
        atom_setlong(*av, r->is_mpe);
    else if (name == sym("external_mpe_tuning_enabled"))
        atom_setlong(*av, r->external_mpe_tuning_enabled);
    else if (name == sym("minimum_dova_version"))
        atom_setsym(*av, r->minimum_dova_version ? r->minimum_dova_version : sym(""));
    else
        atom_setsym(*av, r->minimum_zov_version ? r->minimum_zov_version : sym(""));
    return ERR_NONE;
}

}

// The names given here are the selectors senders use. mixerowner_run is not among them, as it is
// reached only through the qelem that makemixerpatcherowner sets.
void jpatcher_hierarchymethods_init(t_class *c)
{
    add_direct(c, fn_cast<method>(imbed), "imbed");
    add_direct(c, fn_cast<method>(allowmod), "allowmod");
    add_direct(c, fn_cast<method>(openoriginal), "openoriginal");
    add_direct(c, fn_cast<method>(openparent), "openparent");
    add_direct(c, fn_cast<method>(opentoppatcher), "opentoppatcher");
    add_direct(c, fn_cast<method>(embedproject), "embedproject");
    add_direct(c, fn_cast<method>(showproject), "showproject");
    add_direct(c, fn_cast<method>(getproject), "getproject");
    add_direct(c, fn_cast<method>(gethub), "gethub");
    add_direct(c, fn_cast<method>(gethubholder), "gethubholder");
    add_direct(c, fn_cast<method>(getplugdevice), "getplugdevice");
    add_direct(c, fn_cast<method>(isindova), "isindova");
    add_direct(c, fn_cast<method>(isinzovtilde), "isinzovtilde");
    add_direct(c, fn_cast<method>(holdszdev), "holdszdev");
    add_direct(c, fn_cast<method>(makemixerpatcherowner), "makemixerpatcherowner");
    add_direct(c, fn_cast<method>(signal_getcpuusage), "signal_getcpuusage");
}
