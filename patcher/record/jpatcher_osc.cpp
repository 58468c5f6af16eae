/*
 * Turns a patcher's OSC attributes into running UDP senders and receivers, an OSCQuery listing and
 * an address prefix. Attribute setters store a field and then apply it; mode 0 defers to the
 * application's attribute of the same name, so a change there makes the patcher apply its modes
 * again. The parameter-OSC object in p_paraminfo links both directions: its notifications make the
 * sender emit a datagram, and the receiver delivers incoming ones to it. It is made on demand and
 * belongs to the patcher that holds the parameters, which subpatchers share. It must outlive its
 * registration with the receiver, which fixes the order in jpatcher_osc_free.
 */
#include "patcher/record/jpatcher_osc.h"

#include "core/object/messages/dispatch.h"
#include "objects/network/udp_classes.h"
#include "zov/paraminfo.h"
#include "patcher/boxes/jbox_internal.h"
#include "patcher/record/jpatcher.h"
#include "patcher/record/jpatcher_internal.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/hashtab.h"
#include "zov/jpatcher_api.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/osc.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/udp.h"

#include <cstddef>
#include <cstring>
#include <string>

namespace {

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// While this flag is set, the send, receive and query setters refuse before storing anything, and
// jpatcher_osc_setup hides the attributes.
bool host_mode()
{
    return (zov_target_flags_get() & ZOV_TARGET_ZFD) != 0;
}

// The application is the object bound to the symbol "zov"; null while nothing is bound there.
t_object *app()
{
    return static_cast<t_object *>(sym("zov")->s_thing);
}

// 0 also stands for a missing application. For the send, receive and query attributes that reads
// as off, so a patcher in mode 0 then stays quiet.
t_atom_long app_long(const char *name)
{
    return app() ? object_attr_getlong(app(), sym(name)) : 0;
}

// Never null, so the result can go straight into a field or an attribute answer.
t_symbol *app_sym(const char *name)
{
    t_symbol *s = app() ? object_attr_getsym(app(), sym(name)) : nullptr;
    return s ? s : sym("");
}

// Sending to the application's destination (modes 2, or 0 with the
// application sending).
bool global_send(t_jpatcher *x)
{
    // The two scales differ: on the patcher 0 follows the application, 1 is off, 2 and 3 send; on
    // the application 1 already means sending. Patcher 0 with application 1 therefore sends, and
    // patcher 1 does not, whatever the application says.
    return x->p_oscsendmode == 2 || (x->p_oscsendmode == 0 && app_long("oscsendmode") == 1);
}

bool sending(t_jpatcher *x)
{
    return x->p_oscsendmode == 3 || global_send(x);
}

// The patcher that holds the parameters: a device's outermost patcher, else
// the top one.
t_jpatcher *hub_holder(t_jpatcher *x)
{
    t_jpatcher *holder = jpatcher_cast(jpatcher_get_hubholder_ext(&x->p_ob, 0));
    // Falls back to the patcher itself, so callers never have to test for null.
    return holder ? holder : x;
}

bool holds_hub(t_jpatcher *x)
{
    return hub_holder(x) == x;
}

void free_sender(t_jpatcher *x)
{
    if (x->p_oscsender) {
        object_free(x->p_oscsender);
        x->p_oscsender = nullptr;
    }
}

// Needs p_paraminfo, since that is the client to remove, and so must run before the object is
// freed. The receiver pointer is cleared in any case, which makes a second call harmless.
void unregister_receiver(t_jpatcher *x)
{
    if (x->p_oscreceiver && x->p_paraminfo)
        object_method(x->p_oscreceiver, sym("removeclient"), x->p_paraminfo);
    x->p_oscreceiver = nullptr;
}

// Returns the error itself, so that a setter can post and leave in one statement.
t_zov_err skip(const char *setter, const char *what)
{
    cpost("%s: host mode, skipping %s", setter, what);
    return -1;
}

// Brings the sender into line with the stored mode. It can be run again with the mode unchanged,
// as happens when the application's preferences change: the sender is then rebuilt with the
// current destination.
void apply_sendmode(t_jpatcher *x)
{
    switch (x->p_oscsendmode) {
    case 0:
        // An application value other than 0 or 1 leaves the present sender as it is.
        if (app_long("oscsendmode") == 1)
            jpatcher_startudpsender(&x->p_ob, app_sym("oscsendudpaddr"), app_long("oscsendudpport"));
        else if (app_long("oscsendmode") == 0)
            free_sender(x);
        break;
    case 1:
        free_sender(x);
        break;
    case 2:
        jpatcher_startudpsender(&x->p_ob, app_sym("oscsendudpaddr"), app_long("oscsendudpport"));
        break;
    case 3:
        jpatcher_startudpsender(&x->p_ob, x->p_oscsendudpaddr, x->p_oscsendudpport);
        break;
    default:
        break;
    }
    // Only the parameter-OSC object tells of a changed value: a patcher that
    // sends without receiving needs one all the same.
    if (x->p_oscsender && sending(x))
        jpatcher_getparaminfo(&x->p_ob);
    // This is the disabled flag: 0 in mode 3 and 1 in any other, so the address and port can be
    // edited only where the patcher's own destination is used.
    const long custom = x->p_oscsendmode == 3 ? 0 : 1;
    object_attr_setdisabled(x, sym("oscsendudpaddr"), custom);
    object_attr_setdisabled(x, sym("oscsendudpport"), custom);
}

// The counterpart of apply_sendmode. The start and stop functions do nothing for a patcher that
// does not hold the parameters, so a subpatcher may run through here without opening a port.
void apply_receivemode(t_jpatcher *x)
{
    switch (x->p_oscreceivemode) {
    case 0:
        if (app_long("oscreceivemode") == 1)
            jpatcher_startudpreceiver(&x->p_ob, app_long("oscreceiveudpport"));
        else if (app_long("oscreceivemode") == 0)
            jpatcher_stopudpreceiver(&x->p_ob);
        break;
    case 1:
        // Mode 1 is off. The test is the one jpatcher_stopudpreceiver makes for itself in mode 0.
        if (holds_hub(x))
            unregister_receiver(x);
        break;
    case 2:
        jpatcher_startudpreceiver(&x->p_ob, app_long("oscreceiveudpport"));
        break;
    case 3:
        jpatcher_startudpreceiver(&x->p_ob, x->p_oscreceiveudpport);
        break;
    default:
        break;
    }
    object_attr_setdisabled(x, sym("oscreceiveudpport"), x->p_oscreceivemode == 3 ? 0 : 1);
}

// Adds this patcher to, or takes it out of, the table of OSCQuery sources bound to a symbol.
// Without that table, or for a subpatcher, nothing happens.
void apply_queryenable(t_jpatcher *x)
{
    auto *sources = static_cast<hashtab *>(sym("###OSCQuery_sources###")->s_thing);
    if (!sources || !holds_hub(x))
        return;
    // The patcher can only follow or refuse: 0 with the application enabled lists it, 1 never
    // does.
    const bool listed = x->p_oscqueryenable == 0 && app_long("oscqueryenable");
    // A patcher that neither sends nor receives OSC is described all the
    // same: its parameter-OSC object is made to be listed.
    if (listed && !x->p_paraminfo)
        jpatcher_getparaminfo(&x->p_ob);
    if (!x->p_paraminfo)
        return;
    // The table is keyed by symbol, so the object's address serves as the key. It is only
    // compared, never read as a symbol.
    auto *key = reinterpret_cast<t_symbol *>(x->p_paraminfo);
    if (x->p_oscqueryenable == 1 || (x->p_oscqueryenable == 0 && !app_long("oscqueryenable")))
        hashtab_chuckkey(sources, key);
    else if (listed)
        hashtab_storeflags(sources, key, x->p_paraminfo, CONTAINER_FLAG_REF);
}

// "Patcher Name": the global name, else the title, else the name, without
// its file-name suffix.
t_symbol *patcher_name(t_jpatcher *x)
{
    t_symbol *chosen = nullptr;
    // The first name that is neither null nor empty wins; the later ones are then passed over.
    for (t_symbol *s : {x->p_globalpatchername, x->p_title, x->p_name})
        if (!chosen && s && s->s_name[0])
            chosen = s;
    if (!chosen)
        return sym("");
    // At most 511 bytes of the name are used.
    std::string name(chosen->s_name, std::min<size_t>(std::strlen(chosen->s_name), 511));
    const size_t dot = name.rfind('.');
    const size_t slash = name.rfind('/');
    // Only a dot inside the last path part, and not at its start, begins a suffix. "mix.v2.ext"
    // gives "mix.v2"; ".hidden" has its dot at 0 and stays; "a.b/c" has the dot at 1 before the
    // slash at 3 and stays; "dir/.x" has the dot at 4, not beyond 3 + 1, and stays.
    if (dot != std::string::npos && dot > 0 && (slash == std::string::npos || dot > slash + 1))
        name.resize(dot);
    return sym(name.c_str());
}

// Writes the resulting prefix into p_oscprefix, where jpatcher_getoscprefix reads it. Modes 0 to 2
// thus replace what a user had typed; mode 3 has no case and keeps the text stored by the prefix
// setter.
void apply_prefixmode(t_jpatcher *x)
{
    switch (x->p_oscprefixmode) {
    case 0:
        // The application's scale is one lower than the patcher's, as it has no "App Default": 0
        // is none, 1 the patcher's name, 2 the application's own prefix.
        switch (app_long("oscprefixmode")) {
        case 2:
            x->p_oscprefix = app_sym("oscprefix");
            break;
        case 1:
            x->p_oscprefix = patcher_name(x);
            break;
        case 0:
            x->p_oscprefix = sym("");
            break;
        default:
            break;
        }
        break;
    case 1:
        x->p_oscprefix = sym("");
        break;
    case 2:
        x->p_oscprefix = patcher_name(x);
        break;
    default:
        break;
    }
    object_attr_setdisabled(x, sym("oscprefix"), x->p_oscprefixmode == 3 ? 0 : 1);
}

// A float is accepted as well, and atom_getlong converts it. The count and pointer are checked
// first, so setters can be called without arguments.
bool integer_arg(long ac, t_atom *av)
{
    return ac > 0 && av && (atom_gettype(av) == ATOM_LONG || atom_gettype(av) == ATOM_FLOAT);
}

bool symbol_arg(long ac, t_atom *av)
{
    return ac > 0 && av && atom_gettype(av) == ATOM_SYMBOL;
}

// Writes the attribute's present value back through the attribute system. The number stays the
// same; the write is made for its effect, since the mode setters then apply themselves against the
// application's current values.
void reapply(t_jpatcher *x, const char *name)
{
    t_atom a;
    if (std::strcmp(name, "oscqueryenable") == 0)
        atom_setlong(&a, x->p_oscqueryenable);
    else
        atom_setlong(&a, object_attr_getlong(x, sym(name)));
    object_attr_setvalueof(x, sym(name), 1, &a);
}

// Parameter output: the most recent value leaves as one datagram.
void send_recent(t_jpatcher *x)
{
    // A sender may be left over while the mode no longer sends, so both are checked. p_paraminfo
    // needs no test, as the one caller has just matched it against a non-null sender.
    if (!x->p_oscsender || !sending(x))
        return;
    // Zeroed first, so that a packet the object does not fill has no length and nothing is sent.
    t_osc_packet p{};
    object_method(x->p_paraminfo, sym("getoscvaluesformostrecentparam"), &p);
    if (p.length && p.buffer) {
        t_object *d = static_cast<t_object *>(
            object_new(_sym_nobox, sym("udpdatagram"), reinterpret_cast<void *>(static_cast<long>(p.length))));
        if (d) {
            // The bytes are copied into the datagram because the packet's buffer is released
            // below. The datagram then passes to the sender's queue and is not touched again here.
            object_method(d, sym("copyto"), p.buffer, reinterpret_cast<void *>(static_cast<long>(p.length)));
            object_method(x->p_oscsender, sym("enqueue_dgram"), d);
        }
    }
    osc_packet_freecontents(&p);
}

// An application preference changed.
void app_changed(t_jpatcher *x, t_symbol *name, void *attr)
{
    // A null name becomes an empty string, which matches none of the names below.
    const std::string n = name ? name->s_name : "";
    // An address or port alone has no apply step of its own, so the mode is applied again and
    // rebuilds the sender with the new destination.
    if (n == "oscsendmode" || n == "oscsendudpaddr" || n == "oscsendudpport")
        reapply(x, "oscsendmode");
    else if (n == "oscreceivemode" || n == "oscreceiveudpport")
        reapply(x, "oscreceivemode");
    else if (n == "oscqueryenable")
        reapply(x, "oscqueryenable");
    else if (n == "oscprefixmode" || n == "oscprefix")
        reapply(x, "oscprefixmode");
    // A second, separate chain: "oscprefix", for example, has already applied the prefix mode
    // above and now also updates the default. That default is kept on the class, so it holds for
    // every patcher and not just x.
    if (n == "oscsendudpaddr" || n == "oscsendudpport" || n == "oscreceiveudpport" || n == "oscprefix") {
        long ac = 0;
        t_atom *av = nullptr;
        if (object_attr_getvalueof(app(), name, &ac, &av) == ERR_NONE && ac > 0)
            class_attr_addattr_atoms(object_class(x), name, "default", atom_gettype(av) == ATOM_SYMBOL ? _sym_symbol : _sym_long, 0, ac, av);
        sysmem_freeptr(av);
    } else if (n == "oscvaluemode" || n == "oscuseparamprefix") {
        reapply(x, n.c_str());
    } else if (n == "oscparamenableddefault") {
        object_notify(x, _sym_attr_modified, attr); // the application's attribute, as told
    }
}

// Unlike global_send this ignores whether the application is sending at all. The address and port
// attributes show the application's destination in mode 0 even while its sending is off.
bool app_destination(t_jpatcher *x)
{
    return x->p_oscsendmode == 0 || x->p_oscsendmode == 2;
}

} // namespace

extern "C" {

t_zov_err jpatcher_attrsetoscsendmode(t_object *patcher, t_object *, long ac, t_atom *av)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x)
        return -1;
    if (host_mode())
        return skip("jpatcher_attrsetoscsendmode", "UDP send");
    // Without a usable argument the old mode is kept but still applied.
    if (integer_arg(ac, av))
        x->p_oscsendmode = atom_getlong(av);
    apply_sendmode(x);
    return 0;
}

t_zov_err jpatcher_attrsetoscsendudpaddr(t_object *patcher, t_object *, long ac, t_atom *av)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x)
        return -1;
    if (!symbol_arg(ac, av))
        return 0;
    // Stored in any mode, so the patcher's own address is ready when mode 3 is chosen later. While
    // the application's destination is in use, the sender is restarted with that one and the new
    // address has no effect.
    x->p_oscsendudpaddr = atom_getsym(av);
    if (x->p_oscsendmode == 3)
        jpatcher_startudpsender(&x->p_ob, x->p_oscsendudpaddr, x->p_oscsendudpport);
    else if (global_send(x))
        jpatcher_startudpsender(&x->p_ob, app_sym("oscsendudpaddr"), app_long("oscsendudpport"));
    return 0;
}

t_zov_err jpatcher_attrsetoscsendudpport(t_object *patcher, t_object *, long ac, t_atom *av)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x)
        return -1;
    if (!integer_arg(ac, av))
        return 0;
    x->p_oscsendudpport = atom_getlong(av);
    if (x->p_oscsendmode == 3)
        jpatcher_startudpsender(&x->p_ob, x->p_oscsendudpaddr, x->p_oscsendudpport);
    else if (global_send(x))
        jpatcher_startudpsender(&x->p_ob, app_sym("oscsendudpaddr"), app_long("oscsendudpport"));
    return 0;
}

t_zov_err jpatcher_attrgetoscsendudpaddr(t_object *patcher, t_object *, long *ac, t_atom **av)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x)
        return -1;
    // Answers the address in force, not always the stored one. In modes 0 and 2 a value just set
    // here is therefore not what is read back.
    return jbox_answer_sym(ac, av, app_destination(x) ? app_sym("oscsendudpaddr") : x->p_oscsendudpaddr);
}

t_zov_err jpatcher_attrgetoscsendudpport(t_object *patcher, t_object *, long *ac, t_atom **av)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x)
        return -1;
    return jbox_answer_long(ac, av, app_destination(x) ? app_long("oscsendudpport") : x->p_oscsendudpport);
}

t_zov_err jpatcher_attrsetoscreceivemode(t_object *patcher, t_object *, long ac, t_atom *av)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x)
        return -1;
    if (host_mode())
        return skip("jpatcher_attrsetoscreceivemode", "UDP receive");
    if (integer_arg(ac, av))
        x->p_oscreceivemode = atom_getlong(av);
    apply_receivemode(x);
    return 0;
}

t_zov_err jpatcher_attrsetoscreceiveudpport(t_object *patcher, t_object *, long ac, t_atom *av)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x)
        return -1;
    if (!integer_arg(ac, av))
        return 0;
    // Kept for mode 3 like the send port. In the global modes the receiver is reopened on the
    // application's port instead.
    x->p_oscreceiveudpport = atom_getlong(av);
    if (x->p_oscreceivemode == 3)
        jpatcher_startudpreceiver(&x->p_ob, x->p_oscreceiveudpport);
    else if (x->p_oscreceivemode == 2 || (x->p_oscreceivemode == 0 && app_long("oscreceivemode") == 1))
        jpatcher_startudpreceiver(&x->p_ob, app_long("oscreceiveudpport"));
    return 0;
}

t_zov_err jpatcher_attrsetoscqueryenable(t_object *patcher, t_object *, long ac, t_atom *av)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x)
        return -1;
    if (host_mode())
        return skip("jpatcher_attrsetoscqueryenable", "OSCQuery");
    if (integer_arg(ac, av))
        x->p_oscqueryenable = static_cast<char>(atom_getlong(av));
    apply_queryenable(x);
    return 0;
}

t_zov_err jpatcher_attrsetoscprefixmode(t_object *patcher, t_object *, long ac, t_atom *av)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x)
        return -1;
    if (integer_arg(ac, av))
        x->p_oscprefixmode = atom_getlong(av);
    apply_prefixmode(x);
    return 0;
}

t_zov_err jpatcher_attrsetoscprefix(t_object *patcher, t_object *, long ac, t_atom *av)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x)
        return -1;
    // Stored in any mode, but in modes 0 to 2 it lasts only until apply_prefixmode runs again and
    // replaces it.
    if (symbol_arg(ac, av))
        x->p_oscprefix = atom_getsym(av);
    return 0;
}

t_zov_err jpatcher_attrsetoscvaluemode(t_object *patcher, t_object *, long ac, t_atom *av)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x)
        return -1;
    // Nothing to apply: the value is only stored, and jpatcher_getoscvaluemode hands it out.
    if (integer_arg(ac, av))
        x->p_oscvaluemode = atom_getlong(av);
    return 0;
}

t_zov_err jpatcher_attrgetoscprefix(t_object *patcher, t_object *, long *ac, t_atom **av)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x)
        return -1;
    return jbox_answer_sym(ac, av, x->p_oscprefix);
}

}

namespace {

using setter = t_zov_err (*)(t_object *, t_object *, long, t_atom *);
using getter = t_zov_err (*)(t_object *, t_object *, long *, t_atom **);

// One row describes an attribute for registration, hiding and saving alike. offset and type must
// agree with the field in t_jpatcher, because saving reads the memory directly through them. A
// null set or get leaves storing or answering to the attribute system.
struct osc_attr {
    const char *name;
    // A function and not a symbol, so that the common symbol is read when it is needed and not
    // when the table is initialised.
    t_symbol *(*type)();
    size_t offset;
    setter set;
    getter get;
    const char *meta;
};

t_symbol *long_type() { return _sym_long; }
t_symbol *symbol_type() { return _sym_symbol; }
t_symbol *char_type() { return _sym_char; }

#define AT(field) offsetof(t_jpatcher, field)

// The order of rows gives the display order, counted from 1. With the enumindex style the stored
// number is the position in enumvals, so "UDP With Custom Destination" is 3, the value the code
// above tests for. Moving an entry would change the meaning of values already saved.
const osc_attr kAttrs[] = {
    {"oscsendmode", long_type, AT(p_oscsendmode), jpatcher_attrsetoscsendmode, nullptr,
     "label:Send OSC|style:enumindex|enumvals:\"App Default\" Off \"UDP With Global Destination\" \"UDP With Custom "
     "Destination\""},
    {"oscsendudpaddr", symbol_type, AT(p_oscsendudpaddr), jpatcher_attrsetoscsendudpaddr, jpatcher_attrgetoscsendudpaddr,
     "label:Remote UDP Address|disabled"},
    {"oscsendudpport", long_type, AT(p_oscsendudpport), jpatcher_attrsetoscsendudpport, jpatcher_attrgetoscsendudpport,
     "label:Remote UDP Port|disabled"},
    {"oscreceivemode", long_type, AT(p_oscreceivemode), jpatcher_attrsetoscreceivemode, nullptr,
     "label:Receive OSC|style:enumindex|enumvals:\"App Default\" Off \"UDP With Global Port\" \"UDP With Custom "
     "Port\""},
    {"oscreceiveudpport", long_type, AT(p_oscreceiveudpport), jpatcher_attrsetoscreceiveudpport, nullptr,
     "label:Remote UDP Port|disabled"},
    {"oscqueryenable", char_type, AT(p_oscqueryenable), jpatcher_attrsetoscqueryenable, nullptr,
     "label:Enable OSCQuery Server For This Patcher|style:enumindex|enumvals:\"App Default\" Off"},
    {"oscprefixmode", long_type, AT(p_oscprefixmode), jpatcher_attrsetoscprefixmode, nullptr,
     "label:OSC Address Prefix Type|style:enumindex|enumvals:\"App Default\" None \"Patcher Name\" Custom"},
    {"oscprefix", symbol_type, AT(p_oscprefix), jpatcher_attrsetoscprefix, jpatcher_attrgetoscprefix, "label:OSC Address Prefix"},
    {"oscvaluemode", long_type, AT(p_oscvaluemode), jpatcher_attrsetoscvaluemode, nullptr,
     "label:OSC Value To Send|style:enumindex|enumvals:\"App Default\" \"Raw Only\" \"Raw With Suffix\" "
     "\"Normalized Only\" \"Normalized With Suffix\" \"Raw & Normalized\""},
    {"oscuseparamprefix", long_type, AT(p_oscuseparamprefix), nullptr, nullptr,
     "label:Use /param Prefix For Parameters|style:enumindex|enumvals:\"App Default\" Yes No"},
    {"oscparamenableddefault", long_type, AT(p_oscparamenableddefault), nullptr, nullptr,
     "label:OSC Enabled Default|style:enumindex|enumvals:\"App Default\" Enabled Disabled"},
};

} // namespace

void jpatcher_osc_setup(t_jpatcher *x)
{
    if (host_mode()) {
        jpatcher_disableOSC(&x->p_ob);
        return;
    }
    // Runs each setter once with the value the patcher already has, which starts whatever those
    // modes or the application ask for.
    for (const char *name : {"oscsendmode", "oscreceivemode", "oscqueryenable", "oscprefixmode"})
        reapply(x, name);
}

void jpatcher_osc_free(t_jpatcher *x)
{
    // First, while p_paraminfo still exists: the receiver holds it as a client and would otherwise
    // be left pointing at a freed object.
    unregister_receiver(x);
    free_sender(x);
    if (x->p_paraminfo) {
        // Detached before it is freed, so that the patcher is no longer notified of what the
        // object does on its way out.
        object_detach_byptr(x, x->p_paraminfo);
        object_free(x->p_paraminfo);
        x->p_paraminfo = nullptr;
    }
}

bool jpatcher_osc_notify(t_jpatcher *x, t_symbol *msg, void *sender, void *data)
{
    // The null test matters: without it a null sender would match a p_paraminfo that has not been
    // made. True tells the caller that the notification was dealt with here.
    if (sender && sender == x->p_paraminfo) {
        // "modified_extern" sends nothing out; any other message from the object makes the latest
        // value leave.
        if (msg != sym("modified_extern"))
            send_recent(x);
        return true;
    }
    if (sender && sender == app()) {
        if (msg == _sym_attr_modified && data)
            app_changed(x, static_cast<t_symbol *>(object_method(data, _sym_getname)), data);
        return true;
    }
    return false;
}

extern "C" {

void jpatcher_init_oscattrs(t_class *c)
{
    long order = 1;
    for (const osc_attr &a : kAttrs) {
        class_addattr(c, attr_offset_new(a.name, a.type(), 0, a.get ? fn_cast<method>(a.get) : nullptr,
                                         a.set ? fn_cast<method>(a.set) : nullptr, static_cast<long>(a.offset)));
        // order is raised once per row, so "oscsendmode" gets 1 and "oscprefix", the eighth row,
        // gets 8.
        const std::string meta = std::string("category:OSC|selfsave|order:") + std::to_string(order++) + "|" + a.meta;
        jbox_attr_describe(c, a.name, meta.c_str());
    }
}

void jpatcher_disableOSC(t_object *patcher)
{
    // This only hides the attributes; their stored values stay.
    for (const osc_attr &a : kAttrs)
        object_attr_setinvisible(patcher, sym(a.name), 1);
}

void jpatcher_startudpsender(t_object *patcher, t_symbol *address, long port)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x)
        return;
    // A running sender is not redirected but replaced: the old one goes first, so a failed
    // creation leaves none.
    free_sender(x);
    udp_init();
    // A null address means the local machine. An empty symbol, which app_sym can give, is not null
    // and is passed on as it is.
    x->p_oscsender = static_cast<t_object *>(
        object_new(_sym_nobox, sym("udpsender"), x, address ? address : sym("127.0.0.1"), reinterpret_cast<void *>(port)));
}

t_object *jpatcher_getparaminfo(t_object *patcher)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x)
        return nullptr;
    // A subpatcher shares its holder's object; only the holder owns it.
    if (t_jpatcher *holder = hub_holder(x); holder != x)
        return jpatcher_getparaminfo(&holder->p_ob);
    // Made once, at the first need. If creation fails the field stays null, a warning is posted,
    // and the next call tries again.
    if (!x->p_paraminfo) {
        paraminfo_initclass();
        t_atom av[2];
        atom_setobj(av, x);
        atom_setlong(av + 1, x->p_loadbangserial);
        x->p_paraminfo = static_cast<t_object *>(object_new_typed(_sym_nobox, sym("paraminfo"), 2, av));
        if (x->p_paraminfo)
            object_attach_byptr_register(x, x->p_paraminfo, _sym_nobox);
        else
            object_warn(&x->p_ob, "couldn't create paraminfo object");
    }
    return x->p_paraminfo;
}

void jpatcher_startudpreceiver(t_object *patcher, long port)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    // The order counts: once the patcher is known to hold the parameters, jpatcher_getparaminfo
    // fills this patcher's own p_paraminfo, which the lines below use without a test.
    if (!x || !holds_hub(x) || !jpatcher_getparaminfo(patcher))
        return;
    // The object leaves the old receiver before it joins the new one, so it is never a client of
    // two ports at once.
    unregister_receiver(x);
    udp_init();
    x->p_oscreceiver = static_cast<t_object *>(
        object_new(_sym_nobox, sym("udpreceiver"), reinterpret_cast<void *>(port), reinterpret_cast<void *>(1)));
    if (x->p_oscreceiver)
        object_method(x->p_oscreceiver, sym("addclient"), x->p_paraminfo,
                      zgetfn(x->p_paraminfo, sym("enqueuedgram")));
}

void jpatcher_stopudpreceiver(t_object *patcher)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (x && holds_hub(x))
        unregister_receiver(x);
}

// Only what differs from what a dictionary without it gives. The prefix is
// left out too where it would not be used: its mode is the patcher's name, or
// follows an application that uses the name.
void jpatcher_osc_appendtodictionary(t_object *patcher, t_dictionary *d)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x || !d)
        return;
    bool prefix_unused = x->p_oscprefixmode == 2 || (x->p_oscprefixmode == 0 && app_long("oscprefixmode") == 1);
    for (const osc_attr &a : kAttrs) {
        // Reads the field and not the attribute, whose getter may answer the application's address
        // or port. What is saved is the patcher's own setting.
        const char *field = reinterpret_cast<const char *>(x) + a.offset;
        if (a.type() == _sym_symbol) {
            t_symbol *v = *reinterpret_cast<t_symbol *const *>(field);
            bool is_prefix = std::strcmp(a.name, "oscprefix") == 0;
            t_symbol *def = sym(is_prefix ? "" : JPATCHER_OSC_DEFAULT_SENDADDR);
            // Symbols are unique by text, so comparing pointers is enough to recognise the
            // default.
            if (!v || v == def || (is_prefix && prefix_unused))
                continue;
            dictionary_appendsym(d, sym(a.name), v);
            continue;
        }
        // The width must follow the declared type: reading the one-byte field as a t_atom_long
        // would take in its neighbours.
        t_atom_long v = a.type() == _sym_char ? *field : *reinterpret_cast<const t_atom_long *>(field);
        // Apart from the two ports the default is 0, "App Default". A send mode of 0 is thus not
        // written, while 3 is.
        t_atom_long def = std::strcmp(a.name, "oscsendudpport") == 0      ? JPATCHER_OSC_DEFAULT_SENDPORT
                          : std::strcmp(a.name, "oscreceiveudpport") == 0 ? JPATCHER_OSC_DEFAULT_RECEIVEPORT
                                                                          : 0;
        if (v != def)
            dictionary_appendlong(d, sym(a.name), v);
    }
}

t_symbol *jpatcher_getoscprefix(t_object *patcher)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    // Never null: without a patcher or a prefix it gives the empty symbol.
    return x && x->p_oscprefix ? x->p_oscprefix : sym("");
}

t_atom_long jpatcher_getoscuseparamprefix(t_object *patcher)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    // Not a truth value: following the attribute's list, 0 is "App Default", 1 is yes and 2 is no.
    // A missing patcher also answers 0.
    return x ? x->p_oscuseparamprefix : 0;
}

t_atom_long jpatcher_getoscvaluemode(t_object *patcher)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    return x ? x->p_oscvaluemode : 0;
}

t_atom_long jpatcher_getoscenableddefault(t_object *patcher)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    // The stored choice, not resolved against the application: 0 is "App Default", 1 enabled, 2
    // disabled.
    return x ? x->p_oscparamenableddefault : 0;
}

}

long jpatcher_osc_receiveport(t_object *patcher)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    // Asks the receiver which port it bound instead of repeating the setting. 0 means no receiver,
    // which is also the answer for a subpatcher, as only the holder of the parameters opens one.
    return x && x->p_oscreceiver ? udpreceiver_boundport(x->p_oscreceiver) : 0;
}
