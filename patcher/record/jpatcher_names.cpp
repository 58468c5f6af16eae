// Finding boxes in a patcher: scripting names, box ids, name and id paths
// through subpatchers, monikers, and the name notifier.
#include "patcher/record/jpatcher_internal.h"

#include "core/object/messages/dispatch.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/nametab.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/sysmem.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Path parts and scripting names longer than these are not looked up.
constexpr size_t kNameBuffer = 512;
// Limits the part before the '.' in by_suffix: a numbered dot at index 256 or later ends that
// search with null.
constexpr size_t kBaseNameBuffer = 256;
// A path with more parts gives no result at all rather than a shortened one. The "global" that
// stands for a leading ':' counts as one of them.
constexpr long kMaxPathNames = 255;

// Null until jpatcher_varname_notifier_init has run; the set and unset broadcasts skip it until
// then.
t_object *s_varname_notifier = nullptr;
std::atomic<t_atom_long> s_sendcontext{0};

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// A null table or key counts as a miss, so callers pass a patcher's tables and optional names
// without testing them first.
t_object *lookup(hashtab *table, t_symbol *key)
{
    void *held = nullptr;
    if (!table || !key || hashtab_lookup(table, key, &held) != ERR_NONE)
        return nullptr;
    return static_cast<t_object *>(held);
}

bool is_poly(t_object *box)
{
    t_object *o = jbox_getobject(box);
    return o && object_classname(o) == sym("poly~");
}

// The instance patcher n (0-based) of the box's object, or null.
t_object *instance_of(t_object *box, long n)
{
    t_object *o = jbox_getobject(box);
    long index = n;
    return o ? static_cast<t_object *>(object_subpatcher(o, &index, nullptr)) : nullptr;
}

// The box's object when it is a patcher, else its first subpatcher.
t_object *patcher_inside(t_object *box)
{
    t_object *o = jbox_getobject(box);
    if (!o)
        return nullptr;
    if (jpatcher_cast(o))
        return o;
    // A box that is its own object has already failed the patcher test, and is not asked for a
    // subpatcher.
    if (o == box)
        return nullptr;
    long index = 0;
    return static_cast<t_object *>(object_subpatcher(o, &index, nullptr));
}

// Whole name first, then a '.' and a positive instance number.
t_object *by_suffix(t_object *patcher, t_symbol *name, t_object **instance, bool byid)
{
    // Cleared before any return, so a caller never reads an instance left over from an earlier
    // lookup.
    if (instance)
        *instance = nullptr;
    auto find = [&](t_symbol *s) { return byid ? jpatcher_getboxfromid(patcher, s) : jpatcher_getnamedbox(patcher, s); };
    if (!name)
        return nullptr;
    // The exact name wins: a box really named "voice.3" is found here, before the text is read as
    // instance 3 of "voice".
    if (t_object *b = find(name))
        return b;
    size_t len = std::strlen(name->s_name);
    // Also keeps len - 1 below from wrapping round on an empty name, since size_t is unsigned.
    if (len < 2)
        return nullptr;
    // Searches from the end and stops at index 1, so the part before the dot is never empty. For
    // "voice.3" the dot is at 5, n is 3, the base is "voice" and the instance index is 2. For
    // "a.b.2" the base is "a.b".
    for (size_t i = len - 1; i >= 1; --i) {
        if (name->s_name[i] != '.')
            continue;
        long n = std::strtol(name->s_name + i + 1, nullptr, 10);
        // Text that does not start with a positive number is no instance number, so the search
        // goes on to the dot before it.
        if (n <= 0)
            continue;
        if (i >= kBaseNameBuffer)
            return nullptr;
        t_object *b = find(sym(std::string(name->s_name, i).c_str()));
        // The first numbered dot decides. A missing base ends the search, and a base that is not a
        // poly~ is returned as it is, with no instance.
        if (!b || !is_poly(b))
            return b;
        t_object *inst = instance_of(b, n - 1);
        // The two kinds of lookup differ here: an id path needs the instance to exist, while a
        // name still gives the poly~ box, with a null instance.
        if (byid && !inst)
            return nullptr;
        if (instance)
            *instance = inst;
        return b;
    }
    return nullptr;
}

bool has_attribute(t_object *o, t_symbol *name)
{
    return o && name && object_attr_get(o, name);
}

t_object *parent_of(t_object *patcher)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    return x ? jpatcher_parent(x) : nullptr;
}

// Gives back name itself when it is free or already held by self, else the first free numbered
// form: with "osc" and "osc[1]" taken by others, the result is "osc[2]". Null means there was no
// name or it grew too long. Nothing is reserved; the caller has to store the result.
t_symbol *unique_in(hashtab *table, t_symbol *name, t_object *self)
{
    if (!name || std::strlen(name->s_name) >= kNameBuffer)
        return nullptr;
    t_object *held = lookup(table, name);
    if (!held || held == self)
        return name;
    for (long n = 1;; ++n) {
        std::string candidate = std::string(name->s_name) + "[" + std::to_string(n) + "]";
        if (candidate.size() >= kNameBuffer)
            return nullptr;
        t_symbol *s = sym(candidate.c_str());
        held = lookup(table, s);
        // An object that already holds a numbered form keeps it instead of moving on to the next
        // number.
        if (!held || held == self)
            return s;
    }
}

// Returns null for anything but a live dictionary, which is how the moniker functions tell a
// moniker from a plain object. Validity is tested before the class name is asked for.
t_dictionary *as_dictionary(t_object *o)
{
    return o && object_valid(o) && object_classname(o) == _sym_dictionary ? reinterpret_cast<t_dictionary *>(o)
                                                                            : nullptr;
}

// A missing key, or one that does not hold a symbol, reads as null, which the callers treat as no
// match.
t_symbol *dict_sym(t_dictionary *d, const char *key)
{
    t_symbol *s = nullptr;
    return dictionary_getsym(d, sym(key), &s) == ERR_NONE ? s : nullptr;
}

bool dict_long(t_dictionary *d, const char *key, t_atom_long *v)
{
    return dictionary_getlong(d, sym(key), v) == ERR_NONE;
}

t_symbol *box_id(t_object *box)
{
    return box ? reinterpret_cast<t_jbox *>(box)->b_id : nullptr;
}

}

void jpatcher_table_store(hashtab *table, t_symbol *key, void *value)
{
    // The size is taken before the store, so one is added for the new entry. Replacing an existing
    // key overcounts by one, which at worst grows the table one entry early.
    jpatcher_table_store(table, key, value, hashtab_getsize(table) + 1);
}

// For callers that already know roughly how many entries there are. The count only decides when to
// grow, so it may be slightly off. The table itself must not be null.
void jpatcher_table_store(hashtab *table, t_symbol *key, void *value, t_atom_long entries)
{
    hashtab_store(table, key, value);
    // Grown as it fills, so lookups stay short in large patchers.
    t_atom_long slots = table->h_slotcount;
    // Grows once there are more than two entries per slot: a table of 10 slots goes to 41 when
    // entries reaches 21.
    if (entries > 2 * slots)
        hashtab_setslotcount(table, static_cast<long>(4 * slots + 1));
}

// Makes room before a bulk load by applying the store's growth rule in advance, so the table is
// resized once and not repeatedly while it fills.
void jpatcher_table_reserve(hashtab *table, t_atom_long entries)
{
    t_atom_long slots = table ? table->h_slotcount : 0;
    if (slots <= 0)
        return;
    t_atom_long grown = slots;
    // With 10 slots and 100 entries, grown goes 10, 41, 165 and stops, because 330 is no longer
    // below 100.
    while (entries > 2 * grown)
        grown = 4 * grown + 1;
    if (grown != slots)
        hashtab_setslotcount(table, static_cast<long>(grown));
}

extern "C" {

// Returns an id that no box of this patcher has, such as "obj-7", or "obj-a-7" with the prefix
// "a". The id is not entered in the table; jpatcher_storeboxid does that.
t_symbol *jpatcher_newobjid(t_object *patcher)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x)
        return nullptr;
    // Built whole, whatever the prefix's length: a cut text would repeat.
    bool prefixed = x->p_boxidprefix && x->p_boxidprefix->s_name[0];
    std::string head = prefixed ? std::string("obj-") + x->p_boxidprefix->s_name + "-" : std::string("obj-");
    for (;;) {
        // The counter moves on even when the id turns out to be taken, so neither this loop nor a
        // later call tries that number again.
        t_atom_long n = x->p_nextboxid++;
        t_symbol *id = sym((head + std::to_string(n)).c_str());
        if (!jpatcher_getboxfromid(patcher, id))
            return id;
    }
}

void jpatcher_storeboxid(t_object *patcher, t_symbol *id, t_object *box)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x || !x->p_boxids || !id)
        return;
    // Counting the table walks every slot; the box list knows its length.
    jpatcher_table_store(x->p_boxids, id, box, x->p_boxes ? linklist_getsize(x->p_boxes) + 1 : 1);
}

// The table holds every linked box under its id, so a miss needs no scan.
t_object *jpatcher_getboxfromid(t_object *patcher, t_symbol *id)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    return x ? lookup(x->p_boxids, id) : nullptr;
}

t_object *jpatcher_getboxfromid_ex(t_object *patcher, t_symbol *id, t_object **instance)
{
    return by_suffix(patcher, id, instance, true);
}

t_object *jpatcher_getnamedbox(t_object *patcher, t_symbol *name)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    return x ? lookup(x->p_varnames, name) : nullptr;
}

t_object *jpatcher_getnamedbox_ex(t_object *patcher, t_symbol *name, t_object **instance)
{
    return by_suffix(patcher, name, instance, false);
}

void jpatcher_getboxnames(t_object *patcher, long *count, t_symbol ***names)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    // Both results are cleared before the patcher is tested, so a failed call leaves an empty
    // list. The keys are fetched only when the caller asks for both count and names.
    if (count)
        *count = 0;
    if (names)
        *names = nullptr;
    if (x && x->p_varnames && count && names)
        hashtab_getkeys(x->p_varnames, count, names);
}

t_symbol *jpatcher_uniqueboxname(t_object *patcher, t_symbol **name)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x || !name)
        return nullptr;
    // No self is passed, so a name counts as taken even when the asking box holds it. The caller's
    // name is only read, never replaced.
    return unique_in(x->p_varnames, *name, nullptr);
}

t_symbol *jpatcher_uniqueglobalpatchername(t_object *patcher, t_symbol *name)
{
    // The patcher is passed as self, so it may keep the global name it already has.
    return unique_in(jpatcher_globalnametable(), name, patcher);
}

void jpatcher_forceboxname(t_object *patcher, t_object *box, t_symbol *name)
{
    if (!box || !name)
        return;
    t_object *holder = jpatcher_getnamedbox(patcher, name);
    t_atom a;
    // The old holder has to let go before box takes the name, or two boxes would claim one entry
    // in the table. When box is already the holder, its name is simply set again.
    if (holder && holder != box) {
        atom_setsym(&a, sym(""));
        object_attr_setvalueof(holder, _sym_varname, 1, &a);
        // The name is free at once, not only when the notification is served.
        if (t_jpatcher *x = jpatcher_cast(patcher))
            hashtab_chuckkey(x->p_varnames, name);
    }
    atom_setsym(&a, name);
    object_attr_setvalueof(box, _sym_varname, 1, &a);
}

void jpatcher_appendnamechange(t_object *patcher, t_symbol *oldname, t_symbol *newname)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    // Changes are recorded only while the patcher has a p_namechanges dictionary, with the old
    // name as key and the new one as value.
    if (x && x->p_namechanges && oldname && newname)
        dictionary_appendsym(x->p_namechanges, oldname, newname);
}

void jpatcher_varname_set(t_object *patcher, t_symbol *name)
{
    if (patcher)
        object_notify(patcher, sym("varname_set"), name);
    if (s_varname_notifier)
        object_notify(s_varname_notifier, sym("varname_set"), name);
}

void jpatcher_varname_unset(t_object *, t_symbol *name)
{
    // The patcher argument is ignored here. Its own clients hear "varname_unset" straight from
    // forget_name, which then queues this broadcast for the notifier.
    if (s_varname_notifier)
        object_notify(s_varname_notifier, sym("varname_unset"), name);
}

void jpatcher_varname_notifier_init(void)
{
    // A second call does nothing, so there is one notifier for the whole process.
    if (s_varname_notifier)
        return;
    t_class *c = class_new("varname_notifier", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_register(_sym_nobox, c);
    s_varname_notifier = static_cast<t_object *>(object_alloc(c));
    // The notifier must be registered for object_notify to reach clients attached to it. Binding
    // it to a symbol's s_thing below lets other code find it by name.
    object_register(_sym_nobox, symbol_unique(), s_varname_notifier);
    sym("##varname_notifier##")->s_thing = s_varname_notifier;
}

// A symbol is read as a box id, not a scripting name. An object goes through
// jpatcher_objectformoniker, so the result can be the object inside a box when the moniker says
// so.
t_object *jpatcher_boxfromatom(t_object *patcher, t_atom *a)
{
    if (!a)
        return nullptr;
    if (atom_gettype(a) == ATOM_OBJECT)
        return jpatcher_objectformoniker(patcher, static_cast<t_object *>(atom_getobj(a)));
    if (atom_gettype(a) == ATOM_SYMBOL)
        return jpatcher_getboxfromid(patcher, atom_getsym(a));
    return nullptr;
}

t_object *jpatcher_frompatcherid(t_symbol *id)
{
    return lookup(jpatcher_idtable(), id);
}

// Splits a path at ':' into a null-terminated array, which the caller frees with sysmem_freeptr,
// and returns the number of parts. ":main:osc" gives "global", "main", "osc". On failure it
// returns 0 and *names stays null.
long jpatcher_namepath_symarray_new(const char *path, t_symbol ***names)
{
    if (!names)
        return 0;
    *names = nullptr;
    std::vector<t_symbol *> parts;
    const char *p = path ? path : "";
    if (*p == ':')
        parts.push_back(sym("global"));
    while (*p) {
        while (*p == ':')
            ++p;
        const char *start = p;
        while (*p && *p != ':')
            ++p;
        // Runs of ':' and a trailing one add no empty parts: "a::b:" gives just "a" and "b".
        if (p == start)
            continue;
        if (static_cast<size_t>(p - start) >= kNameBuffer || static_cast<long>(parts.size()) >= kMaxPathNames)
            return 0;
        parts.push_back(sym(std::string(start, p).c_str()));
    }
    // The extra cleared slot is the terminator that the resolvers look ahead for. An empty path
    // also gets an array, holding only that slot, so callers free it even when the count is 0.
    auto *out = static_cast<t_symbol **>(sysmem_newptrclear((parts.size() + 1) * sizeof(t_symbol *)));
    if (!out)
        return 0;
    for (size_t i = 0; i < parts.size(); ++i)
        out[i] = parts[i];
    *names = out;
    return static_cast<long>(parts.size());
}

// Walks from patcher through all names but the last, then reads the last as a box, an attribute of
// the box before it, or "parent". A path can also end at a patcher: the result is then null and
// only patcherout is set. attr is written only on an attribute hit, so the caller must clear it
// beforehand.
t_object *jpatcher_resolvebox_symarray_ex(t_object *patcher, t_symbol **names, t_symbol **attr, t_object **patcherout)
{
    if (patcherout)
        *patcherout = nullptr;
    if (!patcher || !names || !names[0])
        return nullptr;
    auto last_lookup = [&](t_object *current, t_symbol *name) -> t_object * {
        t_object *instance = nullptr;
        t_object *b = jpatcher_getnamedbox_ex(current, name, &instance);
        if (b) {
            // For "voice.2" this is the instance patcher; for other boxes it is the patcher that
            // contains the box.
            if (patcherout)
                *patcherout = instance ? instance : current;
            return b;
        }
        // At the end of a path a box named "parent" comes first, and the word means the parent
        // patcher only when there is no such box. Earlier in a path the word is taken first.
        if (name == sym("parent") && patcherout)
            *patcherout = parent_of(current);
        return nullptr;
    };
    // A lone name skips the walk, so "global" by itself is just a box name here.
    if (!names[1])
        return last_lookup(patcher, names[0]);
    t_object *current = patcher;
    // Each turn needs a name after the current one, which leaves the last name for last_lookup.
    // When only one name follows, it may be an attribute, and nextislast marks that case.
    for (long i = 0; names[i + 1]; ++i) {
        t_symbol *name = names[i];
        bool nextislast = !names[i + 2];
        if (name == sym("parent")) {
            t_object *up = parent_of(current);
            if (!up) {
                t_jpatcher *cx = jpatcher_cast(current);
                t_object *assoc = cx ? cx->p_assoc : nullptr;
                // A patcher without a parent may be loaded inside a poly~, which then knows the
                // patcher around it. zgetfn checks that the object answers "parentpatcher" before
                // it is called.
                if (assoc && object_classname(assoc) == sym("poly~") && zgetfn(assoc, sym("parentpatcher")))
                    up = static_cast<t_object *>(object_method(assoc, sym("parentpatcher")));
            }
            if (!up)
                return nullptr;
            current = up;
            continue;
        }
        // Special only as the first name; further along, "global" is looked up like any other box
        // name.
        if (name == sym("global") && i == 0) {
            t_object *found = lookup(jpatcher_globalnametable(), names[1]);
            // ":main" alone names a patcher and not a box, so the answer goes to patcherout and
            // the return value is null.
            if (!names[2]) {
                if (patcherout)
                    *patcherout = found;
                return nullptr;
            }
            if (!found)
                return nullptr;
            current = found;
            // Skips the patcher's name as well. For "global", "main", "osc" the loop then stands
            // at "osc", finds nothing after it and ends, and "osc" is looked up inside "main".
            ++i;
            continue;
        }
        t_object *instance = nullptr;
        t_object *b = jpatcher_getnamedbox_ex(current, name, &instance);
        if (!b)
            return nullptr;
        t_object *next = instance ? instance : patcher_inside(b);
        t_symbol *lastname = names[i + 1];
        auto attribute_hit = [&](t_object *owner) -> bool {
            if (!has_attribute(owner, lastname))
                return false;
            if (attr)
                *attr = lastname;
            // The patcher that holds the box, not the one inside it, since the attribute belongs
            // to the box or its object.
            if (patcherout)
                *patcherout = current;
            return true;
        };
        // With no patcher inside there is nothing to walk into, so the path can only end in an
        // attribute of the box's object.
        if (!next) {
            if (nextislast && attribute_hit(jbox_getobject(b)))
                return b;
            return nullptr;
        }
        t_jpatcher *np = jpatcher_cast(next);
        // In a patcher of another class namespace, the attribute of the box's object is tried
        // before any box inside. In a box patcher a box with that name wins, and otherwise the
        // attribute is sought on the box itself. If neither fits, the walk goes in and last_lookup
        // decides.
        if (nextislast && np && np->p_classnamespace != _sym_box) {
            if (attribute_hit(jbox_getobject(b)))
                return b;
        } else if (nextislast && !jpatcher_getnamedbox(next, lastname)) {
            if (attribute_hit(b))
                return b;
        }
        current = next;
    }
    t_symbol *last = nullptr;
    for (long i = 0; names[i]; ++i)
        last = names[i];
    return last_lookup(current, last);
}

namespace {

t_object *resolve_text(t_object *patcher, t_symbol *name, t_symbol **attr, t_object **patcherout)
{
    if (patcherout)
        *patcherout = nullptr;
    if (!patcher || !name)
        return nullptr;
    // The whole text is tried as one name first, so a box whose scripting name contains ':' can
    // still be found.
    if (t_object *b = jpatcher_getnamedbox(patcher, name)) {
        if (patcherout)
            *patcherout = patcher;
        return b;
    }
    t_symbol **names = nullptr;
    if (jpatcher_namepath_symarray_new(name->s_name, &names) == 0) {
        sysmem_freeptr(names);
        return nullptr;
    }
    t_object *b = jpatcher_resolvebox_symarray_ex(patcher, names, attr, patcherout);
    // The array can go now: the box does not live in it, and a symbol left in attr is interned and
    // outlives it.
    sysmem_freeptr(names);
    return b;
}

}

t_object *jpatcher_resolvebox(t_object *patcher, t_symbol *name, t_symbol **attr)
{
    return resolve_text(patcher, name, attr, nullptr);
}

t_object *jpatcher_resolveobj(t_object *patcher, t_symbol *name, t_symbol **attr)
{
    t_object *b = resolve_text(patcher, name, attr, nullptr);
    return b ? jbox_getobject(b) : nullptr;
}

t_object *jpatcher_resolvebox_ex(t_object *patcher, t_symbol *name, t_symbol **attr, t_object **patcherout)
{
    return resolve_text(patcher, name, attr, patcherout);
}

t_object *jpatcher_resolvepatcher(t_object *patcher, t_symbol *name)
{
    if (!patcher || !name)
        return nullptr;
    t_object *instance = nullptr;
    // A box found directly settles the answer, even when it has no patcher inside and the result
    // is null.
    if (t_object *b = jpatcher_getnamedbox_ex(patcher, name, &instance))
        return instance ? instance : patcher_inside(b);
    t_object *out = nullptr;
    t_object *b = resolve_text(patcher, name, nullptr, &out);
    // A path such as ":main", or one ending in "parent", finds no box but leaves the patcher it
    // reached in out.
    return b ? patcher_inside(b) : out;
}

// Each id but the last must lead into a patcher, through a numbered poly~ instance if it has such
// a suffix. The last is matched whole, with no suffix, and gives the box itself.
t_object *jpatcher_resolvebox_boxpath_symarray(t_object *patcher, t_symbol **ids)
{
    if (!patcher || !ids || !ids[0])
        return nullptr;
    t_object *current = patcher;
    long i = 0;
    for (; ids[i + 1]; ++i) {
        t_object *instance = nullptr;
        t_object *b = jpatcher_getboxfromid_ex(current, ids[i], &instance);
        t_object *next = b ? (instance ? instance : patcher_inside(b)) : nullptr;
        if (!next)
            return nullptr;
        current = next;
    }
    return jpatcher_getboxfromid(current, ids[i]);
}

t_object *jpatcher_resolvebox_boxpath(t_object *patcher, t_symbol *path)
{
    if (!patcher || !path)
        return nullptr;
    // A single id needs no splitting and is found here; only a miss is read as a path.
    if (t_object *b = jpatcher_getboxfromid(patcher, path))
        return b;
    t_symbol **ids = nullptr;
    t_object *b = jpatcher_namepath_symarray_new(path->s_name, &ids) ? jpatcher_resolvebox_boxpath_symarray(patcher, ids)
                                                                      : nullptr;
    sysmem_freeptr(ids);
    return b;
}

t_object *jpatcher_resolveobj_boxpath(t_object *patcher, t_symbol *path)
{
    t_object *b = jpatcher_resolvebox_boxpath(patcher, path);
    return b ? jbox_getobject(b) : nullptr;
}

// Describes obj by ids, so that it can be found again without its pointer: a cord by its two boxes
// and their outlet and inlet numbers, a patcher by its own id, a box by its id. The caller owns
// the dictionary. Null means obj could not be described.
t_dictionary *jpatcher_monikerforobject(t_object *patcher, t_object *obj)
{
    if (!patcher || !obj)
        return nullptr;
    t_dictionary *d = dictionary_new();
    t_symbol *cls = object_classname(obj);
    if (cls == sym("jpatchline")) {
        dictionary_appendsym(d, sym("type"), sym("jpatchline"));
        dictionary_appendsym(d, sym("box1"), box_id(object_attr_getobj(obj, sym("box1"))));
        dictionary_appendlong(d, sym("outletnum"), object_attr_getlong(obj, sym("outletnum")));
        dictionary_appendsym(d, sym("box2"), box_id(object_attr_getobj(obj, sym("box2"))));
        dictionary_appendlong(d, sym("inletnum"), object_attr_getlong(obj, sym("inletnum")));
        return d;
    }
    if (t_jpatcher *p = jpatcher_cast(obj)) {
        dictionary_appendsym(d, sym("type"), sym("jpatcher"));
        dictionary_appendsym(d, sym("id"), p->p_patcherid);
        return d;
    }
    t_symbol *id = jbox_getobject(obj) ? box_id(obj) : nullptr;
    if (id && id != sym("")) {
        dictionary_appendsym(d, sym("type"), sym("jbox"));
        dictionary_appendsym(d, sym("id"), id);
        return d;
    }
    // Here obj is taken as the object inside a box. The moniker names that box, and "isfirstin"
    // tells jpatcher_objectformoniker to go from the box back to its object.
    t_object *box = jpatcher_getjboxfromobj(patcher, obj);
    if (box && box_id(box) && box_id(box) != sym("")) {
        dictionary_appendsym(d, sym("type"), sym("jbox"));
        dictionary_appendsym(d, sym("id"), box_id(box));
        dictionary_appendlong(d, sym("isfirstin"), 1);
        return d;
    }
    // Nothing was described, so the dictionary made above is freed here and not handed out.
    object_free(d);
    return nullptr;
}

t_object *jpatcher_objectformoniker(t_object *patcher, t_object *moniker)
{
    t_dictionary *d = as_dictionary(moniker);
    // Anything that is not a moniker comes back unchanged, so callers can pass a plain object or a
    // moniker alike.
    if (!d)
        return moniker;
    t_symbol *type = dict_sym(d, "type");
    if (type == sym("jbox")) {
        t_object *b = jpatcher_getboxfromid(patcher, dict_sym(d, "id"));
        t_atom_long first = 0;
        if (b && dict_long(d, "isfirstin", &first) && first)
            return jbox_getobject(b);
        return b;
    }
    if (type == sym("jpatchline")) {
        t_atom_long out = 0, in = 0;
        dict_long(d, "outletnum", &out);
        dict_long(d, "inletnum", &in);
        t_object *b1 = jpatcher_getboxfromid(patcher, dict_sym(d, "box1"));
        t_object *b2 = jpatcher_getboxfromid(patcher, dict_sym(d, "box2"));
        // Both boxes must still be in this patcher; the cord is then looked up by its two ends.
        return b1 && b2 ? jpatcher_getpatchline(patcher, b1, static_cast<long>(out), b2, static_cast<long>(in))
                        : nullptr;
    }
    // Found in the table of patcher ids, so the patcher argument plays no part in this case.
    if (type == sym("jpatcher"))
        return jpatcher_frompatcherid(dict_sym(d, "id"));
    return nullptr;
}

// Returns 1 for a match and 0 otherwise. Identical pointers match before any dictionary is read,
// so plain objects can be compared too.
long jpatcher_comparemonikers(void *, t_object *a, t_object *b)
{
    if (!a || !b)
        return 0;
    if (a == b)
        return 1;
    t_dictionary *da = as_dictionary(a), *db = as_dictionary(b);
    if (!da || !db)
        return 0;
    t_symbol *type = dict_sym(da, "type");
    if (!type || type != dict_sym(db, "type"))
        return 0;
    if (type == sym("jbox")) {
        t_symbol *ia = dict_sym(da, "id");
        return ia && ia == dict_sym(db, "id") ? 1 : 0;
    }
    if (type == sym("jpatchline")) {
        t_symbol *a1 = dict_sym(da, "box1"), *a2 = dict_sym(da, "box2");
        t_atom_long ao = 0, ai = 0, bo = 0, bi = 0;
        // All four numbers must be present: a cord with a missing number does not match one that
        // has 0 there.
        bool numbers = dict_long(da, "outletnum", &ao) && dict_long(db, "outletnum", &bo) &&
                       dict_long(da, "inletnum", &ai) && dict_long(db, "inletnum", &bi);
        return a1 && a2 && a1 == dict_sym(db, "box1") && a2 == dict_sym(db, "box2") && numbers && ao == bo && ai == bi
                   ? 1
                   : 0;
    }
    return 0;
}

long jpatcher_compareboxatoms(void *, t_atom *a, t_atom *b)
{
    if (!a || !b)
        return 0;
    if (atom_gettype(a) == ATOM_OBJECT && atom_gettype(b) == ATOM_OBJECT) {
        auto *oa = static_cast<t_object *>(atom_getobj(a));
        auto *ob = static_cast<t_object *>(atom_getobj(b));
        t_dictionary *da = as_dictionary(oa), *db = as_dictionary(ob);
        if (da && db) {
            t_symbol *ia = dict_sym(da, "id");
            if (ia && ia == dict_sym(db, "id"))
                return 1;
        }
        // Without an id in common, two objects match only when they are the same one.
        return oa == ob ? 1 : 0;
    }
    // Symbols are interned, so comparing pointers compares the text. A symbol and an object never
    // match.
    if (atom_gettype(a) == ATOM_SYMBOL && atom_gettype(b) == ATOM_SYMBOL)
        return atom_getsym(a) == atom_getsym(b) ? 1 : 0;
    return 0;
}

t_atom_long jpatcher_inc_zovsendcontext(void)
{
    // fetch_add returns the value before the addition, so the first call gives 1. Relaxed order is
    // enough for distinct numbers, but the call orders no other memory between threads.
    return s_sendcontext.fetch_add(1, std::memory_order_relaxed) + 1;
}

}

namespace {

void *jpatcher_getnamedbox_method(t_jpatcher *x, t_symbol *name)
{
    return jpatcher_getnamedbox(&x->p_ob, name);
}

void jpatcher_getboxnames_method(t_jpatcher *x, long *count, t_symbol ***names)
{
    jpatcher_getboxnames(&x->p_ob, count, names);
}

void *jpatcher_uniqueglobalpatchername_method(t_jpatcher *x, t_symbol *name)
{
    return jpatcher_uniqueglobalpatchername(&x->p_ob, name);
}

}

void jpatcher_namemethods_init(t_class *c)
{
    // ATOM_PRIVATE passes the arguments through untyped, which the long and symbol-array pointers
    // here need. Callers must therefore match the wrapper's signature exactly.
    class_addmethod(c, fn_cast<method>(jpatcher_getboxnames_method), "getboxnames", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jpatcher_getnamedbox_method), "getnamedbox", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jpatcher_uniqueglobalpatchername_method), "uniqueglobalpatchername", ATOM_PRIVATE,
                    0);
}
