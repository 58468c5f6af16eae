// Dynamic colours: the per-object table of entries, the attribute-attributes
// "dynamiccolor" and "expression", and applying an entry to its attribute.
#include "patcher/styles/dynamiccolor.h"

#include "core/object/classes/attr.h"
#include "core/object/classes/attr_declare.h"
#include "core/object/messages/dispatch.h"
#include "core/object/instances/obex.h"
#include "core/object/instances/object.h"
#include "core/object/classes/object_attr.h"
#include "zov/param_global.h"
#include "patcher/boxes/attr_flag_cache.h"
#include "patcher/styles/fill.h"
#include "patcher/styles/objectdefaults.h"
#include "patcher/styles/style.h"
#include "patcher/styles/style_attr.h"
#include "patcher/styles/style_inheritab.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/hashtab.h"
#include "zov/jcolor.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Lets colour attributes follow named theme colours, with a table per object that maps an
// attribute name to a dc_entry: whether it follows, which colour, and the plain colour to return
// to. A null entry is a placeholder for a colour that could follow but does not. Tables are built
// on demand, and getinfo is the usual way to an entry. Setters change the entry, then
// object_attr_dynamiccolor_apply either links the attribute to the theme or unlinks it and writes
// the plain colour. After loading, object_dynamiccolor_postprocess decides from the saved values
// which entries go on following.
struct dc_entry {
    char on;
    t_symbol *name;
    t_jrgba regular;
    long fillstate; // 1 gradient, 0 plain when following began; -1 none
};

constexpr double k_close = 1.1920928955078125e-7; // 2^-23

t_symbol *sym(const char *s)
{
    return gensym(s);
}

t_symbol *key_table()
{
    static t_symbol *s = gensym("dynamiccolor");
    return s;
}

t_symbol *key_owner()
{
    static t_symbol *s = gensym("dynamiccolor_owner");
    return s;
}

// Keeps the last name given to the "dynamiccolor" attribute, so a deliberate choice can be told
// from a default that is being followed.
t_symbol *key_chosen()
{
    static t_symbol *s = gensym("dynamiccolor_chosen");
    return s;
}

bool empty(t_symbol *s)
{
    return !s || !s->s_name[0];
}

// The two sets of colour attribute names a class keeps in its extras.
enum class colour_set { possible, dovaonly };

// Answers null when the class has no such set and create is false. The stored values are plain
// numbers, hence CONTAINER_FLAG_DATA: nothing is freed through them.
hashtab *class_set(t_class *c, colour_set which, bool create)
{
    // Asked several times for every box made: the names are looked up once.
    static t_symbol *const possible = gensym("possible_dynamic_colors"), *const dovaonly = gensym("dynamiccolor_dovaonly");
    t_symbol *name = which == colour_set::possible ? possible : dovaonly;
    auto *t = static_cast<hashtab *>(class_extra_lookup(c, name));
    if (!t && create) {
        t = hashtab_new(0);
        hashtab_flags(t, CONTAINER_FLAG_DATA);
        class_extra_store(c, name, &t->h_ob);
    }
    return t;
}

bool in_set(t_class *c, colour_set which, t_symbol *attrname)
{
    hashtab *t = class_set(c, which, false);
    return t && hashtab_hasentry(t, attrname);
}

// Bumped whenever a colour joins a class's possible or host-only set.
std::atomic<t_atom_long> s_colour_sets_generation{0};

// The count goes up in the destructor, after the sets have been changed and on whichever return
// path, so an answer cached midway is seen as stale.
struct colour_sets_changed {
    ~colour_sets_changed() { s_colour_sets_generation.fetch_add(1, std::memory_order_release); }
};

// Whether any possible colour of a class follows a default, outside a host
// and inside one: what decides a box table of placeholders only. Every box
// of a class asks; it is read again after a class attribute changes or a
// colour joins the class's sets.
struct class_follows {
    hashtab *attributes = nullptr;
    hashtab *possible = nullptr;
    t_atom_long attrs_generation = -1;
    t_atom_long sets_generation = -1;
    bool follows[2] = {false, false};
};

bool current(const class_follows &k, const t_class *c, const hashtab *possible, t_atom_long attrs,
             t_atom_long sets)
{
    return k.attributes == c->c_attributes && k.possible == possible && k.attrs_generation == attrs &&
           k.sets_generation == sets;
}

bool any_follows(t_class *c, hashtab *possible, bool inhost)
{
    // A load makes its boxes of one class in a row: the thread's last answer
    // is checked as the shared one is, without the lock and the map.
    thread_local t_class *last_class = nullptr;
    thread_local class_follows last;
    // Both counts are read before the answer is worked out. If a class changes during the work,
    // the record keeps the older count and the next call computes it again.
    t_atom_long attrs = class_attr_generation(), sets = s_colour_sets_generation.load(std::memory_order_acquire);
    if (last_class == c && current(last, c, possible, attrs, sets))
        return last.follows[inhost ? 1 : 0];
    static std::mutex lock;
    static std::unordered_map<t_class *, class_follows> known;
    std::lock_guard<std::mutex> guard(lock);
    class_follows &k = known[c];
    if (!current(k, c, possible, attrs, sets)) {
        k = {c->c_attributes, possible, attrs, sets, {false, false}};
        std::shared_ptr<const class_attrs> table = class_attr_table(c);
        long n = 0;
        t_symbol **keys = nullptr;
        hashtab_getkeys(possible, &n, &keys);
        for (long i = 0; i < n; ++i) {
            // As object_attr_dynamiccolor_getdefault_ext_plus answers: a colour
            // without a default name, or for hosts only outside one, follows
            // nothing; any other has a default to follow, the global style's
            // or its own.
            const class_attr_entry *ce = table ? class_attr_find(*table, keys[i]) : nullptr;
            if (!ce || !ce->dynamiccolor || empty(ce->dynamiccolor_default))
                continue;
            // A host-only colour with a default name sets follows[1] alone, so a class with just
            // such colours answers false outside a host and true inside; an ordinary colour sets
            // both.
            k.follows[1] = true;
            if (!in_set(c, colour_set::dovaonly, keys[i]))
                k.follows[0] = true;
        }
        if (keys)
            sysmem_freeptr(keys);
    }
    last_class = c;
    last = k;
    return k.follows[inhost ? 1 : 0];
}

bool in_host(t_object *x)
{
    return object_is_in_device(x) || object_is_in_Dova(x);
}

bool is_patcher(t_object *x)
{
    static t_symbol *const jpatcher = gensym("jpatcher");
    // A valid object's class name is read from its header; any other gets
    // object_classname's answer and complaint.
    if (object_is_valid(x)) {
        const t_class *c = object_class_of(x);
        return c && c->c_sym == jpatcher;
    }
    return object_classname(x) == jpatcher;
}

bool is_fill(t_object *x, t_symbol *attrname)
{
    return object_attr_attr_getlong(x, attrname, sym("fill")) != 0;
}

// With CONTAINER_FLAG_MEMORY the table owns a real entry and frees it when the key is deleted or
// the table goes, so a dc_entry pointer must not be kept past that. A placeholder has nothing to
// free.
void store_entry(hashtab *table, t_symbol *attrname, dc_entry *e)
{
    hashtab_storeflags(table, attrname, e, e ? CONTAINER_FLAG_MEMORY : CONTAINER_FLAG_DATA);
}

// A table that would hold placeholders only, as most boxes' tables do, is
// made when an entry is first needed: nothing reads a placeholder once the
// table is built. Until then a mark on the extension record stands for it.
void mark_colours_later(t_object *x)
{
    if (t_obex_record *rec = object_obex_record_enforce(x))
        rec->flags |= kObexFlagColoursLater;
}

// The table the mark stands for: a placeholder for each possible colour
// with a default, stored in the order the build stores them, so that the
// entries that replace them keep the keys' order of a table built at once.
hashtab *placeholders_table(t_object *x)
{
    hashtab *table = hashtab_new(0);
    t_class *c = object_class_of(x);
    hashtab *possible = class_set(c, colour_set::possible, false);
    long n = 0;
    t_symbol **keys = nullptr;
    if (possible)
        hashtab_getkeys(possible, &n, &keys);
    const long inhost = n ? in_host(x) : 0;
    for (long i = 0; i < n; ++i) {
        long has = 0;
        object_attr_dynamiccolor_getdefault_ext_plus(x, keys[i], &has, nullptr, inhost);
        if (has)
            store_entry(table, keys[i], nullptr);
    }
    if (keys)
        sysmem_freeptr(keys);
    return table;
}

// Finds the object's table, or builds the placeholders when the mark is set. Null means that no
// table and no mark exist, which runtimelist_get takes as the cue to build one.
hashtab *table_of(t_object *x)
{
    t_object *t = nullptr;
    if (object_obex_lookup(x, key_table(), &t) == 0)
        return reinterpret_cast<hashtab *>(t);
    t_obex_record *rec = object_obex_record(x);
    if (!rec || !(rec->flags & kObexFlagColoursLater))
        return nullptr;
    hashtab *table = placeholders_table(x);
    object_obex_store(x, key_table(), &table->h_ob);
    rec->flags &= ~kObexFlagColoursLater;
    return table;
}

// A missing table, a missing key and a placeholder all give null. Code that must tell the last two
// apart asks hashtab_hasentry as well.
dc_entry *real_entry(hashtab *table, t_symbol *attrname)
{
    void *v = nullptr;
    return table && hashtab_lookup(table, attrname, &v) == 0 ? static_cast<dc_entry *>(v) : nullptr;
}

t_jrgba theme_colour(t_symbol *name)
{
    t_jrgba c{0, 0, 0, 0};
    if (!empty(name))
        jcolor_getcolor(name, &c, nullptr);
    return c;
}

dc_entry *new_entry(t_symbol *name)
{
    auto *e = static_cast<dc_entry *>(sysmem_newptrclear(sizeof(dc_entry)));
    // The name is kept non-null, because later code reads name->s_name without a test.
    e->name = name ? name : _sym_nothing;
    // An entry with a name starts out following it, and its plain colour starts as the theme
    // colour of that moment.
    e->on = !empty(e->name);
    e->regular = theme_colour(e->name);
    e->fillstate = -1;
    return e;
}

// Patchers follow "patchlinecolor" rather than "default_plcolor".
bool patcher_exception(t_object *x, t_symbol *attrname, hashtab *table)
{
    if (!is_patcher(x))
        return false;
    // Whichever of the two names comes first, patchlinecolor wins: it removes an existing
    // default_plcolor key, and default_plcolor is refused once patchlinecolor is present. The
    // removal frees an entry, so pointers to it end here. Placeholders count as present.
    if (attrname == sym("patchlinecolor")) {
        if (table && hashtab_hasentry(table, sym("default_plcolor")))
            hashtab_delete(table, sym("default_plcolor"));
        return false;
    }
    return attrname == sym("default_plcolor") && table && hashtab_hasentry(table, sym("patchlinecolor"));
}

t_object *local_attr(t_object *x, t_symbol *attrname)
{
    return object_attr_get(x, attrname);
}

bool has_instance_attrs(t_object *x, t_symbol *attrname)
{
    t_object *a = local_attr(x, attrname);
    return a && object_attr_get(a, key_table()) != nullptr;
}

t_object *owner_of(t_object *attr)
{
    t_object *x = nullptr;
    return attr && object_obex_lookup(attr, key_owner(), &x) == 0 ? x : nullptr;
}

t_symbol *attr_name(t_object *attr)
{
    return reinterpret_cast<t_attr *>(attr)->name;
}

t_zov_err answer(long *ac, t_atom **av, long n, const t_atom *from)
{
    char alloc = 0;
    if (!ac || !av || atom_alloc_array(n, ac, av, &alloc) != 0)
        return -4;
    *ac = n;
    atom_copy(n, from, *av);
    return 0;
}

// A label that names a colour is turned into the colour's name; text that is no known label is
// taken to be a colour name already.
void take_name(t_object *x, t_symbol *attrname, dc_entry *e, t_symbol *name)
{
    if (t_symbol *colour = dynamiccolor_humanname_to_colorname(name))
        name = colour;
    // The link to the old colour is keyed by its name, so it has to be removed before e->name
    // changes; an unchanged name keeps its link.
    if (e->name != name && !empty(e->name))
        jcolor_unlinkcolor_fromdynamic(x, e->name, attrname);
    e->name = name;
}

void make_local_when_inherited(t_object *x, t_symbol *attrname)
{
    if (object_attr_getinherited(x, attrname))
        object_attr_setinherited(x, attrname, 0, 0);
}

// Up to four components, missing ones 0; exactly three give alpha 1.
void set_regular(dc_entry *e, long ac, const t_atom *av)
{
    // Extra values are ignored. 0.2 0.4 becomes 0.2 0.4 0 0, which is fully transparent, while 0.2
    // 0.4 0.6 becomes opaque.
    long n = ac < 4 ? ac : 4;
    double v[4] = {0, 0, 0, n == 3 ? 1.0 : 0.0};
    for (long i = 0; i < n; ++i)
        v[i] = atom_getfloat(av + i);
    e->regular = {v[0], v[1], v[2], v[3]};
}

// Fewer than four values do not match, whatever they are. With four, a difference of 0.00000001 in
// a component passes and 0.00001 does not.
bool close_to(const t_jrgba &a, long ac, const t_atom *av)
{
    const double c[4] = {a.red, a.green, a.blue, a.alpha};
    if (ac < 4)
        return false;
    for (int i = 0; i < 4; ++i)
        if (std::fabs(atom_getfloat(av + i) - c[i]) > k_close)
            return false;
    return true;
}

t_zov_err attr_dynamiccolor_get(t_object *attr, t_object *, long *ac, t_atom **av);
t_zov_err attr_dynamiccolor_set(t_object *attr, t_object *, long ac, t_atom *av);
t_zov_err attr_expression_get(t_object *attr, t_object *, long *ac, t_atom **av);
t_zov_err attr_expression_set(t_object *attr, t_object *, long ac, t_atom *av);
void setter_override_method(t_object *x, t_symbol *s, long ac, t_atom *av);

void apply_impl(t_object *x, t_symbol *attrname);

// The attribute's "get_ext" and "set_ext" methods.
t_zov_err attr_get_ext(t_object *x, t_object *attr, long *ac, t_atom **av)
{
    return static_cast<t_zov_err>(object_attr_dynamiccolor_getext(x, attr_name(attr), ac, av));
}

t_zov_err attr_set_ext(t_object *x, t_object *attr, long ac, t_atom *av)
{
    return static_cast<t_zov_err>(object_attr_dynamiccolor_setext(x, attr_name(attr), ac, av));
}

}

extern "C" {

// Bits of flags: 1 makes the whole class build its tables from the possible set without looking at
// saved attribute attributes; 2 marks both the class and this attribute as host-only. A value of 3
// does both.
long class_attr_dynamiccolor_init(t_class *c, t_symbol *attrname, long flags)
{
    if (!c || !attrname)
        return -1;
    c->c_flags |= k_dynamiccolor_class;
    if (flags & 1)
        c->c_flags |= k_dynamiccolor_fromlist;
    if (flags & 2)
        c->c_flags |= k_dynamiccolor_hostonly;
    if (!class_attr_get(c, attrname))
        return -1;
    colour_sets_changed changed;
    hashtab_storelong(class_set(c, colour_set::possible, true), attrname, 1);
    // An alias stays in the possible set but loses "dynamiccolor_default", so
    // object_attr_dynamiccolor_supported answers 0 and getinfo gives it no entry.
    if (class_attr_attr_get(c, attrname, sym("alias"))) {
        if (t_object *a = class_attr_get(c, attrname))
            object_deleteattr(a, sym("dynamiccolor_default"));
        return -1;
    }
    auto *attr = reinterpret_cast<t_attr *>(class_attr_get(c, attrname));
    attr_setmethod(attr, ps_get_ext, fn_cast<method>(attr_get_ext));
    attr_setmethod(attr, ps_set_ext, fn_cast<method>(attr_set_ext));
    if (flags & 2)
        hashtab_storelong(class_set(c, colour_set::dovaonly, true), attrname, 1);
    if (!class_attr_attr_get(c, attrname, sym("attr_attr_save")))
        class_attr_addattr_parse(c, attrname, "attr_attr_save", _sym_long, 0, "1");
    return 0;
}

long object_attr_dynamiccolor_supported(t_object *x, t_symbol *attrname)
{
    return x && attrname &&
           class_attr_attr_get(object_class_of(x), attrname, gensym("dynamiccolor_default")) != nullptr;
}

// Separates two kinds of nothing: null with has_default 0 means the attribute is not a dynamic
// colour, while _sym_nothing with has_default 1 means it is one but follows no colour by default.
// flags is written just for host-only colours, so the caller initialises it. A negative inhost
// means find out here.
t_symbol *object_attr_dynamiccolor_getdefault_ext_plus(t_object *x, t_symbol *attrname, long *has_default,
                                                       long *flags, long inhost)
{
    if (has_default)
        *has_default = 0;
    if (!x || !attrname)
        return nullptr;
    // Asked for every colour of every box made and saved: the class's
    // attribute is read from its entries.
    t_class *c = object_class_of(x);
    std::shared_ptr<const class_attrs> attrs = class_attr_table(c);
    const class_attr_entry *ce = attrs ? class_attr_find(*attrs, attrname) : nullptr;
    if (!ce || !ce->dynamiccolor)
        return nullptr;
    if (inhost < 0)
        inhost = in_host(x);
    if (has_default)
        *has_default = 1;
    t_symbol *d = ce->dynamiccolor_default;
    if (in_set(c, colour_set::dovaonly, attrname)) {
        if (flags)
            *flags = 2;
        if (!inhost)
            return _sym_nothing;
    }
    // The style system supplies the colours the global style has.
    if (!empty(d) && object_attr_get(style_getglobal(), d))
        return _sym_nothing;
    return d;
}

}

namespace {

t_symbol *default_of(t_object *x, t_symbol *attrname, long inhost = -1)
{
    return object_attr_dynamiccolor_getdefault_ext_plus(x, attrname, nullptr, nullptr, inhost);
}

void add_entry(t_object *x, t_dictionary *saved, hashtab *table, t_symbol *attrname, long allocate, long inhost)
{
    dc_entry *e = real_entry(table, attrname);
    // An entry that is present is kept as it is, so the host pass in runtimelist_get does not undo
    // what the saved pass stored; it may still get its attributes below.
    if (!e) {
        if (patcher_exception(x, attrname, table))
            return;
        long has = 0;
        t_symbol *d = object_attr_dynamiccolor_getdefault_ext_plus(x, attrname, &has, nullptr, inhost);
        if (!has)
            return;
        e = new_entry(d);
        store_entry(table, attrname, e);
        t_object *sa = nullptr;
        t_symbol *expression = nullptr;
        // In a host, a host-only colour saved with an empty expression was not following when it
        // was saved, so its entry is made but left off.
        if (inhost && in_set(object_class_of(x), colour_set::dovaonly, attrname) && saved &&
            dictionary_getdictionary(saved, attrname, &sa) == 0 && sa &&
            dictionary_getsym(reinterpret_cast<t_dictionary *>(sa), sym("expression"), &expression) == 0 &&
            empty(expression))
            e->on = 0;
    }
    if (allocate && e->on)
        dynamiccolor_attr_alloc(x, attrname);
}

// Whether a possible colour would follow its default theme colour, the
// global style's colours counted out, as the build below decides.
bool follows_a_colour(t_object *x, hashtab *possible, long inhost)
{
    long n = 0;
    t_symbol **keys = nullptr;
    hashtab_getkeys(possible, &n, &keys);
    bool follows = false;
    for (long i = 0; i < n && !follows; ++i) {
        long has = 0;
        t_symbol *d = object_attr_dynamiccolor_getdefault_ext_plus(x, keys[i], &has, nullptr, inhost);
        follows = has && !empty(d) && (!in_set(object_class_of(x), colour_set::dovaonly, keys[i]) || inhost);
    }
    if (keys)
        sysmem_freeptr(keys);
    return follows;
}

// True when the possible colours, read from a box dictionary without saved
// attribute attributes, would all become placeholders. Most classes' colours
// are the global style's, which follow no theme colour.
bool only_placeholders(t_object *x, hashtab *possible, long inhost)
{
    // The cheap test comes first: any_follows is a cached answer for the class that leaves out the
    // global style, so false settles it, while true needs the slower look at this object's
    // colours. Patchers are left out because patcher_exception can change which keys they keep.
    return !is_patcher(x) &&
           (!any_follows(object_class_of(x), possible, inhost != 0) || !follows_a_colour(x, possible, inhost));
}

// Finds or builds the table. With d null the result is a real table; with d it can be null, which
// says that nothing but placeholders would be stored and the object was marked instead.
hashtab *runtimelist_get(t_object *x, t_dictionary *d)
{
    if (hashtab *t = table_of(x))
        return t;
    t_class *c = object_class_of(x);
    if (d && !(c->c_flags & k_dynamiccolor_fromlist) && !(c->c_flags & k_dynamiccolor_hostonly)) {
        static t_symbol *const saved_key = gensym("saved_attribute_attributes");
        t_object *sa = nullptr;
        hashtab *possible = nullptr;
        if (!(dictionary_getdictionary(d, saved_key, &sa) == 0 && sa &&
              dictionary_getentrycount(reinterpret_cast<t_dictionary *>(sa)) > 0) &&
            (possible = class_set(c, colour_set::possible, false)) && only_placeholders(x, possible, in_host(x))) {
            mark_colours_later(x);
            return nullptr;
        }
    }
    hashtab *table = hashtab_new(0);
    // Stored while still empty, so that a call that reaches getinfo during the build finds this
    // table and does not start a second one.
    object_obex_store(x, key_table(), &table->h_ob);
    long inhost = -1;
    t_dictionary *saved = nullptr;
    if (!(c->c_flags & k_dynamiccolor_fromlist)) {
        // Asked for every box made: the name is looked up once.
        static t_symbol *const saved_key = gensym("saved_attribute_attributes");
        t_object *sa = nullptr;
        if (d && dictionary_getdictionary(d, saved_key, &sa) == 0 && sa &&
            dictionary_getentrycount(reinterpret_cast<t_dictionary *>(sa)) > 0)
            saved = reinterpret_cast<t_dictionary *>(sa);
        // Without a dictionary, or with saved attribute attributes, entries are made just for the
        // saved names and, inside a host, for the host-only colours. Other colours get theirs when
        // getinfo is asked to create one.
        if (!d || saved) {
            inhost = in_host(x);
            if (saved) {
                long n = 0;
                t_symbol **keys = nullptr;
                dictionary_getkeys(saved, &n, &keys);
                for (long i = 0; i < n; ++i)
                    add_entry(x, saved, table, keys[i], 0, inhost);
                dictionary_freekeys(saved, n, keys);
            }
            if (inhost)
                if (hashtab *dova = class_set(c, colour_set::dovaonly, false)) {
                    long n = 0;
                    t_symbol **keys = nullptr;
                    hashtab_getkeys(dova, &n, &keys);
                    for (long i = 0; i < n; ++i)
                        add_entry(x, nullptr, table, keys[i], 1, inhost);
                    if (keys)
                        sysmem_freeptr(keys);
                }
            return table;
        } else if (c->c_flags & k_dynamiccolor_hostonly) {
            // A host-only class outside a host has nothing to follow and keeps an empty table.
            if (!in_host(x))
                return table;
            inhost = 1;
        }
    }
    // Reached by classes that build from the list, by host-only classes in a host, and by other
    // classes given a dictionary without saved attribute attributes.
    hashtab *possible = class_set(c, colour_set::possible, false);
    if (!possible)
        return table;
    if (inhost < 0)
        inhost = in_host(x);
    long n = 0;
    t_symbol **keys = nullptr;
    hashtab_getkeys(possible, &n, &keys);
    for (long i = 0; i < n; ++i) {
        t_symbol *a = keys[i];
        long has = 0;
        t_symbol *dflt = object_attr_dynamiccolor_getdefault_ext_plus(x, a, &has, nullptr, inhost);
        if (!has || hashtab_hasentry(table, a))
            continue;
        // A colour whose default the global style supplies has an empty dflt, so it does not
        // follow and becomes a placeholder; one with a theme name of its own gets an entry that is
        // on.
        bool follow = !empty(dflt) && (!in_set(c, colour_set::dovaonly, a) || inhost);
        if (patcher_exception(x, a, table))
            continue;
        if (!(saved && dictionary_hasentry(saved, a)) && !follow) {
            store_entry(table, a, nullptr); // a placeholder
            continue;
        }
        dc_entry *e = new_entry(dflt);
        store_entry(table, a, e);
        if (follow && e->on)
            dynamiccolor_attr_alloc(x, a);
    }
    if (keys)
        sysmem_freeptr(keys);
    return table;
}

// With create false, a placeholder or a missing key gives null and no entry is made. With create
// true the entry is made from the default, replacing a placeholder, and is on at once if the
// default has a name; a caller that wants a plain colour has to turn it off.
dc_entry *getinfo(t_object *x, t_symbol *attrname, bool create)
{
    if (!object_attr_dynamiccolor_supported(x, attrname))
        return nullptr;
    hashtab *table = runtimelist_get(x, nullptr);
    if (dc_entry *e = real_entry(table, attrname))
        return e;
    if (!create || patcher_exception(x, attrname, table))
        return nullptr;
    long has = 0;
    t_symbol *d = object_attr_dynamiccolor_getdefault_ext_plus(x, attrname, &has, nullptr, -1);
    if (!has)
        return nullptr;
    dc_entry *e = new_entry(d);
    store_entry(table, attrname, e);
    return e;
}

t_symbol *chosen_of(t_object *attr)
{
    t_symbol *s = nullptr;
    return attr && object_obex_lookupsym(attr, key_chosen(), &s) == 0 ? s : nullptr;
}

// Following a chosen name other than the default answers that name. Not following, where a default
// exists, answers _sym_nothing to say that following was turned off. Following the default, or not
// following where none exists, gives -1, so there is no value to report.
t_zov_err attr_dynamiccolor_get(t_object *attr, t_object *, long *ac, t_atom **av)
{
    t_object *x = owner_of(attr);
    if (!ac || !av || !x)
        return -1;
    t_symbol *a = attr_name(attr);
    t_symbol *d = default_of(x, a);
    dc_entry *e = getinfo(x, a, false);
    t_atom out;
    if (e && e->on) {
        t_symbol *stored = chosen_of(attr);
        if (!stored || stored == d)
            return -1;
        atom_setsym(&out, stored);
        return answer(ac, av, 1, &out);
    }
    if (empty(d))
        return -1;
    atom_setsym(&out, _sym_nothing);
    return answer(ac, av, 1, &out);
}

t_zov_err attr_dynamiccolor_set(t_object *attr, t_object *, long ac, t_atom *av)
{
    if (ac != 1 || !av || atom_gettype(av) != ATOM_SYMBOL)
        return 0;
    t_symbol *name = atom_getsym(av);
    // The choice is kept before the owner and entry are looked for, so it survives even when those
    // are missing and the call ends early.
    object_obex_storesym(attr, key_chosen(), name);
    t_object *x = owner_of(attr);
    if (!x)
        return 0;
    t_symbol *a = attr_name(attr);
    dc_entry *e = getinfo(x, a, true);
    if (!e)
        return 0;
    if (empty(name)) {
        e->on = 0;
        return 0;
    }
    take_name(x, a, e, name);
    e->on = 1;
    // apply_impl is called directly, because object_attr_dynamiccolor_apply sets this same
    // attribute when the entry is on and the two would call each other without end.
    apply_impl(x, a);
    return 0;
}

// Has no state of its own: the text is made from the "dynamiccolor" value, so foo reads as
// themecolor.foo. When that getter has no value, this one answers -1 too.
t_zov_err attr_expression_get(t_object *attr, t_object *, long *ac, t_atom **av)
{
    long n = 0;
    t_atom *v = nullptr;
    t_symbol *name = nullptr;
    if (object_attr_getvalueof(attr, key_table(), &n, &v) == 0 && n > 0)
        name = atom_getsym(v);
    if (v)
        sysmem_freeptr(v);
    if (!name)
        return -1;
    t_atom out;
    atom_setsym(&out, empty(name) ? _sym_nothing : gensym((std::string("themecolor.") + name->s_name).c_str()));
    return answer(ac, av, 1, &out);
}

// "themecolor.foo" sets the name foo, a bare "themecolor." is refused with -1, and other text ends
// following by setting _sym_nothing. The write goes through "dynamiccolor", so
// attr_dynamiccolor_set does the work for both attributes.
t_zov_err attr_expression_set(t_object *attr, t_object *, long ac, t_atom *av)
{
    if (ac < 1 || !av || atom_gettype(av) != ATOM_SYMBOL)
        return -1;
    const char *text = atom_getsym(av)->s_name;
    constexpr size_t prefix = 11; // "themecolor."
    t_atom name;
    if (!std::strncmp(text, "themecolor.", prefix)) {
        if (!text[prefix])
            return -1;
        atom_setsym(&name, gensym(text + prefix));
    } else {
        atom_setsym(&name, _sym_nothing);
    }
    return object_attr_setvalueof(attr, key_table(), 1, &name);
}

void setter_override_method(t_object *x, t_symbol *s, long ac, t_atom *av)
{
    object_attr_dynamiccolor_setter_override(x, s, ac, av);
}

// Turning a fill off restores the kind of fill it had when following began.
void apply_impl(t_object *x, t_symbol *attrname)
{
    dc_entry *e = getinfo(x, attrname, false);
    if (!e)
        return;
    if (e->on) {
        jcolor_linkcolor_fromdynamic(x, e->name, attrname);
        return;
    }
    long ac = 0;
    t_atom *av = nullptr;
    // This call may also refresh e->regular from the global style, so it comes before the fill is
    // built from that colour.
    if (object_attr_dynamiccolor_getregular(x, attrname, &ac, &av) != 0) {
        if (av)
            sysmem_freeptr(av);
        return;
    }
    t_dictionary *fill = nullptr;
    t_atom one;
    if (is_fill(x, attrname)) {
        t_fillspec spec{};
        fillspec_fromdictionary(object_attr_currentfill(x, attrname), &spec);
        spec.color = e->regular;
        if (e->fillstate != -1) {
            spec.gradient = static_cast<char>(e->fillstate);
            // Used once: after a fill that was a gradient is restored from 1, the record returns
            // to -1 until following begins again.
            e->fillstate = -1;
        }
        fill = dictionary_new();
        fillspec_setdictionary(&spec, fill);
        atom_setobj(&one, fill);
    }
    if (!empty(e->name))
        jcolor_unlinkcolor_fromdynamic(x, e->name, attrname);
    if (fill)
        object_attr_setvalueof(x, attrname, 1, &one);
    else
        object_attr_setvalueof(x, attrname, ac, av);
    if (fill)
        object_free(fill);
    sysmem_freeptr(av);
}

}

extern "C" {

// Adds the two instance attributes and the setter method that a following colour needs. The
// has_instance_attrs test makes a second call do nothing, so callers need not check first.
void dynamiccolor_attr_alloc(t_object *x, t_symbol *attrname)
{
    if (!x || !attrname || has_instance_attrs(x, attrname))
        return;
    t_symbol *d = default_of(x, attrname);
    object_attr_addattr(x, attrname, attribute_new("dynamiccolor", _sym_symbol, 0,
                                                   fn_cast<method>(attr_dynamiccolor_get),
                                                   fn_cast<method>(attr_dynamiccolor_set)));
    object_attr_addattr(x, attrname, attribute_new("expression", _sym_symbol, 0, fn_cast<method>(attr_expression_get),
                                                   fn_cast<method>(attr_expression_set)));
    t_object *attr = local_attr(x, attrname);
    if (!attr)
        return;
    object_attr_addattr_parse(attr, sym("expression"), "save", _sym_long, 0, "1");
    t_atom text;
    // Written in the same form attr_expression_get uses, so a default foo becomes themecolor.foo
    // and no default becomes _sym_nothing.
    atom_setsym(&text, empty(d) ? _sym_nothing : gensym((std::string("themecolor.") + d->s_name).c_str()));
    object_attr_addattr_atoms(attr, sym("expression"), "default", _sym_symbol, 0, 1, &text);
    // Held as CONTAINER_FLAG_DATA so the attribute does not free the object. Until this is stored,
    // owner_of gives null and the attribute methods cannot reach the entry.
    object_obex_storeflags(attr, key_owner(), x, CONTAINER_FLAG_DATA);
    object_sticky(x, _sym_sticky_method, sym("undocumented"), attribute_new_long("undocumented", _sym_long, 0, 1));
    // Named after the attribute, so a message that sets the colour goes through
    // object_attr_dynamiccolor_setter_override and the entry stays in step with the value.
    object_addmethod(x, fn_cast<method>(setter_override_method), attrname->s_name, ATOM_VARARGS, 0);
    object_sticky_clear(x, _sym_sticky_method, sym("undocumented"));
}

long object_attr_dynamiccolor_geton(t_object *x, t_symbol *attrname)
{
    dc_entry *e = getinfo(x, attrname, false);
    return e && e->on;
}

// Changes the entry alone; the attribute follows when object_attr_dynamiccolor_apply is called.
long object_attr_dynamiccolor_seton(t_object *x, t_symbol *attrname, long on)
{
    dc_entry *e = getinfo(x, attrname, true);
    if (!e)
        return -1;
    // The kind of fill is noted on the step from off to on, for apply_impl to restore. Setting on
    // twice leaves the first note alone, since by then the current fill may be the followed
    // colour.
    if ((e->on != 0) != (on != 0) && is_fill(x, attrname) && on) {
        t_fillspec spec{};
        fillspec_fromdictionary(object_attr_currentfill(x, attrname), &spec);
        e->fillstate = spec.gradient ? 1 : 0;
    }
    e->on = on ? 1 : 0;
    return 0;
}

t_symbol *object_attr_dynamiccolor_getname(t_object *x, t_symbol *attrname)
{
    dc_entry *e = getinfo(x, attrname, false);
    return e ? e->name : nullptr;
}

long object_attr_dynamiccolor_setname(t_object *x, t_symbol *attrname, t_symbol *name)
{
    dc_entry *e = getinfo(x, attrname, true);
    if (!e || !name)
        return -1;
    take_name(x, attrname, e, name);
    return 0;
}

t_symbol *object_attr_dynamiccolor_gethumanname(t_object *x, t_symbol *attrname)
{
    dc_entry *e = getinfo(x, attrname, false);
    return e ? dynamiccolor_colorname_to_humanname(e->name) : nullptr;
}

long object_attr_dynamiccolor_getregular(t_object *x, t_symbol *attrname, long *ac, t_atom **av)
{
    dc_entry *e = getinfo(x, attrname, false);
    if (!e)
        return -1;
    // When the value comes from the global style, the stored colour can be behind it, so the
    // current colour is read and kept in the entry first. This makes the getter change state.
    if (!e->on && object_attr_isstyleattr(x, attrname) && object_attr_getinherited(x, attrname)) {
        t_symbol *stylename = object_attr_stylemapname(x, attrname);
        if (object_attr_get(style_getglobal(), stylename ? stylename : attrname)) {
            t_jrgba now{};
            if (object_attr_getcolor(x, attrname, &now) == 0)
                e->regular = now;
        }
    }
    t_atom c[4];
    jrgba_to_atoms(&e->regular, c);
    return answer(ac, av, 4, c);
}

// Leaves on as it is, so on a following attribute this sets just the colour to return to later. An
// entry made here starts on if there is a default name.
long object_attr_dynamiccolor_setregular(t_object *x, t_symbol *attrname, long ac, t_atom *av)
{
    dc_entry *e = getinfo(x, attrname, true);
    if (!e)
        return -1;
    set_regular(e, ac, av);
    make_local_when_inherited(x, attrname);
    return 0;
}

t_jrgba *object_attr_dynamiccolor_getregularrgba(t_jrgba *c, t_object *x, t_symbol *attrname)
{
    if (!c)
        return c;
    dc_entry *e = getinfo(x, attrname, false);
    *c = e ? e->regular : t_jrgba{0, 0, 0, 0};
    return c;
}

long object_attr_dynamiccolor_setregularrgba(t_object *x, t_symbol *attrname, const t_jrgba *c)
{
    if (!c)
        return -1;
    t_atom av[4];
    jrgba_to_atoms(c, av);
    return object_attr_dynamiccolor_setregular(x, attrname, 4, av);
}

// A following entry is applied by setting the "dynamiccolor" attribute: attr_dynamiccolor_set
// stores the name as the choice and calls apply_impl to link it. With an empty name that setter
// turns the entry off again. An entry that is off goes straight to apply_impl, which writes the
// plain colour.
long object_attr_dynamiccolor_apply(t_object *x, t_symbol *attrname)
{
    dc_entry *e = getinfo(x, attrname, false);
    if (e && e->on) {
        dynamiccolor_attr_alloc(x, attrname);
        t_atom name;
        atom_setsym(&name, e->name);
        object_attr_attr_setvalueof(x, attrname, key_table(), 1, &name);
    } else {
        apply_impl(x, attrname);
    }
    return 0;
}

// Answers 1 when it took the value, which happens for a lone symbol on an attribute without
// instance attributes. After that the method added by dynamiccolor_attr_alloc catches such
// messages, and this answers 0.
long object_attr_dynamiccolor_setsym_setup(t_object *x, t_symbol *attrname, long ac, t_atom *av)
{
    if (!x || ac != 1 || !av || atom_gettype(av) != ATOM_SYMBOL || !object_attr_dynamiccolor_supported(x, attrname) ||
        has_instance_attrs(x, attrname))
        return 0;
    dynamiccolor_attr_alloc(x, attrname);
    object_attr_dynamiccolor_setter_override(x, attrname, ac, av);
    return 1;
}

// foo alone makes the attribute follow the colour foo; 0.1 0.2 0.3 ends following and stores that
// colour with alpha 1. The entry is complete before it is applied, since applying reads it.
void object_attr_dynamiccolor_setter_override(t_object *x, t_symbol *attrname, long ac, t_atom *av)
{
    if (ac <= 0 || !av || !object_attr_dynamiccolor_supported(x, attrname))
        return;
    dc_entry *e = getinfo(x, attrname, true);
    if (!e)
        return;
    if (ac == 1 && atom_gettype(av) == ATOM_SYMBOL) {
        e->on = 1;
        take_name(x, attrname, e, atom_getsym(av));
    } else {
        e->on = 0;
        set_regular(e, ac, av);
        make_local_when_inherited(x, attrname);
    }
    object_attr_dynamiccolor_apply(x, attrname);
}

// Following is compared, not the colour shown: an attribute holding the same components as a plain
// colour gives 0, and so does a placeholder.
long object_attr_dynamiccolor_equalsdefault(t_object *x, t_symbol *attrname)
{
    t_symbol *d = default_of(x, attrname);
    if (empty(d))
        return 0;
    dc_entry *e = getinfo(x, attrname, false);
    return e && e->on && e->name == d;
}

// Same six atoms as object_attr_dynamiccolor_setext takes: four components, name, on. The plain
// colour is the current one, so handing them back restores following without changing it.
long object_attr_dynamiccolor_getdefaultatoms(t_object *x, t_symbol *attrname, long *ac, t_atom **av)
{
    t_symbol *d = default_of(x, attrname);
    dc_entry *e = getinfo(x, attrname, false);
    if (empty(d) || !e)
        return -1;
    t_atom out[6];
    jrgba_to_atoms(&e->regular, out);
    atom_setsym(out + 4, d);
    atom_setlong(out + 5, 1);
    return answer(ac, av, 6, out);
}

// Three shapes of answer. An unsupported attribute gives its value alone; a supported one without
// instance attributes gives at most four value atoms, none for a fill, and then the symbol
// dynamiccolor; otherwise twelve atoms. So a colour with red, green, blue and alpha arrives as
// five atoms in the second shape.
long object_attr_dynamiccolor_getatomsforinspector(t_object *x, t_symbol *attrname, long *ac, t_atom **av)
{
    std::vector<t_atom> out;
    long n = 0;
    t_atom *v = nullptr;
    if (!object_attr_dynamiccolor_supported(x, attrname) || !has_instance_attrs(x, attrname)) {
        bool dynamic = object_attr_dynamiccolor_supported(x, attrname);
        if (dynamic && is_fill(x, attrname)) {
            out.resize(1);
            atom_setsym(out.data(), key_table());
        } else {
            if (object_attr_getvalueof(x, attrname, &n, &v) == 0)
                out.assign(v, v + (dynamic && n > 4 ? 4 : n));
            if (dynamic) {
                out.resize(out.size() + 1);
                atom_setsym(&out.back(), key_table());
            }
        }
    } else {
        dc_entry *e = getinfo(x, attrname, false);
        // Layout: 0 to 3 plain colour, 4 name, 5 on, 6 to 9 the theme's present colour for that
        // name, 10 its label, 11 the recorded fill kind.
        out.resize(12);
        t_jrgba regular = e ? e->regular : t_jrgba{0, 0, 0, 0};
        jrgba_to_atoms(&regular, out.data());
        atom_setsym(&out[4], e ? e->name : nullptr);
        atom_setlong(&out[5], e && e->on);
        t_jrgba now{};
        dynamiccolor_rgba_from_colorname(&now, e ? e->name : nullptr);
        jrgba_to_atoms(&now, &out[6]);
        atom_setsym(&out[10], e ? dynamiccolor_colorname_to_humanname(e->name) : nullptr);
        atom_setlong(&out[11], e ? e->fillstate : -1);
    }
    if (v)
        sysmem_freeptr(v);
    return answer(ac, av, static_cast<long>(out.size()), out.data());
}

long object_attr_dynamiccolor_getext(t_object *x, t_symbol *attrname, long *ac, t_atom **av)
{
    if (!has_instance_attrs(x, attrname))
        return object_attr_getvalueof(x, attrname, ac, av);
    dc_entry *e = getinfo(x, attrname, false);
    t_atom out[6];
    t_jrgba regular = e ? e->regular : t_jrgba{0, 0, 0, 0};
    jrgba_to_atoms(&regular, out);
    atom_setsym(out + 4, e ? e->name : nullptr);
    atom_setlong(out + 5, e && e->on);
    return answer(ac, av, 6, out);
}

long object_attr_dynamiccolor_setext(t_object *x, t_symbol *attrname, long ac, t_atom *av)
{
    if (!has_instance_attrs(x, attrname)) {
        if (ac != 6)
            return object_attr_setvalueof(x, attrname, ac, av);
        dynamiccolor_attr_alloc(x, attrname);
    }
    if (ac <= 0 || !av)
        return -1;
    dc_entry *e = getinfo(x, attrname, true);
    if (!e)
        return -1;
    // Four atoms set a plain colour and end following. Six set colour, name and state together.
    // What is left has to be a fill dictionary, whose colour becomes the plain one.
    if (ac == 4) {
        set_regular(e, 4, av);
        make_local_when_inherited(x, attrname);
        e->on = 0;
    } else if (ac == 6) {
        set_regular(e, 4, av);
        make_local_when_inherited(x, attrname);
        take_name(x, attrname, e, atom_getsym(av + 4));
        e->on = atom_getlong(av + 5) != 0;
    } else {
        if (!is_fill(x, attrname) || atom_gettype(av) != ATOM_OBJECT)
            return -1;
        t_fillspec spec{};
        fillspec_fromdictionary(static_cast<t_dictionary *>(atom_getobj(av)), &spec);
        e->regular = spec.color;
        make_local_when_inherited(x, attrname);
        e->on = 0;
        object_attr_setvalueof(x, attrname, 1, av);
    }
    object_attr_dynamiccolor_apply(x, attrname);
    return 0;
}

// Null means no such colour; a colour without a label answers its own name.
t_symbol *dynamiccolor_colorname_to_humanname(t_symbol *colorname)
{
    t_object *entry = colorname ? jcolor_lookup(colorname) : nullptr;
    if (!entry)
        return nullptr;
    const char *label = jcolor_getlabel(entry);
    return label && *label ? gensym(label) : colorname;
}

t_symbol *dynamiccolor_humanname_to_colorname(t_symbol *humanname)
{
    t_object *entry = humanname ? jcolor_lookup_label(humanname) : nullptr;
    return entry ? jcolor_getid(entry) : nullptr;
}

t_jrgba *dynamiccolor_rgba_from_colorname(t_jrgba *c, t_symbol *colorname)
{
    if (c)
        *c = theme_colour(colorname);
    return c;
}

void dynamiccolor_process_saved_attr_attributes(t_object *x, t_dictionary *saved)
{
    if (!x || !saved)
        return;
    t_object *target = x;
    t_class *c = object_class_of(x);
    // An object whose class has no dynamic colours is looked at through its box under "#B": the
    // box's class decides which names count, but the attributes are added to the box itself just
    // for newobj, otherwise to x.
    if (!(c->c_flags & k_dynamiccolor_class)) {
        t_object *box = nullptr;
        if (object_obex_lookup(x, sym("#B"), &box) != 0 || !box)
            return;
        c = object_class_of(box);
        if (object_classname(box) == sym("newobj"))
            target = box;
    }
    long n = 0;
    t_symbol **keys = nullptr;
    dictionary_getkeys(saved, &n, &keys);
    for (long i = 0; i < n; ++i)
        if (class_attr_attr_get(c, keys[i], sym("dynamiccolor_default")))
            dynamiccolor_attr_alloc(target, keys[i]);
    dictionary_freekeys(saved, n, keys);
}

// Files older than 8.2, or of a version not fully known.
bool loading_older_than_8_2()
{
    auto *v = static_cast<t_dictionary *>(gensym("##loader_appversion##")->s_thing);
    t_atom_long major = 0, minor = 0;
    if (!v || dictionary_getlong(v, sym("major"), &major) != 0 || dictionary_getlong(v, sym("minor"), &minor) != 0)
        return true;
    // 8.1 and 7.9 count as older, 8.2 and 9.0 do not.
    return major < 8 || (major == 8 && minor < 2);
}

bool equals_object_default(t_object *x, t_symbol *key)
{
    if (!object_attr_attr_get(x, key, sym("default")) && !object_attr_attr_get(x, key, sym("defaultname")))
        return false;
    return defaults_comparevalue(x, key) != 0;
}

// Settles from the object's dictionary whether each entry follows the theme or keeps a saved
// colour. With a theme colour of 0.2 0.2 0.2 1, a saved 0.2 0.2 0.2 1 goes on following, while a
// saved 0.5 0.5 0.5 1 that is no known default turns the entry off and becomes its plain colour.
void object_dynamiccolor_postprocess(t_object *x, t_dictionary *d)
{
    if (!x || !(object_class_of(x)->c_flags & k_dynamiccolor_class))
        return;
    hashtab *table = runtimelist_get(x, d);
    // Null is the marked case, where no colour follows and there is nothing to settle.
    if (!table)
        return;
    long n = 0;
    t_symbol **keys = nullptr;
    hashtab_getkeys(table, &n, &keys);
    for (long i = 0; i < n; ++i) {
        t_symbol *a = keys[i];
        if (dc_entry *e = real_entry(table, a)) {
            t_jrgba theme = theme_colour(e->name);
            bool inhost = ((object_class_of(x)->c_flags & k_dynamiccolor_hostonly) && object_is_in_Dova(x)) ||
                          object_is_in_device(x);
            // Patchers save these under other keys: locked_bgcolor is read from bgcolor, and
            // bgcolor from default_bgcolor.
            t_symbol *k = a;
            if (is_patcher(x) && a == sym("locked_bgcolor"))
                k = sym("bgcolor");
            else if (is_patcher(x) && a == sym("bgcolor"))
                k = sym("default_bgcolor");
            long vac = 0;
            t_atom *vav = nullptr;
            bool has_v = d && dictionary_getatoms(d, k, &vac, &vav) == 0 && vac > 0;
            // Declared outside the fill branch because vav may point at it until the end of this
            // entry's work.
            t_atom plain[4];
            bool converted = false;
            if (!has_v && a == sym("bgfillcolor"))
                has_v = d && dictionary_getatoms(d, sym("bgcolor"), &vac, &vav) == 0 && vac > 0;
            if (!has_v && a == sym("bgfillcolor") && d) {
                if (dictionary_hasentry(d, sym("proportion")) || dictionary_hasentry(d, sym("grad1"))) {
                    e->on = 0;
                } else if (object_classname(x) == sym("panel") && inhost && loading_older_than_8_2()) {
                    e->on = 0;
                    object_attr_setinherited(x, a, 0, 0);
                    if (t_dictionary *fill = object_attr_currentfill(x, a)) {
                        t_atom one;
                        atom_setobj(&one, fill);
                        object_attr_setvalueof(x, a, 1, &one);
                    }
                    converted = true;
                }
            }
            // A fill that is not being followed is judged by its current state: a gradient settles
            // the entry as converted, a plain one supplies its colour in place of the saved value.
            if ((empty(e->name) || !e->on) && is_fill(x, a)) {
                t_fillspec spec{};
                t_dictionary *fill = object_attr_currentfill(x, a);
                fillspec_fromdictionary(fill, &spec);
                if (fill && spec.gradient) {
                    converted = true;
                } else if (fill) {
                    jrgba_to_atoms(&spec.color, plain);
                    vac = 4;
                    vav = plain;
                    has_v = true;
                }
            }
            if (has_v && vac > 4)
                vac = 4;
            if (converted) {
                e->on = 0;
                if (has_v && equals_object_default(x, k))
                    e->regular = theme;
                else if (has_v)
                    set_regular(e, vac, vav);
            } else {
                t_object *attr = local_attr(x, a);
                // A name set on this attribute that differs from the default outranks the saved
                // numbers, which may just be the theme colour at the time of saving.
                bool explicit_choice = has_instance_attrs(x, a) && default_of(x, a) != e->name &&
                                       attr && chosen_of(attr);
                if (explicit_choice || !has_v) {
                    e->regular = theme;
                } else {
                    set_regular(e, vac, vav);
                    const t_jrgba *legacy = nullptr;
                    // A value equal to the attribute's own default is not taken as a choice, so
                    // following goes on.
                    if (equals_object_default(x, k)) {
                        e->regular = theme;
                    } else if (close_to(theme, vac, vav)) {
                        // still the theme colour: keep following
                    } else if (!std::strncmp(e->name->s_name, "dova_", 5) &&
                               (legacy = param_global_get_legacy_rgba(param_global_getinstance(), e->name->s_name + 5)) &&
                               close_to(*legacy, vac, vav)) {
                        // the host's older colour: keep following
                    } else {
                        e->on = 0;
                    }
                }
            }
            if (e->on)
                jcolor_linkcolor_fromdynamic(x, e->name, a);
        }
        dc_entry *e = real_entry(table, a);
        // A name other than the default is applied in full, which stores it as the choice; for the
        // default the link above is enough.
        if (e && e->on && default_of(x, a) != e->name)
            object_attr_dynamiccolor_apply(x, a);
    }
    if (keys)
        sysmem_freeptr(keys);
}

}
