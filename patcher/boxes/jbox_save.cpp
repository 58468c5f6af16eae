// What a box writes into its dictionary, and the attribute state read back
// from it beyond the plain attributes: instance attributes, frozen
// attributes, saved attribute attributes and legacy defaults.
#include "patcher/boxes/jbox_save.h"

#include "core/object/classes/attr_declare.h"
#include "core/object/messages/dispatch.h"
#include "core/object/instances/object.h"
#include "core/object/classes/object_attr.h"
#include "core/object/interfaces/jboxview_interface.h"
#include "patcher/boxes/attr_flag_cache.h"
#include "zov/jgraphics_atoms.h"
#include "patcher/boxes/jbox_internal.h"
#include "patcher/styles/dynamiccolor.h"
#include "patcher/styles/style_hooks.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/hashtab.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// The names of a table of attributes, sorted so a save writes them in a
// fixed order.
std::vector<t_symbol *> sorted_names(hashtab *table)
{
    // A null table leaves this empty, so callers may pass the table of a box that has no
    // attributes of its own.
    std::vector<t_symbol *> names;
    long n = 0;
    t_symbol **keys = nullptr;
    if (table && hashtab_getkeys(table, &n, &keys) == ERR_NONE) {
        // The key array is allocated for the caller; the symbols are copied out before it is
        // freed.
        names.assign(keys, keys + n);
        if (keys)
            sysmem_freeptr(keys);
    }
    // Compares the name text, not the symbol pointers, whose order can differ from one run to the
    // next.
    std::sort(names.begin(), names.end(),
              [](t_symbol *a, t_symbol *b) { return std::strcmp(a->s_name, b->s_name) < 0; });
    return names;
}

// The attribute attributes asked of every attribute of every saved box,
// looked up once rather than hashed on each ask.
struct flag_names {
    t_symbol *frozen, *save, *autofrozen, *instanceattr, *bogus;
};

const flag_names &flag()
{
    // A function-local static, so the symbols are made at the first ask and not during static
    // initialisation.
    static const flag_names names{gensym("frozen"), gensym("save"), gensym("autofrozen"), gensym("instanceattr"),
                                  gensym("bogus")};
    return names;
}

t_atom_long attr_flag(t_jbox *b, t_symbol *attr, t_symbol *key)
{
    return object_attr_attr_getlong(b, attr, key);
}

// dictionary_appendattribute of the box's attribute NAME, its value read
// into atoms of our own where the getter allows, not a block made and
// freed for each attribute saved. KNOWN: the attribute when the caller has
// it (a class attribute the box does not override).
void append_attribute(t_dictionary *d, t_symbol *name, t_jbox *b, bool frozen, t_object *known = nullptr)
{
    if (frozen) {
        // The frozen form reads the attribute by itself from a list of one name, so known and the
        // local buffer play no part here.
        dictionary_appendattribute_frozen(d, name, name, 1, &b->b_ob);
        return;
    }
    // Used for values of up to eight atoms. It lives on the stack, which is why the appends below
    // pass the clone flag: the dictionary must not keep a pointer into it.
    t_atom room[8];
    long ac = 0;
    t_atom *av = nullptr;
    t_object *attr = nullptr;
    t_zov_err err = object_attr_getvalueof_room(&b->b_ob, name, &ac, &av, room, 8, known, &attr);
    // A failed read or an empty value leaves no entry in the dictionary.
    if (attr && err == ERR_NONE && ac > 0 && av) {
        // An offset array is written as an array even when it holds one atom; another attribute
        // with a single atom is written as a plain value. Four atoms of a rectangle take the first
        // branch, one number the second.
        if (ac > 1 || object_classname(attr) == _sym_attr_offset_array)
            dictionary_appendatoms_flags(d, name, ac, av, DICTIONARY_FLAG_CLONE);
        else
            dictionary_appendatom_flags(d, name, av, DICTIONARY_FLAG_CLONE);
    }
    // A pointer other than room is a block from the getter that this call has to free; room itself
    // must never reach sysmem_freeptr.
    if (av != room)
        sysmem_freeptr(av);
}

// Writes one attribute when the rules let it through; true when it was
// frozen (and so its name belongs in "frozen_box_attributes").
bool write_attribute(t_jbox *b, t_dictionary *d, t_symbol *name, bool imprint, bool needsave)
{
    // Frozen beats both filters below: a frozen attribute is written without a save flag and even
    // when its value is the default.
    bool frozen = attr_flag(b, name, flag().frozen);
    if (needsave && !attr_flag(b, name, flag().save) && !frozen)
        return false;
    // With imprint on, default values are written too. Otherwise an attribute equal to its
    // default, plain or dynamic colour, is left out.
    if (!frozen && !imprint &&
        (object_isdefaultattribute(&b->b_ob, name) || object_attr_dynamiccolor_equalsdefault(&b->b_ob, name)))
        return false;
    append_attribute(d, name, b, frozen);
    return frozen;
}

// write_attribute for a class attribute the box does not override, with
// the flags read once for its class.
bool write_class_attribute(t_jbox *b, t_dictionary *d, const class_attr_entry &e, bool imprint)
{
    // Only an entry with a dynamic colour default can equal it.
    if (!e.frozen && !imprint &&
        (class_attr_isdefault(&b->b_ob, e) ||
         (e.dynamiccolor && object_attr_dynamiccolor_equalsdefault(&b->b_ob, e.name))))
        return false;
    // Passing e.attr spares a lookup and is right only while the box has no attribute of its own
    // under that name; append_attributes checks this before calling.
    append_attribute(d, e.name, b, e.frozen, e.attr);
    return e.frozen;
}

std::string box_text(t_jbox *b)
{
    // Starts empty; the conversion below sizes it to the text.
    t_handle h = sysmem_newhandle(0);
    long size = 0;
    std::string text;
    if (h) {
        atombuf_totext_flags(b->b_binbuf, h, &size, b->b_newobj ? 3 : 0);
        // Ends the text at the first zero byte or at size, whichever comes first, so a terminator
        // counted in size stays out: "hello" with size 6 gives 5 characters.
        if (*h && size > 0)
            text.assign(*h, strnlen(*h, static_cast<size_t>(size)));
        sysmem_freehandle(h);
    }
    return text;
}

long line_count(t_jbox *b, const t_rect &r)
{
    // Copies, because the layout call takes both by address and the box's rectangle must not
    // change.
    double w = r.width, h = r.height;
    long lines = 0;
    interface_textfield_getlayoutinfo(jbox_field(b), 0, &w, &h, &lines, nullptr, nullptr);
    return lines;
}

// Declared ahead because the exported functions below call it before its definition.
void append_attributes(t_jbox *b, t_dictionary *d, bool realclass);

}

extern "C" {

// Writes identity, text, line counts, rectangles and attributes in turn, and calls jsave last, so
// the saving object receives a dictionary that already holds the box's own entries.
void jbox_appendtodictionary(t_jbox *b, t_dictionary *d)
{
    if (!b || !d)
        return;
    // A "realclass" attribute supplies the class name to save in place of the object's own. The
    // flag is also handed to append_attributes, where it lets "bogus" attributes through.
    bool realclass = object_attr_get(b, JBOX_SYM("realclass")) != nullptr;
    t_symbol *cls = realclass ? object_attr_getsym(b, JBOX_SYM("realclass")) : object_classname(b);
    dictionary_appendsym(d, JBOX_SYM("zovclass"), cls);
    if (b->b_hint)
        dictionary_appendsym(d, JBOX_SYM("hint"), sym(b->b_hint));
    if (b->b_annotation)
        dictionary_appendsym(d, JBOX_SYM("annotation"), sym(b->b_annotation));
    // A symbol with empty text counts as no name; the same goes for the prototype name.
    if (b->b_name && b->b_name->s_name[0])
        dictionary_appendsym(d, JBOX_SYM("varname"), b->b_name);
    if (b->b_prototypename && b->b_prototypename->s_name[0])
        dictionary_appendsym(d, JBOX_SYM("prototypename"), b->b_prototypename);
    jbox_append_boxview_attributes(b, d);

    t_object *field = jbox_textfield(b);
    // "dontsave" on the text field suppresses the field's text and both line counts, but not text
    // taken from b_binbuf.
    bool saved_field = field && !object_attr_getchar(field, JBOX_SYM("dontsave"));
    // The box's own atoms win over the text field, which is asked only when there is no b_binbuf.
    if (b->b_binbuf) {
        t_jpatcher *p = jbox_patcher_record(b);
        t_object *frozen = object_attr_get(b, _sym_frozen_text) ? object_attr_getobj(b, _sym_frozen_text) : nullptr;
        // Frozen text replaces the current text only if the patcher record asks for it; otherwise
        // the live text is saved even while a frozen one exists.
        if (frozen && p && p->p_save_frozen_text) {
            dictionary_appendstring(d, _sym_text, string_getptr(reinterpret_cast<t_string *>(frozen)));
        } else {
            std::string text = box_text(b);
            if (!text.empty())
                dictionary_appendstring(d, _sym_text, text.c_str());
        }
    } else if (saved_field) {
        auto *text = static_cast<const char *>(object_method(field, JBOX_SYM("getptr")));
        if (text && text[0])
            dictionary_appendstring(d, _sym_text, text);
    }
    if (saved_field) {
        // A count is stored only from two lines up: a three-line box gets a "linecount" of 3, a
        // one-line box gets no entry.
        long lines = line_count(b, b->b_patching_rect);
        if (lines > 1)
            dictionary_appendlong(d, JBOX_SYM("linecount"), lines);
        const t_rect &pr = b->b_presentation_rect;
        // A presentation rectangle without a positive size gives no width to lay text out in, so
        // no count is taken.
        if (pr.width > 0 && pr.height > 0) {
            long plines = line_count(b, pr);
            if (plines > 1)
                dictionary_appendlong(d, JBOX_SYM("presentation_linecount"), plines);
        }
    }
    dictionary_appendtrect(d, _sym_patching_rect, &b->b_patching_rect);
    if (b->b_presentation)
        dictionary_appendtrect(d, _sym_presentation_rect, &b->b_presentation_rect);
    append_attributes(b, d, realclass);
    t_symbol *painter = object_attr_getsym(b, JBOX_SYM("jspainterfile"));
    if (painter && painter->s_name[0])
        dictionary_appendsym(d, JBOX_SYM("jspainterfile"), painter);
    // A box class that saves for itself (the object box) answers for its
    // hosted object; otherwise the hosted object (or the box) saves.
    t_object *target = zgetfn_remembered(&b->b_ob, JBOX_SYM("jsave")) ? &b->b_ob : jbox_target(b);
    // A target without a jsave method adds nothing.
    if (zgetfn_remembered(target, JBOX_SYM("jsave")))
        object_method(target, JBOX_SYM("jsave"), d);
}

void jbox_append_boxview_attributes(t_jbox *b, t_dictionary *d)
{
    // A box that cannot display a containing view writes nothing here.
    if (b && d && interface_jboxview_can_display_containingview(b))
        interface_jboxview_dictionary_appendattributes(b, d);
}

void jbox_appendattributes(t_jbox *b, t_dictionary *d)
{
    // Works out the realclass flag that jbox_appendtodictionary already has at hand when it calls
    // append_attributes.
    append_attributes(b, d, object_attr_get(b, JBOX_SYM("realclass")) != nullptr);
}

}

namespace {

// jbox_appendattributes, told whether the box has a "realclass" attribute.
void append_attributes(t_jbox *b, t_dictionary *d, bool realclass)
{
    // Read once for the whole pass; when set, the default-value filters are bypassed.
    bool imprint = jpatcher_get_imprint(b->b_patcher);
    t_class *c = object_class_of(b);
    std::vector<t_symbol *> frozen_names;
    auto attrs = class_attr_table(c);
    // Writing reads attributes and adds none: the box's own table stays.
    hashtab *instance = attr_instance_table(b);
    if (attrs && !instance) {
        // Nothing of its own overrides a class attribute.
        for (const class_attr_entry *e : attrs->saved)
            if (write_class_attribute(b, d, *e, imprint) && !e->autofrozen)
                frozen_names.push_back(e->name);
    } else if (attrs) {
        // With a table of its own the box may override some class attributes. Those read their
        // flags from the box through write_attribute; the rest use the flags kept in the class
        // entry.
        for (const class_attr_entry &e : attrs->entries) {
            if (attr_is_local(instance, e.name)) {
                // An autofrozen attribute still has its value written, but its name stays out of
                // the list, so loading does not freeze it again through
                // jbox_apply_frozen_attributes.
                if (write_attribute(b, d, e.name, imprint, true) && !attr_flag(b, e.name, flag().autofrozen))
                    frozen_names.push_back(e.name);
            } else if ((e.save || e.frozen) && write_class_attribute(b, d, e, imprint) && !e.autofrozen) {
                frozen_names.push_back(e.name);
            }
        }
    }

    std::vector<t_symbol *> own = sorted_names(instance);
    // Asked first so that a box without instance attributes gets no empty "instance_attributes"
    // entry.
    bool any_instance = std::any_of(own.begin(), own.end(),
                                    [b](t_symbol *n) { return attr_flag(b, n, flag().instanceattr) != 0; });
    if (any_instance) {
        // Instance attributes need no save flag here (needsave is false), though a default value
        // is still skipped unless it is frozen or imprint is on. jbox_getinstanceattributes reads
        // this dictionary back.
        t_dictionary *inst = dictionary_new();
        for (t_symbol *name : own)
            if (attr_flag(b, name, flag().instanceattr))
                write_attribute(b, inst, name, imprint, false);
        // Comes after the loop, which still has to write into the dictionary.
        dictionary_readonly(inst, 1);
        dictionary_appenddictionary(d, JBOX_SYM("instance_attributes"), reinterpret_cast<t_object *>(inst));
    }
    // Attributes flagged "bogus" go straight into d, not into the instance dictionary, and obey
    // the same default rule.
    if (b->b_bogus || realclass)
        for (t_symbol *name : own)
            if (attr_flag(b, name, flag().bogus) && (imprint || !object_isdefaultattribute(&b->b_ob, name)))
                append_attribute(d, name, b, false);
    // jbox_collect_frozen_attributes reads this list on loading; with nothing frozen the key is
    // absent and that function returns at once.
    if (!frozen_names.empty()) {
        std::vector<t_atom> av(frozen_names.size());
        for (size_t i = 0; i < frozen_names.size(); ++i)
            atom_setsym(&av[i], frozen_names[i]);
        dictionary_appendatoms(d, JBOX_SYM("frozen_box_attributes"), static_cast<long>(av.size()), av.data());
    }
    // Needs the save flag but passes no default test, so a "valueof" equal to its default is
    // written as well.
    if (object_attr_get(b, JBOX_SYM("valueof")) && attr_flag(b, JBOX_SYM("valueof"), flag().save))
        append_attribute(d, JBOX_SYM("valueof"), b, false);
    append_saved_attr_attributes(&b->b_ob, d, attr_names_hooked(&b->b_ob) ? nullptr : attrs);
}

}

extern "C" {

long jbox_isdefaultattribute(t_jbox *b, t_symbol *attrname)
{
    return object_isdefaultattribute(&b->b_ob, attrname);
}

// Recreates each saved instance attribute on the box with its stored atoms and marks it
// "instanceattr", so the next save finds it and puts it in the same dictionary again.
void jbox_getinstanceattributes(t_jbox *b, t_dictionary *d)
{
    t_object *inst = nullptr;
    if (dictionary_getdictionary(d, JBOX_SYM("instance_attributes"), &inst) != ERR_NONE || !inst)
        return;
    auto *table = reinterpret_cast<t_dictionary *>(inst);
    long n = 0;
    t_symbol **keys = nullptr;
    if (dictionary_getkeys(table, &n, &keys) != ERR_NONE)
        return;
    for (long i = 0; i < n; ++i) {
        long ac = 0;
        t_atom *av = nullptr;
        // These atoms stay the dictionary's property and are not freed here, unlike the key array.
        if (dictionary_getatoms(table, keys[i], &ac, &av) != ERR_NONE)
            continue;
        // If the attribute cannot be added, the mark below is skipped too, so it does not land on
        // something else under that name.
        if (object_addattr_atoms(b, keys[i]->s_name, _sym_atom, 0x300, ac, av) != ERR_NONE)
            continue;
        object_attr_addattr_parse(b, keys[i], "instanceattr", _sym_long, 0, "1");
    }
    dictionary_freekeys(table, n, keys);
}

void jbox_cache_saved_attr_attributes(t_jbox *b, t_dictionary *d)
{
    t_object *saved = nullptr;
    if (dictionary_getdictionary(d, JBOX_SYM("saved_attribute_attributes"), &saved) != ERR_NONE || !saved)
        return;
    // Argument replacement below rewrites entries, so it works on a clone and leaves d as it was
    // read.
    t_dictionary *clone = dictionary_clone(reinterpret_cast<t_dictionary *>(saved));
    if (!clone)
        return;
    long pargc = 0;
    t_atom *pargv = nullptr;
    t_object *valueof = nullptr;
    // Replacement needs a patcher with at least one argument and a "valueof" dictionary in the
    // clone. If a condition fails, the clone is stored with its placeholders untouched.
    if (b->b_patcher && object_attr_get(b->b_patcher, JBOX_SYM("arguments")) &&
        object_attr_getvalueof(b->b_patcher, JBOX_SYM("arguments"), &pargc, &pargv) == ERR_NONE && pargc > 0 &&
        dictionary_getdictionary(clone, JBOX_SYM("valueof"), &valueof) == ERR_NONE && valueof) {
        auto *v = reinterpret_cast<t_dictionary *>(valueof);
        long n = 0;
        t_symbol **keys = nullptr;
        dictionary_getkeys(v, &n, &keys);
        for (long i = 0; i < n; ++i) {
            long oldc = 0;
            t_atom *oldv = nullptr;
            // Changes the entry in place: with patcher arguments 10 and 20, "#1" becomes 10 and
            // "#2" becomes 20. The former atoms come back in oldv and are freed here.
            dictionary_replaceargs(v, keys[i], pargc, pargv, '#', 0, &oldc, &oldv);
            if (oldv)
                sysmem_freeptr(oldv);
        }
        dictionary_freekeys(v, n, keys);
    }
    // Outside the block above, because the getter may have allocated the arguments even when a
    // later condition failed.
    if (pargv)
        sysmem_freeptr(pargv);
    // From here the extension store holds the clone, until jbox_process_saved_attr_attributes
    // applies it.
    object_obex_store(b, JBOX_SYM("saved_attribute_attributes"), reinterpret_cast<t_object *>(clone));
}

// Second half of jbox_cache_saved_attr_attributes: call it once the box has the attributes that
// the saved settings refer to.
void jbox_process_saved_attr_attributes(t_jbox *b)
{
    t_object *saved = nullptr;
    object_obex_lookup(b, JBOX_SYM("saved_attribute_attributes"), &saved);
    if (!saved)
        return;
    saved_attr_attributes_apply(&b->b_ob, reinterpret_cast<t_dictionary *>(saved));
    // Clearing the entry makes a second call do nothing. The dictionary must not be used past this
    // line.
    object_obex_store(b, JBOX_SYM("saved_attribute_attributes"), nullptr);
}

}

namespace {

// Whether an attribute of the class has a "legacydefault", read once per
// class table (a new one is made after any class attribute changes): every
// box of an old dictionary asks.
bool has_legacydefaults(t_class *c, const std::shared_ptr<const class_attrs> &attrs)
{
    if (!attrs)
        return false;
    // One remembered table per thread, so no lock is needed. Holding the shared pointer keeps that
    // table alive; otherwise a new table could get the same address and wrongly match the old
    // answer.
    thread_local std::shared_ptr<const class_attrs> last;
    thread_local bool answer = false;
    if (attrs == last)
        return answer;
    static t_symbol *const legacydefault = gensym("legacydefault");
    answer = std::any_of(attrs->entries.begin(), attrs->entries.end(), [c](const class_attr_entry &e) {
        long ac = 0;
        t_atom *av = nullptr;
        // An attribute attribute that exists but has no atoms does not count.
        bool has = class_attr_attr_getvalueof(c, e.name, legacydefault, &ac, &av) == ERR_NONE && ac > 0;
        if (av)
            sysmem_freeptr(av);
        return has;
    });
    // Set after the answer is known, so the remembered table and its answer belong together.
    last = attrs;
    return answer;
}

}

extern "C" {

// If some key already in d names an attribute with a legacy default, or force has its lowest bit
// set, the missing class attributes get their legacy defaults. With legacy defaults on A and B and
// only A in d, B is added and A keeps its value.
void jbox_processlegacydefaults(t_object *x, t_dictionary *d, long force)
{
    if (!x || !d)
        return;
    t_class *c = object_class_of(x);
    std::shared_ptr<const class_attrs> attrs = class_attr_table(c);
    hashtab *own = attr_instance_table(x);
    // Filling in adds only what has a "legacydefault": with none in the class
    // and no attributes of the object's own, nothing a probe finds changes
    // the dictionary.
    if (!own && !has_legacydefaults(c, attrs))
        return;
    if (jpatcher_dictionary_modernui(nullptr))
        return;
    static t_symbol *const legacydefault = gensym("legacydefault"), *const legacyexception = gensym("legacyexception");
    auto has_legacy = [x](t_symbol *name) {
        long ac = 0;
        t_atom *av = nullptr;
        object_attr_attr_getvalueof(x, name, legacydefault, &ac, &av);
        // "legacyexception" cancels the trigger: such an attribute in the dictionary does not by
        // itself cause the filling in.
        bool yes = ac > 0 && !object_attr_attr_getlong(x, name, legacyexception);
        if (av)
            sysmem_freeptr(av);
        return yes;
    };
    // Asked of every box of an old dictionary: a class attribute the object
    // does not override answers from its class's entries.
    struct probe {
        // The dictionary walk passes a single pointer to its callback, so all that the test needs
        // travels in this struct. It refers to locals of this call and must not outlive it.
        t_object *x;
        std::shared_ptr<const class_attrs> attrs;
        hashtab *own;
        decltype(has_legacy) &live;
        bool legacy;
    } pr{x, attrs, own, has_legacy, false};
    dictionary_funall(d, fn_cast<method>(+[](t_dictionary_entry *e, probe *pr) {
                          t_symbol *key = e->de_key;
                          // The walk itself is not stopped, so after the first hit the remaining
                          // entries fall out here cheaply.
                          if (pr->legacy || !key)
                              return;
                          // Null when the object overrides the attribute or the class does not
                          // have it; the live lookup then decides, and a key that is no attribute
                          // at all leaves the flag false.
                          const class_attr_entry *ce =
                              pr->attrs && !attr_is_local(pr->own, key) ? class_attr_find(*pr->attrs, key) : nullptr;
                          if (ce)
                              pr->legacy = ce->legacy;
                          else
                              pr->legacy = object_attr_get(pr->x, key) && pr->live(key);
                      }),
                      &pr);
    bool legacy = pr.legacy;
    // Force skips the need for a triggering key, but not the earlier returns.
    if (!legacy && !(force & 1))
        return;
    // Sorted only when they are filled in: most dictionaries use no legacy default.
    for (t_symbol *name : sorted_names(c ? c->c_attributes : nullptr)) {
        long ac = 0;
        t_atom *av = nullptr;
        // A value already in the dictionary wins over the legacy default.
        if (dictionary_hasentry(d, name))
            continue;
        // The names come from the class, so an attribute found only on the object can trigger the
        // filling but is not filled in. "legacyexception" is not asked here: it affects the
        // trigger alone.
        if (object_attr_attr_getvalueof(x, name, legacydefault, &ac, &av) == ERR_NONE && ac > 0)
            dictionary_appendatoms(d, name, ac, av);
        if (av)
            sysmem_freeptr(av);
    }
}

}

// Only notes the names. Freezing waits for jbox_apply_frozen_attributes, because it records the
// attribute's value at that moment.
void jbox_collect_frozen_attributes(t_jbox *b, t_dictionary *d)
{
    long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(d, JBOX_SYM("frozen_box_attributes"), &ac, &av) != ERR_NONE || ac < 1)
        return;
    std::vector<t_atom> names;
    for (long i = 0; i < ac; ++i) {
        t_atom a;
        // A name may arrive as a symbol or as a string object; both end up as symbol atoms, and
        // other kinds are skipped.
        if (atom_gettype(av + i) == ATOM_SYMBOL) {
            a = av[i];
        } else if (atom_gettype(av + i) == ATOM_OBJECT &&
                   object_classname(atom_getobj(av + i)) == JBOX_SYM("string")) {
            atom_setsym(&a, sym(string_getptr(static_cast<t_string *>(atom_getobj(av + i)))));
        } else {
            continue;
        }
        names.push_back(a);
    }
    // Names left from an earlier call are kept and the new ones appended, so several dictionaries
    // can contribute before the names are applied.
    t_object *pending = nullptr;
    object_obex_lookup(b, JBOX_SYM("frozen_pendingattrs"), &pending);
    if (pending)
        atomarray_appendatoms(reinterpret_cast<t_atomarray *>(pending), static_cast<long>(names.size()),
                              names.data());
    else
        object_obex_store(b, JBOX_SYM("frozen_pendingattrs"),
                          reinterpret_cast<t_object *>(atomarray_new(static_cast<long>(names.size()), names.data())));
}

// Run this after the box's attribute values are set: whatever value an attribute has now is stored
// as its "freezevalue".
void jbox_apply_frozen_attributes(t_jbox *b)
{
    t_object *pending = nullptr;
    object_obex_lookup(b, JBOX_SYM("frozen_pendingattrs"), &pending);
    if (!pending)
        return;
    long n = 0;
    t_atom *names = nullptr;
    // names points into the pending array, so the array has to stay in the store until the loop is
    // done.
    atomarray_getatoms(reinterpret_cast<t_atomarray *>(pending), &n, &names);
    for (long i = 0; i < n; ++i) {
        t_symbol *name = atom_getsym(names + i);
        long ac = 0;
        t_atom *av = nullptr;
        // A name the box has no attribute for, or whose value cannot be read, is passed over and
        // the rest still apply.
        if (!object_attr_get(b, name) || object_attr_getvalueof(b, name, &ac, &av) != ERR_NONE)
            continue;
        object_attr_addattr_parse(b, name, "frozen", _sym_long, 0, "1");
        object_attr_addattr_atoms(b, name, "freezevalue", _sym_atom, 0, ac, av);
        if (av)
            sysmem_freeptr(av);
    }
    // Drops the list, so a later call finds nothing pending and does not overwrite the frozen
    // values.
    object_obex_store(b, JBOX_SYM("frozen_pendingattrs"), nullptr);
}
