// Style attributes and their lookup chain.
#include "patcher/styles/style_attr.h"

#include "core/object/messages/dispatch.h"
#include "patcher/boxes/attr_values.h"
#include "core/object/classes/object_attr.h"
#include "patcher/styles/dynamiccolor.h"
#include "patcher/styles/fill.h"
#include "patcher/styles/style.h"
#include "patcher/styles/style_define.h"
#include "patcher/styles/style_redraw.h"
#include "patcher/boxes/jbox_internal.h"
#include "patcher/record/jpatcher.h"
#include "patcher/styles/style_inheritab.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dataobj.h"
#include "zov/dispatch.h"
#include "zov/dictionary.h"
#include "zov/hashtab.h"
#include "zov/jcolor.h"
#include "zov/obex.h"
#include "zov/post.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// The class's own accessors of its style attributes, kept when the style
// accessors replace them.
struct own_accessors {
    // Each member may be null for an attribute without that accessor, so callers test it before
    // the call.
    method get;
    method set;
};
// Keyed by the class attribute object. class_attr_setstyle fills it and own_of reads it, so own
// values can still be reached once the attribute's accessors are the style ones.
std::map<t_object *, own_accessors> s_own;

// A chain longer than this is a loop of parent names.
constexpr int k_max_chain = 64;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

t_attr *as_attr(t_object *a)
{
    return reinterpret_cast<t_attr *>(a);
}

// The class attribute behind an object's attribute (instance copies share
// the class's accessors).
own_accessors own_of(t_object *x, t_symbol *name)
{
    // The key is the class attribute and not the one found on the object, so an instance copy of
    // the attribute finds the same pair.
    auto it = s_own.find(class_attr_get(object_class(x), name));
    if (it != s_own.end())
        return it->second;
    // An attribute without an entry answers with its present accessors. An unknown name gives two
    // nulls, which own_value turns into -1 and invoke_own_setter into no call.
    t_object *a = object_attr_get(x, name);
    return a ? own_accessors{as_attr(a)->get, as_attr(a)->set} : own_accessors{nullptr, nullptr};
}

// Gives the attribute's "style" kind, such as "rgba", or null when it declares none.
t_symbol *class_style_kind(t_class *c, t_symbol *name)
{
    // The zero count and null pointer ask the call to allocate the atoms, which is why they are
    // freed here on either outcome.
    long ac = 0;
    t_atom *av = nullptr;
    t_symbol *kind = nullptr;
    if (class_attr_attr_getvalueof(c, name, _sym_style, &ac, &av) == 0 && ac > 0)
        kind = atom_getsym(av);
    if (av)
        sysmem_freeptr(av);
    return kind;
}

bool is_fill(t_object *x, t_symbol *name)
{
    return object_attr_attr_getlong(x, name, sym("fill")) != 0;
}

// Common ending of the getters: copies n atoms into the caller's array or a newly allocated one.
// The count is trimmed to n, so a caller with room for 6 atoms gets *ac = 4 for a four-part
// colour.
t_zov_err answer(long *ac, t_atom **av, long n, const t_atom *from)
{
    char alloc = 0;
    if (atom_alloc_array(n, ac, av, &alloc) != 0)
        return -1;
    *ac = std::min(*ac, n);
    atom_copy(*ac, from, *av);
    return 0;
}

// A fill has two readings, picked by what the caller passes in. An array of exactly four atoms
// gets the fill's colour as four components, and any other request gets one atom with the
// dictionary.
t_zov_err own_fill(t_object *node, t_symbol *name, long *ac, t_atom **av)
{
    t_dictionary *fill = inheritab_getfill(node, name);
    if (!fill) {
        object_bug(node, "no fill dictionary\n");
        return -1;
    }
    t_atom a[4];
    if (*ac == 4 && *av) {
        t_fillspec spec{};
        fillspec_fromdictionary(fill, &spec);
        jrgba_to_atoms(&spec.color, a);
        return answer(ac, av, 4, a);
    }
    // The dictionary goes out as it is, not as a copy, so changing it changes the node's fill.
    // object_style_setfillattribute clones it first for that reason.
    atom_setobj(a, fill);
    return answer(ac, av, 1, a);
}

// Reads the value the node itself stores. It goes through the kept accessor because the
// attribute's present getter may be object_style_getter, which would start the chain walk again.
t_zov_err own_value(t_object *node, t_symbol *name, long *ac, t_atom **av)
{
    if (is_fill(node, name))
        return own_fill(node, name, ac, av);
    t_object *a = object_attr_get(node, name);
    method get = own_of(node, name).get;
    if (!a || !get)
        return -1;
    return fn_cast<t_zov_err (*)(void *, t_object *, long *, t_atom **)>(get)(node, a, ac, av);
}

// Whether the walk in object_style_getter may stop at this node. A style is asked directly, while
// a box or patcher must first have an attribute of that name.
bool holds(t_object *node, t_object *x, t_symbol *name)
{
    if (style_isstyle(node))
        return style_object_attr_containsvalue(node, x, name);
    return object_attr_get(node, name) && style_object_attr_containsvalue(node, x, name);
}

// The next node of the chain after a box (its patcher), a patcher (its
// style override, else the global style) or a style (its parent), asked
// through the node's "style_getparent".
long chain_parent(t_object *chain, t_object *x, t_object **out)
{
    // Static, so the symbol is looked up once and not on each step of each read.
    static t_symbol *const getparent = gensym("style_getparent");
    *out = nullptr;
    method m = zgetfn(chain, getparent);
    return m ? fn_cast<long (*)(t_object *, t_object *, t_object **)>(m)(chain, x, out) : -1;
}

// A box outside a patcher answers -1, which ends the walk in object_style_getter with that error.
long box_getparent(t_object *box, t_object *, t_object **out)
{
    if (!out)
        return -1;
    *out = style_boxpatcher(box);
    return *out ? 0 : -1;
}

long patcher_getparent(t_object *patcher, t_object *, t_object **out)
{
    if (!out)
        return -1;
    // An override stored on the patcher wins over the global style. The result may still be null
    // with a return of 0, so the caller tests both.
    t_object *found = nullptr;
    *out = object_obex_lookup(patcher, sym("styleoverride"), &found) == 0 && found ? found : style_getglobal();
    return 0;
}

// For a style this is its parent's name and for other objects the name stored on them, so one loop
// climbs from box to style to parent. It may be null or the empty symbol, and both mean no style.
t_symbol *named_style(t_object *node)
{
    if (style_isstyle(node))
        return style_getparentname(node);
    t_symbol *s = nullptr;
    return object_obex_lookupsym(node, _sym_style, &s) == 0 ? s : nullptr;
}

// Writes with the kept setter. Going through the attribute's present one would enter
// object_style_setter again and defer without end.
void invoke_own_setter(t_object *x, t_object *attr, long ac, t_atom *av)
{
    if (method set = own_of(x, as_attr(attr)->name).set)
        fn_cast<t_zov_err (*)(void *, t_object *, long, t_atom *)>(set)(x, attr, ac, av);
}

// While a box dictionary is loaded ("#D"), whether it holds the fill's
// dictionary and the patcher being loaded is modern.
bool loading_fill_dictionary(t_symbol *name, bool *modern)
{
    // For "bgfillcolor" the entry looked for is "bgfillcolor_dictionary". The modern flag is
    // written only when the result is true, so callers start it at false.
    auto *d = static_cast<t_dictionary *>(sym("#D")->s_thing);
    if (!d || !dictionary_hasentry(d, gensym((std::string(name->s_name) + "_dictionary").c_str())))
        return false;
    *modern = jpatcher_dictionary_modernui(nullptr) != 0;
    return true;
}

// A fill from a dictionary, a named dictionary or a plain colour: for a
// colour the object's own fill (the default gradient when it has none)
// becomes that colour, clamped to 0..1.
void fill_store(t_object *x, t_symbol *name, long ac, t_atom *av)
{
    if (ac == 1 && atom_gettype(av) == ATOM_OBJECT) {
        // The clone is handed to the object and not freed here; the caller keeps its own
        // dictionary.
        inheritab_setfill(x, name, dictionary_clone(static_cast<t_dictionary *>(atom_getobj(av))));
        return;
    }
    // A named dictionary's fill: a copy, so later changes to it stay there.
    if (ac == 2 && atom_gettype(av + 1) == ATOM_SYMBOL) {
        // The lookup retains the dictionary, so it is released once it has been cloned. An unknown
        // name leaves the stored fill as it was.
        if (t_dictionary *named = dictobj_findregistered_retain(atom_getsym(av + 1))) {
            inheritab_setfill(x, name, dictionary_clone(named));
            dictobj_release(named);
        }
        return;
    }
    // A modern box dictionary's fill comes whole through its dictionary.
    if (bool modern = false; loading_fill_dictionary(name, &modern) && modern)
        return;
    // A new default fill is stored first and edited in place afterwards, just like an existing
    // one.
    t_dictionary *fill = inheritab_getfill(x, name);
    if (!fill) {
        fill = fill_default_dictionary();
        inheritab_setfill(x, name, fill);
    }
    // Components left out keep these values and anything that is not a number counts as 0. The
    // input 1.5 -0.2 0.5 becomes 1 0 0.5 1: two values are clamped and alpha stays at 1.
    double v[4] = {0, 0, 0, 1};
    for (long i = 0; i < 4 && i < ac; ++i) {
        long type = atom_gettype(av + i);
        double d = type == ATOM_LONG || type == ATOM_FLOAT ? atom_getfloat(av + i) : 0;
        v[i] = d <= 0 ? 0 : d >= 1 ? 1 : d;
    }
    t_atom c[4];
    for (int i = 0; i < 4; ++i)
        atom_setfloat(c + i, v[i]);
    // Only these two entries are written, so the other entries of the fill outlast a change of
    // colour.
    dictionary_appendsym(fill, sym("type"), sym("color"));
    dictionary_appendatoms(fill, sym("color"), 4, c);
}

// A painting thread may read the fill meanwhile: the write holds the
// object's attribute lock.
void fill_setvalueof(t_object *x, t_symbol *name, long ac, t_atom *av)
{
    if (ac <= 0)
        return;
    // A fill becomes local without being compared with the inherited one, unlike the plain values
    // in setter_deferred.
    inheritab_setflag(x, name, k_inheritab_local, 1, 0);
    // object_style_setfillattribute calls this with the lock already held, so the lock has to
    // allow nesting on one thread.
    object_attr_lock(x);
    fill_store(x, name, ac, av);
    object_attr_unlock(x);
}

// The second half of object_style_setter. The order of the tests matters: dynamic colours first,
// then fills, then attributes that are already local, and last the inherited ones, which need a
// comparison.
void setter_deferred(t_object *x, t_symbol *name, long ac, t_atom *av)
{
    t_object *attr = object_attr_get(x, name);
    // A non-zero answer means the dynamic colour code took the value, so nothing is stored here.
    if (!attr || object_attr_dynamiccolor_setsym_setup(x, name, ac, av))
        return;
    // Styles are left out because their attributes store into the style's own values through the
    // kept setter.
    if (is_fill(x, name) && !style_isstyle(x)) {
        fill_setvalueof(x, name, ac, av);
        return;
    }
    // The attribute is already local and stays so, even when the new value equals the one the
    // style would give.
    if (!object_attr_getinherited(x, name)) {
        invoke_own_setter(x, attr, ac, av);
        return;
    }
    // This must be read before the setter runs, while the attribute still answers from the chain.
    // With an inherited 0 0 0 1, writing 0 0 0 1 keeps it inherited and writing 0 0 0 0.5 makes it
    // local.
    std::vector<t_atom> inherited = attr_values_of(x, name);
    invoke_own_setter(x, attr, ac, av);
    // Writing the inherited value leaves the attribute inherited.
    if (!attr_values_equal(inherited, ac, av))
        inheritab_setflag(x, name, k_inheritab_local, 1, 0);
}

// Owns the clone made by object_style_setter and frees it after the write. fill_store takes a copy
// of its own, so the stored fill does not depend on this one.
void setter_deferred_clone(t_object *x, t_symbol *name, long ac, t_atom *av)
{
    setter_deferred(x, name, ac, av);
    object_free(atom_getobj(av));
}

t_zov_err get_namedstyle(t_object *x, t_object *, long *ac, t_atom **av)
{
    t_atom a;
    t_symbol *s = named_style(x);
    atom_setsym(&a, s ? s : _sym_nothing);
    return answer(ac, av, 1, &a);
}

// An empty list or an atom that is not a symbol clears the style. Clearing when no style is set
// returns early and spares the size update and redraw.
t_zov_err set_namedstyle(t_object *x, t_object *, long ac, t_atom *av)
{
    t_symbol *name = ac > 0 && atom_gettype(av) == ATOM_SYMBOL ? atom_getsym(av) : _sym_nothing;
    t_symbol *now = named_style(x);
    if (name == _sym_nothing && (!now || now == _sym_nothing))
        return 0;
    bool box = class_is_ui(object_class(x));
    jbox_fontchange_record record{};
    // The style can bring another font, so the box is recorded before the name changes and resized
    // after it. The two calls have to stay on either side of the change.
    if (box)
        jbox_prepareforfontchanges(reinterpret_cast<t_jbox *>(x), &record);
    // The name is stored first because object_updateinherited_forstyle reads it back from the
    // object.
    object_obex_storesym(x, _sym_style, name);
    object_updateinherited_forstyle(x);
    // The style name itself is the object's own setting, so it is marked as not inherited.
    object_attr_setinherited(x, _sym_style, 0, 1);
    if (box)
        jbox_updatesizeafterfontchanges(reinterpret_cast<t_jbox *>(x), &record);
    // Boxes take values through their patcher, so a new style on the patcher can change the look
    // of all of them and of the lines.
    if (object_classname(x) == sym("jpatcher")) {
        jpatcher_redraw_all(x);
        jpatcher_updatelines(x);
    }
    return 0;
}

// Reads the target by name, so a target that is a style attribute still answers along its chain.
// An alias without a target gives -1.
t_zov_err alias_get(t_object *x, t_object *attr, long *ac, t_atom **av)
{
    t_symbol *target = object_attr_attr_getsym(x, as_attr(attr)->name, sym("stylealias"));
    return target ? object_attr_getvalueof(x, target, ac, av) : -1;
}

// A legacy alias marked "setlegacyonly" takes values only while an older
// patcher is loaded.
t_zov_err alias_set(t_object *x, t_object *attr, long ac, t_atom *av)
{
    t_symbol *name = as_attr(attr)->name;
    t_symbol *target = object_attr_attr_getsym(x, name, sym("stylealias"));
    // Writing to an alias without a target is accepted and does nothing, while reading one is an
    // error.
    if (!target)
        return 0;
    // All three tests must hold to refuse the value. class_attr_style_alias does not add
    // "setlegacyonly", so a class that wants this has to add it itself.
    if (object_attr_attr_getlong(x, name, sym("aliaslegacy")) && object_attr_attr_getlong(x, name, sym("setlegacyonly")) &&
        jpatcher_dictionary_modernui(nullptr))
        return 0;
    object_attr_setvalueof(x, target, ac, av);
    return 0;
}

// Gives the object to read the attribute from: the box when the value is local, otherwise its
// named style. Null means neither applies; parents and the patcher are not searched here.
t_object *box_attrlookup(t_object *x, t_symbol *attrname)
{
    if (!object_attr_getinherited(x, attrname) && object_attr_get(x, attrname))
        return x;
    t_symbol *s = named_style(x);
    return s && s != _sym_nothing ? style_lookup(x, s) : nullptr;
}

void dumpstyle_method(t_object *x)
{
    t_symbol *s = named_style(x);
    if (t_object *style = s && s != _sym_nothing ? style_lookup(x, s) : nullptr)
        style_dump(style);
}

void dumpcolors_method(t_object *x, t_symbol *filename)
{
    style_dumpcolors(x, filename);
}

// Gives the parent's name of the named style. When the style can't be found the name itself is
// returned, and without a name the empty symbol.
t_zov_err get_parentstyle(t_object *x, t_object *, long *ac, t_atom **av)
{
    t_atom a;
    t_symbol *name = named_style(x);
    t_object *found = name && name != _sym_nothing ? style_lookup(x, name) : nullptr;
    atom_setsym(&a, found ? style_getparentname(found) : name ? name : _sym_nothing);
    return answer(ac, av, 1, &a);
}

}

extern "C" {

// The getter is the mark of a style attribute, so replacing the getter after class_attr_setstyle
// makes the attribute an ordinary one. Fill dictionary attributes count as well.
long attribute_isstyleattr(t_object *attr)
{
    return attr && (as_attr(attr)->get == fn_cast<method>(object_style_getter) || attribute_isfilldictionary(attr));
}

long object_attr_isstyleattr(t_object *x, t_symbol *attrname)
{
    return attr_isstyleattr_named(attrname, object_attr_get(x, attrname));
}

// Turns an existing attribute into a style attribute by swapping its accessors. Its "style" kind
// has to be declared before this call, because the dynamic colour set-up below depends on it.
long class_attr_setstyle(t_class *c, t_symbol *attrname)
{
    t_object *a = class_attr_get(c, attrname);
    if (!a)
        return -1;
    // A second call must not overwrite the entry: by then the attribute holds the style accessors,
    // and keeping those as its own would make reads and writes call themselves.
    if (!s_own.count(a))
        s_own[a] = {as_attr(a)->get, as_attr(a)->set};
    as_attr(a)->get = fn_cast<method>(object_style_getter);
    as_attr(a)->set = fn_cast<method>(object_style_setter);
    class_attr_addattr_parse(c, attrname, "paint", _sym_long, 0, "1");
    // A class that has already chosen whether the attribute is saved keeps its choice.
    if (!class_attr_attr_get(c, attrname, sym("save")))
        class_attr_addattr_parse(c, attrname, "save", _sym_long, 0, "1");
    // The first style attribute of a class brings "style" and "parentstyle" with it.
    if (!class_attr_get(c, _sym_style))
        class_addstyleattr(c);
    // A colour follows the dynamic colour of its own name unless a default exists. If
    // class_attr_stylemap ran first, the mapped name is already there and is left alone.
    if (class_style_kind(c, attrname) == sym("rgba") &&
        !class_attr_attr_get(c, attrname, sym("dynamiccolor_default"))) {
        t_atom n;
        atom_setsym(&n, attrname);
        class_attr_addattr_atoms(c, attrname, "dynamiccolor_default", _sym_symbol, 0, 1, &n);
        return class_attr_dynamiccolor_init(c, attrname, 0);
    }
    return 0;
}

// Gives a class its "style" and "parentstyle" attributes and the two private methods used by the
// lookup. class_attr_setstyle calls it when "style" is still absent.
void class_addstyleattr(t_class *c)
{
    class_addattr(c, attribute_new("style", _sym_symbol, 0, fn_cast<method>(get_namedstyle),
                                   fn_cast<method>(set_namedstyle)));
    class_attr_addattr_parse(c, _sym_style, "style", _sym_symbol, 0, "style");
    class_attr_addattr_parse(c, _sym_style, "paint", _sym_long, 0, "1");
    class_attr_addattr_parse(c, _sym_style, "label", _sym_symbol, 0, "Style");
    class_attr_addattr_parse(c, _sym_style, "category", _sym_symbol, 0, "Appearance");
    class_attr_addattr_parse(c, _sym_style, "save", _sym_long, 0, "1");
    // No named style is the default, so a box without one saves no "style".
    t_atom none;
    atom_setsym(&none, _sym_nothing);
    class_attr_addattr_atoms(c, _sym_style, "default", _sym_symbol, 0, 1, &none);
    class_addattr(c, attribute_new("parentstyle", _sym_symbol, ATTR_FLAG_NO_SET | ATTR_FLAG_NO_USER_GET,
                                   fn_cast<method>(get_parentstyle), nullptr));
    class_attr_addattr_parse(c, sym("parentstyle"), "category", _sym_symbol, 0, "Appearance");
    class_attr_addattr_parse(c, sym("parentstyle"), "paint", _sym_long, 0, "1");
    class_attr_addattr_parse(c, sym("parentstyle"), "label", _sym_symbol, 0, "\"Parent Style\"");
    // The methods added until the matching clear carry the "undocumented" attribute. The two
    // lookup methods are added after the clear.
    class_sticky(c, _sym_sticky_method, sym("undocumented"), attribute_new_long("undocumented", _sym_long, 0, 1));
    class_addmethod(c, fn_cast<method>(dumpcolors_method), "dumpcolors", ATOM_DEFAULT_SYMBOL, 0);
    class_addmethod(c, fn_cast<method>(dumpstyle_method), "dumpstyle", 0);
    class_sticky_clear(c, _sym_sticky_method, sym("undocumented"));
    // The class name decides how the chain goes on: a patcher continues at its override or the
    // global style, any other class at its patcher.
    bool patcher = c->c_sym == sym("jpatcher");
    class_addmethod(c, fn_cast<method>(box_attrlookup), "style_attrlookup", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(patcher ? patcher_getparent : box_getparent), "style_getparent", ATOM_PRIVATE,
                    0);
}

// Lets an attribute read its inherited value under another name in the style. The attribute must
// exist already, otherwise the result is -1.
long class_attr_stylemap(t_class *c, t_symbol *attrname, t_symbol *stylename)
{
    if (!class_attr_get(c, attrname) || !stylename)
        return -1;
    t_atom s;
    atom_setsym(&s, stylename);
    if (class_attr_attr_get(c, attrname, sym("stylemap")))
        class_attr_attr_setvalueof(c, attrname, sym("stylemap"), 1, &s);
    else
        class_attr_addattr_atoms(c, attrname, "stylemap", _sym_symbol, 0, 1, &s);
    // One table for each class leads from the style's name back to the attribute, for
    // object_attr_attrname_forstylemap. It is created on the first mapping.
    auto *table = static_cast<hashtab *>(class_extra_lookup(c, sym("stylemaptab")));
    if (!table) {
        table = hashtab_new(0);
        // The table only refers to the attributes, which belong to the class.
        hashtab_flags(table, CONTAINER_FLAG_REF);
        class_extra_store(c, sym("stylemaptab"), &table->h_ob);
    }
    hashtab_store(table, stylename, class_attr_get(c, attrname));
    // If class_attr_setstyle ran first, the default is the attribute's own name and is replaced
    // here. Otherwise it is added now, so the two calls may come in either order.
    if (class_style_kind(c, attrname) == sym("rgba")) {
        if (class_attr_attr_get(c, attrname, sym("dynamiccolor_default"))) {
            class_attr_attr_setvalueof(c, attrname, sym("dynamiccolor_default"), 1, &s);
        } else {
            class_attr_addattr_atoms(c, attrname, "dynamiccolor_default", _sym_symbol, 0, 1, &s);
            class_attr_dynamiccolor_init(c, attrname, 0);
        }
    }
    return 0;
}

void class_attr_style_alias(t_class *c, const char *alias, const char *attrname, long legacy)
{
    if (!c || !alias || !attrname)
        return;
    // The alias stores nothing itself: both accessors forward to the attribute named in
    // "stylealias".
    class_addattr(c, attribute_new(alias, _sym_atom, 0, fn_cast<method>(alias_get), fn_cast<method>(alias_set)));
    t_atom a;
    atom_setsym(&a, gensym(attrname));
    class_attr_addattr_atoms(c, gensym(alias), "stylealias", _sym_symbol, 0, 1, &a);
    if (legacy)
        class_attr_addattr_parse(c, gensym(alias), "aliaslegacy", _sym_long, 0, "1");
}

// Null means the attribute is not mapped, and callers go on with its own name.
t_symbol *object_attr_stylemapname(t_object *x, t_symbol *attrname)
{
    t_symbol *s = object_attr_attr_getsym(x, attrname, sym("stylemap"));
    return s && s != _sym_nothing ? s : nullptr;
}

// The reverse of object_attr_stylemapname: from a name in the style to the object's attribute. A
// name that isn't mapped comes back unchanged.
t_symbol *object_attr_attrname_forstylemap(t_object *x, t_symbol *attrname)
{
    auto *table = x ? static_cast<hashtab *>(class_extra_lookup(object_class(x), sym("stylemaptab"))) : nullptr;
    void *attr = nullptr;
    if (table && hashtab_lookup(table, attrname, &attr) == 0 && attr)
        return as_attr(static_cast<t_object *>(attr))->name;
    return attrname;
}

// Walks from the object along the chain to the first node that holds the value. A box with style
// "a", whose parent is "b", is searched as box, a, b, patcher, the patcher's styles, then the
// override or global style.
t_zov_err object_style_getter(t_object *x, t_object *attr, long *ac, t_atom **av)
{
    t_symbol *n = as_attr(attr)->name;
    // n is the attribute's name on the object and l the name searched for. They differ only when
    // the value is inherited and mapped; a local value is found under its own name.
    t_symbol *l = n;
    if (object_attr_getinherited(x, n))
        if (t_symbol *mapped = object_attr_stylemapname(x, n))
            l = mapped;
    t_object *node = x;
    // node is the place being searched, and chain is the last node reached through
    // "style_getparent". When the named styles run out, the walk goes on from chain and not from
    // the last style.
    t_object *chain = x;
    // The limit counts every node visited, so styles naming each other as parents end in -1 and
    // not in an endless loop.
    for (int steps = 0; node && steps < k_max_chain; ++steps) {
        if (holds(node, x, l)) {
            // A style keeps values by class, so it needs the class name of the asking object.
            // Other nodes answer with their own stored value.
            if (style_isstyle(node))
                return static_cast<t_zov_err>(style_getvalueof(node, l, n, object_classname(x), ac, av, x));
            return own_value(node, l, ac, av);
        }
        t_symbol *s = named_style(node);
        // The test against node stops a style that names itself as its parent from being visited
        // again.
        if (t_object *t = s && s != _sym_nothing ? style_lookup(node, s) : nullptr; t && t != node) {
            node = t;
            continue;
        }
        t_object *p = nullptr;
        if (long r = chain_parent(chain, x, &p); r != 0 || !p)
            return r != 0 ? static_cast<t_zov_err>(r) : -1;
        // Both move together, so the named styles of the new node are tried before its own parent.
        node = chain = p;
    }
    return -1;
}

// Hands the write to a deferred call, so a result of 0 means the value was passed on and not that
// it was stored.
t_zov_err object_style_setter(t_object *x, t_object *attr, long ac, t_atom *av)
{
    t_symbol *name = as_attr(attr)->name;
    if (ac == 1 && atom_gettype(av) == ATOM_OBJECT && atom_getobj(av) &&
        object_classname(atom_getobj(av)) == _sym_dictionary) {
        // The deferred call may run after the caller has freed its dictionary, so it gets a clone,
        // which setter_deferred_clone frees.
        t_atom clone;
        atom_setobj(&clone, dictionary_clone(static_cast<t_dictionary *>(atom_getobj(av))));
        defer(x, fn_cast<method>(setter_deferred_clone), name, 1, &clone);
        return 0;
    }
    defer(x, fn_cast<method>(setter_deferred), name, static_cast<short>(ac), av);
    return 0;
}

// Tells whether a local value equals the one the chain would give. An inherited attribute is the
// default by definition.
long object_attr_style_isdefault(t_object *x, t_symbol *attrname)
{
    if (object_attr_getinherited(x, attrname))
        return 1;
    std::vector<t_atom> local = attr_values_of(x, attrname);
    // With the local flag off, the same read answers from the chain. The attribute was local on
    // entry, so the flag is set again before comparing.
    inheritab_setflag(x, attrname, k_inheritab_local, 0, 0);
    std::vector<t_atom> inherited = attr_values_of(x, attrname);
    inheritab_setflag(x, attrname, k_inheritab_local, 1, 0);
    return attr_values_equal(local, static_cast<long>(inherited.size()), inherited.data());
}

// Drops local values in favour of the named style. If the name is empty or can't be found, the
// attributes keep their state.
void object_updateinherited_forstyle(t_object *x)
{
    t_symbol *name = named_style(x);
    if (!name || name == _sym_nothing || !style_lookup(x, name))
        return;
    long n = 0;
    t_symbol **names = nullptr;
    object_attr_getnames(x, &n, &names);
    // The names are collected and sorted before anything is marked, so the attributes change in a
    // fixed order.
    std::vector<t_symbol *> styled;
    for (long i = 0; i < n; ++i)
        if (object_attr_isstyleattr(x, names[i]))
            styled.push_back(names[i]);
    if (names)
        sysmem_freeptr(names);
    symbolarray_sort(static_cast<t_atom_long>(styled.size()), styled.data());
    for (t_symbol *s : styled)
        object_attr_setinherited(x, s, 1, 1);
}

// Changes one entry of a fill and keeps the rest. The lock spans reading, copying and storing, so
// no other write under the same lock comes between them.
void object_style_setfillattribute(t_object *x, t_symbol *attrname, t_symbol *entry, long ac, t_atom *av)
{
    if (!x || !attrname || !entry || ac <= 0 || !av)
        return;
    object_attr_lock(x);
    t_dictionary *fill = object_attr_currentfill(x, attrname);
    // An inherited fill belongs to a style: the box gets its own copy.
    fill = fill ? dictionary_clone(fill) : fill_default_dictionary();
    if (ac == 1)
        dictionary_appendatom(fill, entry, av);
    else
        dictionary_appendatoms(fill, entry, ac, av);
    t_atom one;
    atom_setobj(&one, fill);
    // fill_store clones the dictionary once more, so the copy made here is still ours and is freed
    // below.
    fill_setvalueof(x, attrname, 1, &one);
    object_attr_unlock(x);
    object_free(fill);
}

}

long attr_isstyleattr_named(t_symbol *attrname, t_object *attr)
{
    // Asked for every saved attribute of every box: the name is looked up once.
    static t_symbol *const parentstyle = gensym("parentstyle");
    // These two describe the style itself and never take their value from it, so they are ruled
    // out before the accessors are looked at.
    if (attrname == _sym_style || attrname == parentstyle)
        return 0;
    return attribute_isstyleattr(attr);
}
