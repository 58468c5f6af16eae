// Style records, the global style and the style tables.
#include "patcher/styles/style.h"

#include "core/object/interfaces/preferences_interface.h"
#include "core/object/messages/dispatch.h"
#include "patcher/documents/dictionary_keys.h"
#include "patcher/styles/fill.h"
#include "patcher/styles/style_colours.h"
#include "patcher/styles/style_define.h"
#include "patcher/styles/style_inheritab.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/hashtab.h"
#include "zov/jbox.h"
#include "zov/jcolor.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Keeps style records and the tables that turn names into them. A record maps attribute to class
// key to atoms, and style_getvalueof reads a value only if the attribute's local flag is set as
// well, so storing and marking go together. Names are looked up in the patcher's own table, or the
// global one where it has none, then in the factory table and last in the greenroom table.
// style_initclass builds the class, the shared tables and the global style once, and the functions
// that use the tables call it first. Functions handed a style check its class through as_style
// before touching the record.
struct t_style {
    t_object ob;
    void *obex;
    // Nonzero keeps a separate value per class name; zero keeps one value per attribute, under
    // "default".
    long multi;
    t_symbol *name;
    // A name, not a pointer: it is resolved at each use, so the parent may be replaced or missing.
    // The empty symbol means no parent, and "global" means the global style.
    t_symbol *parent;
    t_symbol *classname;
    // Borrowed: style_free releases only the values.
    t_object *context;
    t_dictionary *values; // attribute -> { class name or "default" -> atoms }
    char dirty;
    char mark;
};

t_class *s_class = nullptr;
t_style *s_global = nullptr;
hashtab *s_globaltable = nullptr;
hashtab *s_factory = nullptr;
hashtab *s_greenroom = nullptr;
// Shared by every prefix and never lowered, so numbers may skip within one prefix.
long s_serial = 1;

t_symbol *sym_styletab()
{
    static t_symbol *s = gensym("__styletab__");
    return s;
}

// Gives null for a null object, for an object of another class and for any object before the class
// exists, so callers need only one test.
t_style *as_style(t_object *x)
{
    return x && s_class && object_class(x) == s_class ? reinterpret_cast<t_style *>(x) : nullptr;
}

bool is_patcher(t_object *x)
{
    return x && object_classname(x) == gensym("jpatcher");
}

// The shared tables and the per-patcher ones are all made here, so they carry the same reference
// flag and treat stored styles alike.
hashtab *ref_table()
{
    hashtab *t = hashtab_new(0);
    hashtab_flags(t, CONTAINER_FLAG_REF);
    return t;
}

// A patcher keeps its table in its extension store. Null means it has none yet, which is normal
// until a style is stored or a table is asked for with create.
hashtab *own_table(t_object *patcher)
{
    t_object *t = nullptr;
    return patcher && object_obex_lookup(patcher, sym_styletab(), &t) == 0 ? reinterpret_cast<hashtab *>(t)
                                                                           : nullptr;
}

t_object *box_patcher(t_object *x)
{
    return style_boxpatcher(x);
}

// The result is borrowed from the style's values; null means that the attribute has no entry,
// whatever its local flag says.
t_dictionary *inner_of(t_style *s, t_symbol *attrname)
{
    t_object *inner = nullptr;
    if (!s->values || dictionary_getdictionary(s->values, attrname, &inner) != 0)
        return nullptr;
    return reinterpret_cast<t_dictionary *>(inner);
}

bool defines(t_style *s, t_symbol *attrname)
{
    return inheritab_getflags(&s->ob, attrname) & k_inheritab_local;
}

void mark_defined(t_style *s, t_symbol *attrname)
{
    inheritab_setflag(&s->ob, attrname, k_inheritab_local, 1, 0);
}

void style_free(t_style *x)
{
    if (x->values)
        object_free(x->values);
}

// Atoms are four per colour, red first. "color" repeats the second colour, as the plain colour of
// the fill. The caller frees the dictionary.
t_dictionary *colour_fill(const t_atom *c1, const t_atom *c2, double angle, double proportion)
{
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("type"), gensym("gradient"));
    dictionary_appendatoms(d, gensym("color1"), 4, const_cast<t_atom *>(c1));
    dictionary_appendatoms(d, gensym("color2"), 4, const_cast<t_atom *>(c2));
    dictionary_appendatoms(d, gensym("color"), 4, const_cast<t_atom *>(c2));
    dictionary_appendfloat(d, gensym("angle"), angle);
    dictionary_appendfloat(d, gensym("proportion"), proportion);
    return d;
}

void store_default(t_symbol *attrname, long ac, t_atom *av)
{
    // Both steps are needed: without the mark, style_getvalueof would answer -1 for the value just
    // stored.
    style_setvalueof(&s_global->ob, attrname, gensym("default"), ac, av);
    mark_defined(s_global, attrname);
}

// Tells whose key this is. A bare name belongs to the global table; a patcher's key is its
// address, "|||" and the name, as style_hash builds it, so both must print the address alike. The
// length test keeps one address from matching the start of a longer one: prefix "0x12" does not
// match "0x123|||a", which has five characters before the separator.
bool in_patcher_table(t_symbol *key, t_object *patcher)
{
    const char *sep = std::strstr(key->s_name, "|||");
    if (!patcher)
        return sep == nullptr;
    char prefix[64];
    std::snprintf(prefix, sizeof prefix, "%p", static_cast<void *>(patcher));
    return sep && static_cast<size_t>(sep - key->s_name) == std::strlen(prefix) &&
           !std::strncmp(key->s_name, prefix, std::strlen(prefix));
}

// Sorting by spelling makes the order independent of insertion, which style_equal relies on when
// it compares two key lists.
std::vector<t_symbol *> sorted_keys(t_dictionary *d)
{
    std::vector<t_symbol *> out = dictionary_key_list(d);
    std::sort(out.begin(), out.end(), [](t_symbol *a, t_symbol *b) { return std::strcmp(a->s_name, b->s_name) < 0; });
    return out;
}

long round_255(const t_atom *a)
{
    return std::lround(atom_getfloat(a) * 255); // halves away from zero
}

t_object *parent_of(t_object *context, t_style *s)
{
    if (!s->parent || s->parent == _sym_nothing)
        return nullptr;
    // The global style is kept in s_global and not stored in the tables here, so it is answered
    // before any lookup.
    if (s->parent == gensym("global"))
        return &s_global->ob;
    return style_lookup(context, s->parent);
}

// Returns 0 as soon as a parent is named, even if the lookup finds no such style, so a caller must
// also test the object it gets back.
long style_getparent_method(t_style *x, t_object *asked, t_object **out)
{
    if (!out)
        return -1;
    *out = nullptr;
    if (!x->parent || x->parent == _sym_nothing)
        return -1;
    *out = x->parent == gensym("global") ? &s_global->ob : style_lookup(asked, x->parent);
    return 0;
}

// Answers with the style itself when it defines the attribute; null tells the asker to look
// further.
t_object *style_attrlookup_method(t_style *x, t_symbol *attrname)
{
    return defines(x, attrname) ? &x->ob : nullptr;
}

long style_notify(t_style *)
{
    return 0;
}

}

extern "C" {

void style_initclass(void)
{
    // style_new calls back into this function while the global style is being made. The class
    // pointer is already set by then, so that inner call returns here instead of recursing.
    if (s_class)
        return;
    s_class = class_new("style", nullptr, fn_cast<method>(style_free), sizeof(t_style), nullptr, 0, 0);
    class_obexoffset_set(s_class, offsetof(t_style, obex));
    // A style's "style" is its parent style's name.
    class_addattr(s_class, attr_offset_new("style", _sym_symbol, 0, nullptr, nullptr, offsetof(t_style, parent)));
    // Both attributes share one field: "parentstyle" is a second view of "style" that users cannot
    // set.
    class_addattr(s_class, attr_offset_new("parentstyle", _sym_symbol, ATTR_FLAG_NO_USER_SET,
                                           nullptr, nullptr, offsetof(t_style, parent)));
    class_addmethod(s_class, fn_cast<method>(style_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(s_class, fn_cast<method>(style_attrlookup_method), "style_attrlookup", ATOM_PRIVATE, 0);
    class_addmethod(s_class, fn_cast<method>(style_getparent_method), "style_getparent", ATOM_PRIVATE, 0);
    class_addmethod(s_class, fn_cast<method>(style_setvalueof), "style_setvalueof", ATOM_PRIVATE, 0);
    class_addmethod(s_class, fn_cast<method>(style_appendtodictionary), "appendtodictionary", ATOM_PRIVATE, 0);
    style_class_addattributes(s_class);
    class_register(_sym_nobox, s_class);
    s_globaltable = ref_table();
    s_factory = ref_table();
    s_greenroom = ref_table();
    // The global style must exist before the defaults are reset, because store_default writes
    // straight into it.
    s_global = reinterpret_cast<t_style *>(style_new(gensym("global")));
    style_resetdefault();
}

// A new style has no parent, an empty value dictionary and the class name "default"; it is in no
// table until style_store puts it there. Returns null when allocation fails.
t_object *style_new(t_symbol *name)
{
    style_initclass();
    auto *x = static_cast<t_style *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->name = name ? name : _sym_nothing;
    x->parent = _sym_nothing;
    x->classname = gensym("default");
    x->values = dictionary_new();
    object_obex_enforce(x);
    object_style_init(&x->ob);
    return &x->ob;
}

t_object *style_getglobal(void)
{
    style_initclass();
    return &s_global->ob;
}

hashtab *style_factorytable(void)
{
    style_initclass();
    return s_factory;
}

hashtab *style_greenroomtable(void)
{
    style_initclass();
    return s_greenroom;
}

// Overwrites the attributes listed here and leaves other values of the global style as they are.
void style_resetdefault(void)
{
    style_initclass();
    t_atom a;
    atom_setsym(&a, interface_preferences_getdefaultfontname());
    store_default(gensym("fontname"), 1, &a);
    atom_setfloat(&a, interface_preferences_getdefaultfontsize());
    store_default(gensym("fontsize"), 1, &a);
    atom_setlong(&a, 0);
    store_default(gensym("fontface"), 1, &a);
    store_default(gensym("textjustification"), 1, &a);
    atom_setlong(&a, 1);
    store_default(gensym("centerjust"), 1, &a);
    for (const style_default_colour &c : k_style_default_colours) {
        t_atom av[4];
        jrgba_to_atoms(&c.rgba, av);
        store_default(gensym(c.name), 4, av);
    }
    t_dictionary *fill = fill_default_dictionary();
    atom_setobj(&a, fill);
    store_default(gensym("bgfillcolor"), 1, &a); // stores a clone
    object_free(fill);
}

void style_setdefaultvalue(t_symbol *attrname, long ac, t_atom *av)
{
    style_initclass();
    if (!attrname || ac <= 0 || !av)
        return;
    t_dictionary *fill = nullptr;
    t_atom one;
    // A gradient's theme colour takes the fill's plain colour ("color").
    t_atom *colour = av;
    long colourcount = ac;
    // The flat gradient form is the symbol, four atoms for each of two colours, then an optional
    // angle and proportion. Nine atoms give angle 270 and proportion 0.39; ten give their own
    // angle and still 0.39; eleven give both.
    if (ac > 8 && atom_gettype(av) == ATOM_SYMBOL && atom_getsym(av) == gensym("gradient")) {
        fill = colour_fill(av + 1, av + 5, ac >= 10 ? atom_getfloat(av + 9) : 270,
                           ac >= 11 ? atom_getfloat(av + 10) : 0.39);
        atom_setobj(&one, fill);
        style_setvalueof(&s_global->ob, attrname, gensym("default"), 1, &one);
        colour = av + 5;
        colourcount = 4;
    } else {
        style_setvalueof(&s_global->ob, attrname, gensym("default"), ac, av);
    }
    t_jrgba c{};
    // The theme colour follows only if the atoms convert to a colour: "bgcolor" sets
    // "theme_bgcolor", while a value that does not convert sets no theme colour.
    if (atoms_to_jrgba(colourcount, colour, &c) == 0) {
        std::string theme = std::string("theme_") + attrname->s_name;
        jcolor_setcolor(gensym(theme.c_str()), &c, nullptr);
    }
    // The style holds its own clone, and the colour pointer refers to the caller's atoms, so the
    // fill can go now.
    if (fill)
        object_free(fill);
}

// Stores a value without setting the local flag. A caller that wants the value read back from a
// style that did not define the attribute must also call style_markdefined.
void style_setvalueof(t_object *style, t_symbol *attrname, t_symbol *classname, long ac, t_atom *av)
{
    t_style *s = as_style(style);
    if (!s || !attrname)
        return;
    t_dictionary *inner = inner_of(s, attrname);
    if (!inner) {
        inner = dictionary_new();
        dictionary_appenddictionary(s->values, attrname, &inner->d_obj);
    }
    // With class "toggle", a multi style writes under "toggle"; another style writes under
    // "default" and remembers "toggle" as its class name below.
    t_symbol *key = s->multi ? (classname ? classname : gensym("default")) : gensym("default");
    if (ac == 1 && atom_gettype(av) == ATOM_OBJECT && object_classname(atom_getobj(av)) == _sym_dictionary) {
        // The clone belongs to the style, so the caller still owns, and must free, the dictionary
        // it passed.
        t_dictionary *clone = dictionary_clone(static_cast<t_dictionary *>(atom_getobj(av)));
        dictionary_appenddictionary(inner, key, &clone->d_obj);
    } else {
        dictionary_appendatoms(inner, key, ac, av);
    }
    if (!s->multi && classname)
        s->classname = classname;
}

// Returns 0 with the value, or -1. On entry *ac is the room in *av; a caller passing 0 and null
// gets an allocated array to free, as style_mergevalue does, while style_equal passes its own four
// atoms.
long style_getvalueof(t_object *style, t_symbol *attrname, t_symbol *asked, t_symbol *classname, long *ac,
                      t_atom **av, t_object *x)
{
    t_style *s = as_style(style);
    t_dictionary *inner = s && defines(s, attrname) ? inner_of(s, attrname) : nullptr;
    if (!inner || !ac || !av)
        return -1;
    long vac = 0;
    t_atom *vav = nullptr;
    // The class key is tried first. A style that is not multi then takes its first entry whatever
    // its key, so any class gets the one value; a multi style without an entry for the class fails
    // instead.
    if ((!classname || dictionary_getatoms(inner, classname, &vac, &vav) != 0 || vac == 0) && !s->multi) {
        long n = 0;
        t_symbol **keys = nullptr;
        dictionary_getkeys_ordered(inner, &n, &keys);
        if (n > 0)
            dictionary_getatoms(inner, keys[0], &vac, &vav);
        dictionary_freekeys(inner, n, keys);
    }
    if (vac <= 0 || !vav)
        return -1;
    t_atom colour[4];
    if (vac == 1 && atom_gettype(vav) == ATOM_OBJECT) {
        auto *fill = static_cast<t_dictionary *>(atom_getobj(vav));
        // A fill is handed out as an object only when the caller did not ask for exactly four
        // atoms and the attribute, on x, is marked "fill"; with no x it goes out whole. Otherwise
        // its plain colour stands in, so a reader that knows only colours gets four floats and not
        // an object.
        bool whole = *ac != 4 && (!x || object_attr_attr_getlong(x, attrname, gensym("fill")) ||
                                  (asked && object_attr_attr_getlong(x, asked, gensym("fill"))));
        if (!whole) {
            t_fillspec spec{};
            fillspec_fromdictionary(fill, &spec);
            jrgba_to_atoms(&spec.color, colour);
            vac = 4;
            vav = colour;
        }
    }
    char alloc = 0;
    if (atom_alloc_array(vac, ac, av, &alloc) != 0)
        return -1;
    // A caller's smaller buffer gets a shortened value, and *ac is then set to the count copied.
    long n = std::min(*ac, vac);
    atom_copy(n, vav, *av);
    *ac = n;
    return 0;
}

// Decides whether a search up the chain may stop at this node. An object that is not a style holds
// the value when it does not inherit it; the global style ends every search; a multi style counts
// only with an entry for x's class.
long style_object_attr_containsvalue(t_object *node, t_object *x, t_symbol *attrname)
{
    t_style *s = as_style(node);
    if (!s)
        return !object_attr_getinherited(node, attrname);
    if (s == s_global)
        return 1;
    t_dictionary *inner = defines(s, attrname) ? inner_of(s, attrname) : nullptr;
    return inner && (!s->multi || (x && dictionary_hasentry(inner, object_classname(x))));
}

// Returns 0 when a value was carried over and 1 when the source has none, in which case the target
// is unchanged.
long style_mergevalue(t_object *from, t_object *to, t_symbol *attrname, t_symbol *classname)
{
    long ac = 0;
    t_atom *av = nullptr;
    if (style_getvalueof(from, attrname, attrname, classname, &ac, &av, nullptr) != 0) {
        if (av)
            sysmem_freeptr(av);
        return 1;
    }
    style_setvalueof(to, attrname, classname, ac, av);
    mark_defined(as_style(to), attrname);
    sysmem_freeptr(av);
    return 0;
}

void style_copy(t_object *context, t_object *from, t_object *to)
{
    style_copy_internal(context, from, to, 1);
}

// Copies the source's values and then, given a context to resolve names in, those of its
// ancestors. With replace 1, a source with "bgcolor" and a parent with "bgcolor" and "textcolor"
// leave the target with the source's "bgcolor" and the parent's "textcolor".
void style_copy_internal(t_object *context, t_object *from, t_object *to, long replace)
{
    t_style *f = as_style(from);
    t_style *t = as_style(to);
    // Each style is visited once, so a parent chain that loops ends.
    std::vector<t_style *> seen;
    while (f && t && std::find(seen.begin(), seen.end(), f) == seen.end()) {
        seen.push_back(f);
        for (t_symbol *attr : sorted_keys(f->values)) {
            // Keeps what the target already has, whether its own or copied from a nearer style.
            if (!replace && inner_of(t, attr))
                continue;
            // Each attribute is cloned with all its class entries, so later changes to either
            // style do not reach the other.
            t_dictionary *clone = dictionary_clone(inner_of(f, attr));
            dictionary_appenddictionary(t->values, attr, &clone->d_obj);
        }
        // Marks everything the target holds, including entries that were there before the copy, so
        // that all of it can be read.
        for (t_symbol *attr : sorted_keys(t->values))
            mark_defined(t, attr);
        if (!context)
            break;
        f = as_style(parent_of(context, f));
        // From the first ancestor on, values only fill gaps; leaving replace set would let distant
        // ancestors override nearer styles.
        replace = 0;
    }
}

// Finds the patcher whose table applies: a patcher is its own context, a style has the one it was
// given, and other objects use the patcher they sit in. Null leads to the global table.
t_object *style_context(t_object *x)
{
    if (!x)
        return nullptr;
    if (is_patcher(x))
        return x;
    if (t_style *s = as_style(x))
        return s->context;
    return box_patcher(x);
}

// Builds the table key. Without a patcher it is the bare name; with one at, say, 0x7f10 the name
// "warm" becomes "0x7f10|||warm", so a key found in one patcher's table cannot be taken for
// another's.
t_symbol *style_hash(t_object *x, t_symbol *name)
{
    t_object *patcher = style_context(x);
    if (!patcher || !name)
        return name;
    char address[64];
    std::snprintf(address, sizeof address, "%p", static_cast<void *>(patcher));
    return gensym((std::string(address) + "|||" + name->s_name).c_str());
}

t_object *style_lookup(t_object *x, t_symbol *name)
{
    style_initclass();
    if (!name)
        return nullptr;
    hashtab *table = own_table(style_context(x));
    if (!table)
        table = s_globaltable;
    void *v = nullptr;
    if (hashtab_lookup(table, style_hash(x, name), &v) == 0 && v)
        return static_cast<t_object *>(v);
    // Factory and greenroom keys are bare names, so the lookup uses the name and not the hashed
    // key. A patcher's own style is found first and hides a factory style of the same name.
    if (hashtab_lookup(s_factory, name, &v) == 0 && v)
        return static_cast<t_object *>(v);
    if (hashtab_lookup(s_greenroom, name, &v) == 0 && v)
        return static_cast<t_object *>(v);
    return nullptr;
}

// Without a patcher the style goes into the global table under its bare name; otherwise the
// patcher's table is made on first use.
void style_store(t_object *patcher, t_symbol *name, t_object *style)
{
    style_initclass();
    if (!name || !style)
        return;
    if (!patcher) {
        hashtab_store(s_globaltable, name, style);
        return;
    }
    hashtab *table = own_table(patcher);
    if (!table) {
        table = ref_table();
        object_obex_store(patcher, sym_styletab(), &table->h_ob);
    }
    hashtab_store(table, style_hash(patcher, name), style);
}

void style_remove(t_object *x, t_symbol *name, long deletefile)
{
    style_initclass();
    if (!name)
        return;
    hashtab *table = x ? own_table(style_context(x)) : nullptr;
    // The table entry goes before the file is considered, so a refused file name or a failed
    // deletion still leaves the style unlisted.
    hashtab_chuckkey(table ? table : s_globaltable, x ? style_hash(x, name) : name);
    // Only a global style has a library file, so removing one through an object never touches the
    // disk.
    if (x || !deletefile)
        return;
    short folder = style_getlibrarypath();
    if (!folder)
        return;
    if (!style_isfilename(name)) {
        error("error deleting style %s: not a style file name", name->s_name);
        return;
    }
    std::string file = std::string(name->s_name) + ".zovstyle";
    if (short err = path_deletefile(file.c_str(), folder))
        error("error %d deleting style %s", err, name->s_name);
}

// A style name is only a file name inside the library folder: one that
// would reach another folder names no library file.
long style_isfilename(t_symbol *name)
{
    // A null name is treated as empty. "warm.blue" gives 1; "", "a/b" and ".." give 0.
    const std::string_view n = name && name->s_name ? name->s_name : "";
    return !(n.empty() || n.find('/') != n.npos || n == "." || n == "..");
}

hashtab *style_gethashtab(t_object *x, long create)
{
    style_initclass();
    t_object *owner = style_context(x);
    if (!owner)
        return s_globaltable;
    if (hashtab *t = own_table(owner))
        return t;
    if (!create)
        return s_globaltable;
    hashtab *t = ref_table();
    object_obex_store(owner, sym_styletab(), &t->h_ob);
    return t;
}

// Returns a sorted array that the caller frees with sysmem_freeptr, or a count of 0 and null when
// there is nothing to list.
void style_getnames(t_object *x, long *count, t_symbol ***names)
{
    style_initclass();
    if (!count || !names)
        return;
    t_object *patcher = style_context(x);
    hashtab *table = patcher ? own_table(patcher) : s_globaltable;
    if (!table)
        table = s_globaltable;
    long n = 0;
    t_symbol **keys = nullptr;
    hashtab_getkeys(table, &n, &keys);
    std::vector<t_symbol *> found;
    for (long i = 0; i < n; ++i) {
        void *v = nullptr;
        // Names come from the records, not the keys, so they carry no address prefix. The prefix
        // test drops entries of another owner when the global table stands in for a missing one.
        if (in_patcher_table(keys[i], patcher) && hashtab_lookup(table, keys[i], &v) == 0 && as_style(static_cast<t_object *>(v)))
            found.push_back(as_style(static_cast<t_object *>(v))->name);
    }
    if (keys)
        sysmem_freeptr(keys);
    *count = static_cast<long>(found.size());
    *names = nullptr;
    if (found.empty())
        return;
    *names = static_cast<t_symbol **>(sysmem_newptr(static_cast<t_ptr_size>(found.size() * sizeof(t_symbol *))));
    std::copy(found.begin(), found.end(), *names);
    symbolarray_sort(*count, *names);
}

// The keys here are the plain names, so they are handed out directly. Both pointers must be valid,
// as they are used unchecked.
void style_getfactorynames(long *count, t_symbol ***names)
{
    style_initclass();
    hashtab_getkeys(s_factory, count, names);
    if (*count > 0)
        symbolarray_sort(*count, *names);
}

// For an object of class "button" and serial 1 this tries "button001", then "button002", and after
// 999 simply grows to "button1000". The name is not reserved: a second call before the style is
// stored can return the same one.
t_symbol *style_makeuniquename(t_object *x, long multi)
{
    style_initclass();
    std::string prefix = multi ? "multi" : (x ? object_classname(x)->s_name : "style");
    long n = 0;
    t_symbol **names = nullptr;
    style_getnames(x, &n, &names);
    long fn = 0;
    t_symbol **factory = nullptr;
    style_getfactorynames(&fn, &factory);
    // Reads the serial at each call, so advancing it in the loops below changes the next
    // candidate.
    auto candidate = [&] {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.3ld", s_serial);
        return prefix + buf;
    };
    auto taken = [](const std::string &c, long count, t_symbol **list) {
        for (long i = 0; i < count; ++i)
            if (c == list[i]->s_name)
                return true;
        return false;
    };
    while (taken(candidate(), n, names))
        ++s_serial;
    while (taken(candidate(), fn, factory))
        ++s_serial;
    t_symbol *result = gensym(candidate().c_str());
    if (names)
        sysmem_freeptr(names);
    if (factory)
        sysmem_freeptr(factory);
    return result;
}

// Colours are compared in 8-bit steps, so tiny float differences do not count: 0.5 and 0.501 both
// round to 128, while 0.498 gives 127 and differs.
long style_color_equal(const t_atom *a, const t_atom *b)
{
    for (int i = 0; i < 4; ++i)
        if (round_255(a + i) != round_255(b + i))
            return 0;
    return 1;
}

// Compares the multi setting and the values; name, parent and context play no part. Two objects
// that are not both styles are unequal.
long style_equal(t_object *a, t_object *b)
{
    t_style *x = as_style(a);
    t_style *y = as_style(b);
    if (!x || !y || x->multi != y->multi)
        return 0;
    // Symbols are unique per spelling, so equal sorted lists mean the same attributes are present
    // in both.
    std::vector<t_symbol *> attrs = sorted_keys(x->values);
    if (attrs != sorted_keys(y->values))
        return 0;
    for (t_symbol *attr : attrs) {
        t_dictionary *ix = inner_of(x, attr);
        t_dictionary *iy = inner_of(y, attr);
        std::vector<t_symbol *> kx = sorted_keys(ix);
        std::vector<t_symbol *> ky = sorted_keys(iy);
        if (kx.size() != ky.size())
            return 0;
        for (size_t i = 0; i < kx.size(); ++i) {
            t_atom bx[4], by[4];
            t_atom *px = bx, *py = by;
            long cx = 4, cy = 4;
            // Read as the lookups do: a fill compares by its colour.
            if (style_getvalueof(a, attr, attr, kx[i], &cx, &px, nullptr) != 0)
                cx = 0;
            if (style_getvalueof(b, attr, attr, ky[i], &cy, &py, nullptr) != 0)
                cy = 0;
            if (cx != cy || (cx == 4 ? !style_color_equal(px, py) : cx > 0 && !atom_equal(px, py)))
                return 0;
        }
    }
    return 1;
}

t_symbol *style_getname(t_object *style)
{
    t_style *s = as_style(style);
    return s ? s->name : nullptr;
}

void style_setname(t_object *style, t_symbol *name)
{
    if (t_style *s = as_style(style))
        s->name = name;
}

long style_getdirty(t_object *style)
{
    t_style *s = as_style(style);
    return s ? s->dirty : 0;
}

void style_setdirty(t_object *style, long dirty)
{
    if (t_style *s = as_style(style))
        s->dirty = dirty ? 1 : 0;
}

t_symbol *style_getparentname(t_object *style)
{
    t_style *s = as_style(style);
    return s ? s->parent : nullptr;
}

// Only the name is stored, with no check that such a style exists or that the chain does not loop.
void style_setparentname(t_object *style, t_symbol *parent)
{
    if (t_style *s = as_style(style))
        s->parent = parent ? parent : _sym_nothing;
}

long style_getmulti(t_object *style)
{
    t_style *s = as_style(style);
    return s ? s->multi : 0;
}

// Changes how keys are used from now on but leaves stored entries alone. A value kept under
// "default" is not found for other classes once the style is multi, since the first-entry fallback
// no longer applies.
void style_setmulti(t_object *style, long multi)
{
    if (t_style *s = as_style(style))
        s->multi = multi;
}

void style_setcontext(t_object *style, t_object *context)
{
    if (t_style *s = as_style(style))
        s->context = context;
}

long style_isstyle(t_object *x)
{
    return as_style(x) != nullptr;
}

t_dictionary *style_getvalues(t_object *style)
{
    t_style *s = as_style(style);
    return s ? s->values : nullptr;
}

t_symbol *style_getclassname(t_object *style)
{
    t_style *s = as_style(style);
    return s ? s->classname : nullptr;
}

// Null becomes "default", the same name a new style starts with.
void style_setclassname(t_object *style, t_symbol *classname)
{
    if (t_style *s = as_style(style))
        s->classname = classname ? classname : gensym("default");
}

long style_getmark(t_object *style)
{
    t_style *s = as_style(style);
    return s ? s->mark : 0;
}

// The field is a char, so the value is reduced to 0 or 1 first; a plain store could turn 256 into
// 0.
void style_setmark(t_object *style, long mark)
{
    if (t_style *s = as_style(style))
        s->mark = mark ? 1 : 0;
}

long style_defines(t_object *style, t_symbol *attrname)
{
    t_style *s = as_style(style);
    return s && defines(s, attrname);
}

// Completes a style_setvalueof; marking alone adds no value, and reading the attribute then still
// gives -1.
void style_markdefined(t_object *style, t_symbol *attrname)
{
    if (t_style *s = as_style(style))
        mark_defined(s, attrname);
}

t_object *style_boxpatcher(t_object *x)
{
    t_object *p = nullptr;
    if (!x)
        return nullptr;
    // The stored patcher is tried first because it also serves objects that are not boxes. The UI
    // test must come before jbox_get_patcher, which expects a box; other objects give null.
    if (object_obex_lookup(x, gensym("#P"), &p) == 0 && p)
        return p;
    return class_is_ui(object_class(x)) ? jbox_get_patcher(x) : nullptr;
}

}
