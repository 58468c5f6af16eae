// Parameters by long name: the API other parts use to find and set them,
// and the info provider that lists a patcher tree's parameters and what
// changed among them.
#include "zov/parameter.h"

#include "parameters/object/param_api.h"
#include "parameters/hub/param_hub.h"
#include "parameters/parameter_hub.h"
#include "parameters/record/param_attr_util.h"
#include "parameters/record/param_object.h"

#include "core/object/messages/dispatch.h"
#include "patcher/documents/patcher_hierarchy.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/hashtab.h"
#include "zov/jbox.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/qelem.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

// Finds parameters by long name in a patcher tree and watches them through two private classes.
// Both embed t_hub_client, which connects to the tree's hub and name table when they can be found
// and drops both when either is freed. Notifications from these only set a qelem, whose callback
// then sends "modified" to clients, who ask again for values or names. The parameter_api functions
// keep no such state: each call finds the hub from its context object and sends it a message, or
// sets the value through the owner that the hub reports.
constexpr double kIntegerTolerance = 1.1920928955078125e-7; // 2^-23

t_symbol *sym(const char *s)
{
    return gensym(s);
}


// What a listener and an info provider share: the tree they watch, found
// through its hub and name table once they exist.
struct t_hub_client {
    // Must stay first, as must the t_hub_client inside the provider and the listener: pointers to
    // them are handed to the object system as plain objects.
    t_object ob;
    t_object *patcher; // the given patcher's top, then the hub holder
    t_qelem *modified; // tells the clients "modified", coalesced
    // table and hub are set together and cleared together. client_init does not touch them, so the
    // null tests in verify_hub count on object_alloc giving zeroed memory.
    t_hashtab *table;
    t_object *hub;
};

struct t_paraminfoprovider {
    t_hub_client c;
    // Held by pointer because object_alloc runs no C++ constructor; provider_new makes the vector
    // and provider_free deletes it.
    std::vector<t_symbol *> *names; // the names the last "getchanges" saw, sorted
};

struct t_paramlistener {
    t_hub_client c;
    t_symbol *name;
};

t_class *s_provider = nullptr;
t_class *s_listener = nullptr;

void modified_fn(t_hub_client *x)
{
    object_notify(x, _sym_modified, nullptr);
}

void client_init(t_hub_client *x, t_object *patcher)
{
    // Only a starting point for the search: once a hub is found, param_verifyhub_forpatcher
    // replaces it with the hub's holder.
    x->patcher = jpatcher_gettoppatcher(patcher);
    x->modified = qelem_new(x, fn_cast<method>(modified_fn));
}

// Drops both links even when only one side has gone, so that verify_hub sees a null and searches
// afresh on the next request. The patcher is kept as the place to search from.
void client_detach(t_hub_client *x)
{
    if (x->table)
        object_detach_byptr(x, x->table);
    if (x->hub)
        object_detach_byptr(x, x->hub);
    x->table = nullptr;
    x->hub = nullptr;
}

void client_free(t_hub_client *x)
{
    // Detached before the qelem is freed, since a notification from the table or hub would
    // otherwise set a qelem that no longer exists.
    client_detach(x);
    if (x->modified)
        qelem_free(x->modified);
}

long verify_hub(t_hub_client *x)
{
    // Attached already: returning here keeps the client from being attached a second time. Until
    // then each request repeats the search, so a hub made after the client is still found.
    if (x->table && x->hub)
        return 1;
    return param_verifyhub_forpatcher(&x->ob, &x->patcher, &x->hub, &x->table);
}

// The record under the listener's name, when it has an owner.
t_param_object *listened(t_paramlistener *x)
{
    void *r = nullptr;
    // The name is looked up on each call and the record is not kept, so a record that was removed
    // or replaced under the same name does not leave a stale pointer here.
    if (!verify_hub(&x->c) || hashtab_lookup(x->c.table, x->name, &r) != ERR_NONE || !param_object_is(r))
        return nullptr;
    auto *record = static_cast<t_param_object *>(r);
    return record->owner ? record : nullptr;
}

void *listener_new(t_object *patcher, t_symbol *name)
{
    if (!patcher || !name)
        return nullptr;
    auto *x = static_cast<t_paramlistener *>(object_alloc(s_listener));
    if (!x)
        return nullptr;
    client_init(&x->c, patcher);
    x->name = name;
    // The result is ignored on purpose of the lazy search: a listener on a tree without a hub is
    // still created and connects on a later request.
    verify_hub(&x->c);
    object_register(_sym_nobox, symbol_unique(), x);
    return x;
}

void listener_free(t_paramlistener *x)
{
    client_free(&x->c);
}

void listener_notify(t_paramlistener *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    // The freed sender is compared with the stored pointers before they are cleared. For a value
    // change, data is the parameter's long name, compared as an interned symbol, so changes to
    // other parameters are passed over.
    if (msg == _sym_free && (sender == x->c.table || sender == x->c.hub))
        client_detach(&x->c);
    else if (msg == sym("parameter_valuemodified") && sender == x->c.hub && data == x->name)
        qelem_set(x->c.modified);
}

t_zov_err listener_getvalue(t_paramlistener *x, long *ac, t_atom **av)
{
    t_param_object *r = listened(x);
    if (!r)
        return ERR_FAILED;
    // The owner's "valueof" attribute is preferred; if it is absent or its getter fails, the value
    // is asked of the owner by way of its record.
    if (object_attr_get(r->owner, sym("valueof")) &&
        object_attr_getvalueof(r->owner, sym("valueof"), ac, av) == ERR_NONE)
        return ERR_NONE;
    return object_getvalueof_ext(r->owner, ac, av, r);
}

t_zov_err listener_set(t_paramlistener *x, long ac, t_atom *av, bool report)
{
    t_param_object *r = listened(x);
    if (!r)
        return ERR_FAILED;
    // Starting as a failure sends an owner without "valueof" straight to object_setvalueof_ext,
    // the same path taken when setting the attribute fails.
    t_zov_err err = ERR_FAILED;
    if (object_attr_get(r->owner, sym("valueof")))
        err = object_attr_setvalueof(r->owner, sym("valueof"), ac, av);
    if (err != ERR_NONE)
        err = object_setvalueof_ext(r->owner, ac, av, r);
    // The silent form skips just this step. If the hub sends parameter_valuemodified for the name,
    // listener_notify still sets the qelem.
    if (err == ERR_NONE && report)
        qelem_set(x->c.modified);
    return err;
}

t_zov_err listener_setvalue(t_paramlistener *x, long ac, t_atom *av)
{
    return listener_set(x, ac, av, true);
}

t_zov_err listener_setvalue_silent(t_paramlistener *x, long ac, t_atom *av)
{
    return listener_set(x, ac, av, false);
}

void *listener_getbox(t_paramlistener *x)
{
    t_param_object *r = listened(x);
    return r ? param_owner_box(r->owner) : nullptr;
}

// The long names of records with an owner, sorted.
bool current_names(t_paraminfoprovider *x, std::vector<t_symbol *> &out)
{
    // False means that no hub was found or the keys could not be read; a tree with no parameters
    // gives true and leaves out as it was.
    if (!verify_hub(&x->c))
        return false;
    long n = 0;
    t_symbol **keys = nullptr;
    if (hashtab_getkeys(x->c.table, &n, &keys) != ERR_NONE)
        return false;
    if (n > 0)
        symbolarray_sort(n, keys);
    for (long i = 0; i < n; ++i) {
        void *r = nullptr;
        // Records whose owner is null are left out, so a name can be in the table and still not be
        // listed.
        if (hashtab_lookup(x->c.table, keys[i], &r) == ERR_NONE && param_object_is(r) &&
            static_cast<t_param_object *>(r)->owner)
            out.push_back(keys[i]);
    }
    if (keys)
        sysmem_freeptr(keys);
    return true;
}

// Hands the caller a new block of atoms to free. An empty list is a success with a count of 0 and
// a null pointer, so nothing is allocated for it.
t_zov_err symbols_out(const std::vector<t_symbol *> &names, long *ac, t_atom **av)
{
    *ac = 0;
    *av = nullptr;
    if (names.empty())
        return ERR_NONE;
    auto *atoms = static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(names.size()) * sizeof(t_atom)));
    if (!atoms)
        return -4;
    for (size_t i = 0; i < names.size(); ++i)
        atom_setsym(&atoms[i], names[i]);
    *ac = static_cast<long>(names.size());
    *av = atoms;
    return ERR_NONE;
}

void *provider_new(t_object *patcher)
{
    if (!patcher)
        return nullptr;
    auto *x = static_cast<t_paraminfoprovider *>(object_alloc(s_provider));
    if (!x)
        return nullptr;
    client_init(&x->c, patcher);
    x->names = new std::vector<t_symbol *>;
    verify_hub(&x->c);
    object_register(_sym_nobox, symbol_unique(), x);
    return x;
}

void provider_free(t_paraminfoprovider *x)
{
    client_free(&x->c);
    delete x->names;
}

void provider_notify(t_paraminfoprovider *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    if (msg == _sym_free && (sender == x->c.table || sender == x->c.hub)) {
        client_detach(&x->c);
        // Losing the hub changes the list of names, so clients are told; listener_notify only
        // detaches in the same case.
        qelem_set(x->c.modified);
    } else if (msg == sym("hashtab_entry_new") || msg == sym("hashtab_entry_free")) {
        qelem_set(x->c.modified);
    } else if (msg == sym("param_modify") && sender == x->c.hub && data) {
        // The hub's three words: the record, the attribute's name, the attribute.
        void **block = static_cast<void **>(data);
        auto *r = static_cast<t_param_object *>(block[0]);
        // Of the attribute changes the hub reports, only parameter_bogus arriving at 2 leads to
        // "modified"; other attributes and values pass without notice.
        if (block[1] == sym("parameter_bogus") && param_object_is(r) && r->parameter_bogus == 2)
            qelem_set(x->c.modified);
    }
}

t_zov_err provider_getnames(t_paraminfoprovider *x, long *ac, t_atom **av)
{
    std::vector<t_symbol *> names;
    if (!ac || !av || !current_names(x, names))
        return ERR_FAILED;
    return symbols_out(names, ac, av);
}

// Compares the current names with those of the last call. If that saw a, b, c and now there are b,
// c, d, then d is added and a removed. The current names are then remembered, so a repeat with no
// change gives two empty lists. The first call reports every name as added.
t_zov_err provider_getchanges(t_paraminfoprovider *x, long *addc, t_atom **addv, long *remc, t_atom **remv)
{
    std::vector<t_symbol *> names;
    if (!addc || !addv || !remc || !remv || !current_names(x, names))
        return ERR_FAILED;
    std::vector<t_symbol *> added, removed;
    if (x->names->empty()) {
        added = names;
    } else {
        // The sets serve only for membership tests, as they order by pointer. Walking the sorted
        // vectors instead keeps both results in name order.
        std::set<t_symbol *> now(names.begin(), names.end()), before(x->names->begin(), x->names->end());
        for (t_symbol *s : *x->names)
            if (!now.count(s))
                removed.push_back(s);
        for (t_symbol *s : names)
            if (!before.count(s))
                added.push_back(s);
    }
    *x->names = names;
    if (symbols_out(added, addc, addv) != ERR_NONE || symbols_out(removed, remc, remv) != ERR_NONE)
        return -4;
    return ERR_NONE;
}

const char *type_text(long type)
{
    switch (type) {
    case PARAM_TYPE_FLOAT:
        return "float";
    case PARAM_TYPE_INT:
        return "int";
    case PARAM_TYPE_ENUM:
        return "enum";
    case PARAM_TYPE_BLOB:
        return "blob";
    case PARAM_TYPE_FILE:
        return "file";
    default:
        return "<unknown>";
    }
}

const char *visibility_text(long visibility)
{
    switch (visibility) {
    case PARAM_VISIBILITY_AUTOMATED:
        return "automated";
    case PARAM_VISIBILITY_STORED:
        return "storedonly";
    case PARAM_VISIBILITY_HIDDEN:
        return "hidden";
    default:
        return "<unknown>";
    }
}

// A new dictionary describing the parameter of that name, and its box; the
// caller frees the dictionary.
t_zov_err provider_getinfo(t_paraminfoprovider *x, t_symbol *name, t_dictionary **out, t_object **box)
{
    // Outputs are cleared before the checks, so a failed call leaves null in each one given. out
    // is required, while box may be null.
    if (out)
        *out = nullptr;
    if (box)
        *box = nullptr;
    void *found = nullptr;
    if (!name || !out || !verify_hub(&x->c) || hashtab_lookup(x->c.table, name, &found) != ERR_NONE ||
        !param_object_is(found))
        return ERR_FAILED;
    auto *r = static_cast<t_param_object *>(found);
    if (!r->owner)
        return ERR_FAILED;
    t_dictionary *d = dictionary_new();
    if (!d)
        return ERR_FAILED;
    t_object *owner_box = param_owner_box(r->owner);
    t_symbol *scriptname = owner_box ? jbox_get_varname(owner_box) : nullptr;
    dictionary_appendsym(d, sym("longname"), r->parameter_longname);
    dictionary_appendsym(d, sym("shortname"), r->parameter_shortname);
    dictionary_appendsym(d, sym("scriptname"), scriptname ? scriptname : sym(""));
    dictionary_appendsym(d, sym("type"), sym(type_text(r->parameter_type)));
    dictionary_appendsym(d, sym("visibility"), sym(visibility_text(r->parameter_invisible)));
    const bool is_enum = r->parameter_type == PARAM_TYPE_ENUM;
    // The item list is left out for an enum without items, so a reader must allow for a missing
    // "enumvals"; the same goes for "initial" when it is disabled or empty.
    if (is_enum && r->enum_count > 0 && r->enum_items)
        dictionary_appendatoms(d, sym("enumvals"), static_cast<long>(r->enum_count), r->enum_items);
    if (r->parameter_initial_enable && r->initial_value) {
        long n = 0;
        t_atom *atoms = nullptr;
        atomarray_getatoms(r->initial_value, &n, &atoms);
        if (n > 0)
            dictionary_appendatoms(d, sym("initial"), n, atoms);
    }
    if (param_object_is_numeric(r)) {
        // An enum's range is its item indices, not its stored limits: four items give a minimum of
        // 0 and a maximum of 3. Parameters that are not numeric get none of these three keys.
        dictionary_appendfloat(d, sym("min"), is_enum ? 0.0 : r->parameter_mmin);
        dictionary_appendfloat(d, sym("zez"), is_enum ? static_cast<double>(r->enum_count - 1) : r->parameter_mmax);
        dictionary_appendfloat(d, sym("exponent"), r->parameter_exponent);
    }
    *out = d;
    // An owner without a box of its own stands in for it, so a successful call gives a non-null
    // object.
    if (box)
        *box = owner_box ? owner_box : r->owner;
    return ERR_NONE;
}

} // namespace

// A patcher answers for its own hub; any other object for its tree's.
t_object *param_api_hub_of(t_object *context)
{
    if (!context)
        return nullptr;
    // Asks whether the object answers "gethub" before sending it, which is how a patcher is told
    // from other objects.
    if (zgetfn(context, sym("gethub")))
        return static_cast<t_object *>(object_method(context, sym("gethub")));
    return object_parameter_get_hub(context);
}

extern "C" {

long param_verifyhub_forpatcher(t_object *client, t_object **patcher, t_object **hub, t_hashtab **table)
{
    if (!client || !patcher || !hub || !table)
        return 0;
    t_object *holder = *patcher ? jpatcher_get_hubholder_ext(*patcher, 0) : nullptr;
    t_object *found = holder ? parameter_get_hub_for_patcher(holder, 0) : nullptr;
    if (!found)
        return 0;
    // The name table is found from the holder, not from the patcher passed in, so clients starting
    // at different levels of one tree share one table.
    t_hashtab *names = param_hub_name_table_for(param_object_patcher_to_hashtab_name(holder));
    if (!names)
        return 0;
    // Attaching waits until both are found, so a failed call leaves nothing to undo. The client
    // must later detach from both, as client_detach does.
    object_attach_byptr(client, names);
    object_attach_byptr(client, found);
    *table = names;
    *hub = found;
    *patcher = holder;
    return 1;
}

void paraminfoprovider_initclass(void)
{
    // This one test covers both classes, which are registered together below.
    if (s_provider)
        return;
    t_class *c = class_new("paraminfoprovider", fn_cast<method>(provider_new), fn_cast<method>(provider_free),
                           sizeof(t_paraminfoprovider), nullptr, ATOM_PRIVATE, 0);
    // ATOM_PRIVATE methods receive their arguments as raw C values with no type check, so callers
    // must pass exactly what each function declares.
    class_addmethod(c, fn_cast<method>(provider_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(provider_getnames), "getnames", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(provider_getchanges), "getchanges", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(provider_getinfo), "getinfo", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    s_provider = c;

    c = class_new("paramlistener", fn_cast<method>(listener_new), fn_cast<method>(listener_free),
                  sizeof(t_paramlistener), nullptr, ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(listener_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(listener_getvalue), "getvalue", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(listener_setvalue), "setvalue", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(listener_setvalue_silent), "setvalue_silent", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(listener_getbox), "getbox", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    s_listener = c;
}

t_zov_err parameter_api_getinfo(t_object *patcher, t_symbol *name, t_parameter_info *info)
{
    t_object *hub = param_api_hub_of(patcher);
    if (!hub)
        return ERR_FAILED;
    // The method's pointer-sized return value carries an error code, not an address.
    return static_cast<t_zov_err>(reinterpret_cast<t_ptr_int>(object_method(hub, sym("api_getinfo"), name, info)));
}

long parameter_api_verify_paramname(t_object *patcher, t_symbol *name)
{
    t_object *hub = param_api_hub_of(patcher);
    return hub && object_method(hub, sym("api_verify_paramname"), name) ? 1 : 0;
}

t_object *parameter_api_box_fromparamname(t_object *patcher, t_symbol *name)
{
    t_object *hub = param_api_hub_of(patcher);
    return hub ? static_cast<t_object *>(object_method(hub, sym("api_box_fromparamname"), name)) : nullptr;
}

// With raw set, all the atoms go to the owner unchanged; otherwise only the first is used, as a
// real value. An empty list, or a name for which the hub reports no owner, fails before anything
// is set.
t_zov_err parameter_api_dosetvalue(t_object *patcher, t_symbol *name, long ac, t_atom *av, long raw)
{
    t_parameter_info info{};
    if (parameter_api_getinfo(patcher, name, &info) != ERR_NONE || !info.owner || ac <= 0 || !av)
        return ERR_FAILED;
    if (raw) {
        object_parameter_value_setvalueof(info.owner, ac, av, 0);
        return ERR_NONE;
    }
    double v = atom_getfloat(av);
    double nearest = std::round(v);
    // Removes small rounding noise around whole numbers: 3.0000001 is within 2^-23 of 3 and
    // becomes 3, while 2.5 is left alone.
    if (std::fabs(v - nearest) <= kIntegerTolerance)
        v = nearest;
    double normalised = 0;
    object_parameter_value_set(info.owner, PARAMETER_VALUE_REAL, &normalised, &v, 0);
    return ERR_NONE;
}

// Reads parameter_enable from the saved attributes of the dictionary bound to #D. Three answers
// are possible: 1 for on, 0 for saved as off, and -1 when there is no dictionary or no such entry,
// so a caller must not treat nonzero as on.
long object_parameter_getenable_savestate(void)
{
    auto *box = static_cast<t_dictionary *>(sym("#D")->s_thing);
    t_object *saved = nullptr;
    if (!box || dictionary_getdictionary(box, sym("saved_object_attributes"), &saved) != ERR_NONE || !saved)
        return -1;
    t_atom_long on = 0;
    if (dictionary_getlong(reinterpret_cast<t_dictionary *>(saved), sym("parameter_enable"), &on) != ERR_NONE)
        return -1;
    return on ? 1 : 0;
}

}
