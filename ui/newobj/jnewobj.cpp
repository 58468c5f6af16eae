// The object box: construction from a box dictionary, adoption of the
// hosted object and freeing.
#include "ui/newobj/jnewobj.h"
#include "ui/newobj/completion.h"
#include "ui/newobj/substitute.h"
#include "ui/editing/transforms/box_transforms.h"

#include "zov/symbol.h"

#include "core/object/messages/dispatch.h"
#include "core/object/instances/object.h"
#include "patcher/documents/dictionary_keys.h"
#include "patcher/boxes/jbogus.h"
#include "patcher/boxes/jbox_internal.h"
#include "patcher/boxes/jbox_save.h"
#include "patcher/record/jpatcher_internal.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/styles/style_hooks.h"
#include "patcher/record/symbol_binding.h"
#include "zov/atom.h"
#include "zov/atombuf.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/eventcontext.h"
#include "zov/linklist.h"
#include "zov/loader.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/utils.h"

#include <cstddef>
#include <cstring>
#include <optional>

namespace {

constexpr long kClassFlags = 0xE82800; // text field, fonts, colour, fix width, justification, legacy colour, views
constexpr long kBoxFlags = 0x1C802;    // no frame, text field, text atoms, class bits 15 and 16
constexpr t_atom_long kRestoreContextFlags = 0x2000;

t_class *s_jnewobj_class = nullptr;

t_dictionary *sub_dictionary(t_dictionary *d, t_symbol *key)
{
    t_object *o = nullptr;
    if (dictionary_getdictionary(d, key, &o) != ERR_NONE)
        return nullptr;
    return reinterpret_cast<t_dictionary *>(o);
}

t_atom_long dictionary_long(t_dictionary *d, t_symbol *key)
{
    t_atom_long v = 0;
    dictionary_getdeflong(d, key, &v, 0);
    return v;
}

// Object-box text keeps commas and semicolons inside its symbols.
bool text_has_separator(const t_atombuf *ab)
{
    for (t_atom_long i = 0; ab && i < ab->a_argc; ++i) {
        const t_atom *a = ab->a_argv + i;
        long type = atom_gettype(a);
        if (type == ATOM_COMMA || type == ATOM_SEMICOLON ||
            (type == ATOM_SYMBOL && std::strpbrk(atom_getsym(a)->s_name, ",;")))
            return true;
    }
    return false;
}

// A message buffer of saved atoms, evaluated with no default receiver; the
// newest object is whatever its constructor recorded. Only a record that
// makes an object under the box's defined name takes the definition: the
// others are records of the object's own.
void eval_saved(t_jbox *b, t_dictionary *d, t_symbol *key, t_object *patcher, bool replaceargs)
{
    long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(d, key, &ac, &av) != ERR_NONE || ac <= 0)
        return;
    t_atombuf *ab = atombuf_new(ac, av);
    if (!ab)
        return;
    if (replaceargs && patcher && object_attr_get(patcher, JBOX_SYM("arguments"))) {
        long pac = 0;
        t_atom *pav = nullptr;
        if (object_attr_getvalueof(patcher, JBOX_SYM("arguments"), &pac, &pav) == ERR_NONE && pac > 0)
            atombuf_replaceargs(ab, pac, pav, '$', 0);
        if (pav)
            sysmem_freeptr(pav);
    }
    t_atombuf *substituted = substitute_records(b, static_cast<long>(ab->a_argc), ab->a_argv);
    atombuf_eval(substituted ? substituted : ab, 0, nullptr, nullptr);
    if (substituted)
        atombuf_free(substituted);
    atombuf_free(ab);
}

// The embedded subpatcher: the saved "patcher" dictionary, or a fresh
// visible, unlocked one; the box rides along as "###box###".
void make_subpatcher(t_jnewobj *x, t_dictionary *d, t_object *parent)
{
    t_symbol *arguments = JBOX_SYM("arguments"), *boxkey = JBOX_SYM("###box###");
    t_dictionary *pd = sub_dictionary(d, JBOX_SYM("patcher"));
    t_dictionary *made = nullptr;
    if (pd) {
        long pac = 0;
        t_atom *pav = nullptr;
        if (parent && object_attr_get(parent, arguments) &&
            object_attr_getvalueof(parent, arguments, &pac, &pav) == ERR_NONE && pac > 0) {
            dictionary_deleteentry(pd, arguments);
            dictionary_appendatoms(pd, arguments, pac, pav);
        }
        if (pav)
            sysmem_freeptr(pav);
        dictionary_deleteentry(pd, JBOX_SYM("vol"));
        dictionary_appendlong(pd, JBOX_SYM("vol"), 0);
    } else {
        pd = made = dictionary_new();
        if (!made)
            return;
        dictionary_appendlong(made, JBOX_SYM("visible"), 1);
        dictionary_appendlong(made, JBOX_SYM("locked"), 0);
        t_symbol *tmpl = parent && object_attr_get(parent, JBOX_SYM("subpatcher_template"))
                             ? object_attr_getsym(parent, JBOX_SYM("subpatcher_template"))
                             : nullptr;
        if (tmpl && tmpl->s_name[0])
            dictionary_appendsym(made, JBOX_SYM("newobj_subpatcher_template"), tmpl);
    }
    dictionary_appendobject_flags(pd, boxkey, &x->box.b_ob, CONTAINER_FLAG_REF);
    t_atom a;
    atom_setobj(&a, pd);
    auto *sub = static_cast<t_object *>(object_new_typed(_sym_nobox, JBOX_SYM("jpatcher"), 1, &a));
    if (sub)
        g_zov_newest = sub;
    dictionary_deleteentry(pd, arguments);
    dictionary_chuckentry(pd, boxkey);
    if (made)
        object_free(made);
}

// Sends "jbogus" to the new-object receiver: a placeholder, now the newest.
void make_placeholder()
{
    g_zov_newest = static_cast<t_object *>(object_new_typed(_sym_box, JBOX_SYM("jbogus"), 0, nullptr));
}

void adopt(t_jnewobj *x, t_object *o, t_object *patcher, bool onebyone)
{
    t_jbox *b = &x->box;
    jbox_setinlet(b, o);
    object_obex_storeflags(o, JBOX_SYM("#B"), &b->b_ob, CONTAINER_FLAG_REF);
    t_object *has = nullptr;
    if (patcher && (object_obex_lookup(o, JBOX_SYM("#P"), &has) != ERR_NONE || !has))
        object_obex_storeflags(o, JBOX_SYM("#P"), patcher, CONTAINER_FLAG_REF);
    if (onebyone) {
        jbogus_makeinlet(b, 0);
        jbogus_makeoutlet(b, 0);
    }
}

// One dictionary of attribute attributes onto the target's attributes; each
// key that names one of them leaves the box's pending obex dictionary of
// that name.
void restore_attr_attributes(t_jnewobj *x, t_object *target, t_dictionary *saved, t_symbol *pendingkey)
{
    if (!target || !saved)
        return;
    saved_attr_attributes_apply(target, saved);
    t_object *pending = nullptr;
    object_obex_lookup(x, pendingkey, &pending);
    long n = 0;
    t_symbol **names = nullptr;
    if (!pending || dictionary_getkeys(saved, &n, &names) != ERR_NONE)
        return;
    for (long i = 0; i < n; ++i)
        if (object_attr_get(target, names[i]))
            dictionary_deleteentry(reinterpret_cast<t_dictionary *>(pending), names[i]);
    dictionary_freekeys(saved, n, names);
}

// Applies a saved attribute dictionary to the hosted object; answers its
// "parameter_enable" (-1 without one).
t_atom_long apply_object_attributes(t_object *o, t_dictionary *attrs, bool freeze)
{
    t_symbol *penable = JBOX_SYM("parameter_enable");
    t_atom_long enable = -1;
    long n = 0;
    t_symbol **keys = nullptr;
    if (!attrs || dictionary_getkeys_ordered(attrs, &n, &keys) != ERR_NONE)
        return enable;
    for (long i = 0; i < n; ++i) {
        if (keys[i] == penable) {
            dictionary_getlong(attrs, penable, &enable);
            continue;
        }
        if (!o)
            continue;
        if (freeze) {
            dictionary_getattribute(attrs, keys[i], keys[i], o);
            object_attr_freeze(o, keys[i], 1);
        } else if (!object_attr_attr_getlong(o, keys[i], JBOX_SYM("dontsave"))) {
            dictionary_getattribute(attrs, keys[i], keys[i], o);
        }
    }
    dictionary_freekeys(attrs, n, keys);
    return enable;
}

// The dictionary under key, asked only when the key set holds the key.
t_dictionary *sub_dictionary(const dictionary_keyset &keys, t_symbol *key)
{
    return keys.has(key) ? sub_dictionary(keys.dict(), key) : nullptr;
}

void restore_attributes(t_jnewobj *x, const dictionary_keyset &keys)
{
    t_object *o = x->box.b_firstin;
    t_atom_long enable = -1;
    if (t_dictionary *saved = sub_dictionary(keys, JBOX_SYM("saved_object_attributes"))) {
        bool begun = eventcontext_begin(EVENTCONTEXT_CLASS_LOADING, 0, kRestoreContextFlags, &x->box.b_ob);
        enable = apply_object_attributes(o, saved, false);
        if (begun)
            eventcontext_end();
    }
    if (t_dictionary *frozen = sub_dictionary(keys, JBOX_SYM("frozen_object_attributes"))) {
        t_atom_long later = apply_object_attributes(o, frozen, true);
        if (later >= 0)
            enable = later;
    }
    t_symbol *objkey = JBOX_SYM("saved_attribute_attributes");
    t_symbol *boxkey = JBOX_SYM("saved_newobj_attribute_attributes");
    restore_attr_attributes(x, o, sub_dictionary(keys, objkey), objkey);
    restore_attr_attributes(x, &x->box.b_ob, sub_dictionary(keys, boxkey), boxkey);
    if (enable > 0)
        object_attr_setlong(o ? o : &x->box.b_ob, JBOX_SYM("parameter_enable"), 1);
}

// True when o is the patcher, one that holds it, or a box, a box's object or
// a cord already in one of them: hosted in the new box, it would hold itself or be
// freed twice (an old-format record naming no object of its own finds
// whatever a damaged file made last).
bool taken_by_tree(t_object *o, t_object *patcher)
{
    if (!o)
        return false;
    // The walk is bounded: no tree is that deep.
    long steps = 0;
    for (t_jpatcher *p = jpatcher_cast(patcher); p && steps < 100000; p = jpatcher_cast(jpatcher_parent(p)), ++steps) {
        if (&p->p_ob == o)
            return true;
        for (t_object *b = jpatcher_get_firstobject(&p->p_ob); b; b = jbox_get_nextobject(b))
            if (b == o || jbox_getobject(b) == o)
                return true;
        if (p->p_lines && linklist_objptr2index(p->p_lines, o) >= 0)
            return true;
    }
    return false;
}

t_symbol *name_space_of(t_object *patcher)
{
    // Asked for every box a load makes: a patcher's own field is read at
    // once, any other owner through its attribute.
    t_symbol *name_space = _sym_box;
    if (t_jpatcher *p = patcher ? jpatcher_cast(patcher) : nullptr)
        name_space = p->p_classnamespace;
    else if (patcher && object_attr_get(patcher, JBOX_SYM("classnamespace")))
        name_space = object_attr_getsym(patcher, JBOX_SYM("classnamespace"));
    if (!name_space || !name_space->s_name[0])
        name_space = _sym_box;
    return name_space;
}

// The rules that make the newest object; answers it, or null.
t_object *make_newest(t_jnewobj *x, const dictionary_keyset &keys, t_object *patcher, t_symbol *name_space,
                      void *factory, bool donewobj, bool &onebyone)
{
    t_dictionary *d = keys.dict();
    t_jbox *b = &x->box;
    onebyone = false;
    long ac = 0;
    t_atom *av = nullptr;
    if (!donewobj && name_space == _sym_box && jnewobj_names_subpatcher(b)) {
        make_subpatcher(x, d, patcher);
    } else if (keys.has(JBOX_SYM("save")) && dictionary_getatoms(d, JBOX_SYM("save"), &ac, &av) == ERR_NONE) {
        eval_saved(b, d, JBOX_SYM("save"), patcher, true);
    } else if (donewobj) {
        // The old-format loader made it: the newest object is adopted. A box
        // there is an earlier record's, in its patcher: not ours to take.
        if (g_zov_newest && class_is_ui(object_class_of(g_zov_newest)))
            g_zov_newest = nullptr;
        // Nor the old preset data waiting under "#X" for its preset box,
        // which frees it once read.
        if (g_zov_newest && g_zov_newest == gensym("#X")->s_thing &&
            object_classname(g_zov_newest) == gensym("vpreset"))
            g_zov_newest = nullptr;
        if (taken_by_tree(g_zov_newest, patcher)) {
            object_error(&b->b_ob, "%s", str_tr("object already in this patcher: not taken again"));
            g_zov_newest = nullptr;
        }
    } else if (text_has_separator(b->b_binbuf)) {
        object_error(&b->b_ob, "%s", str_tr("object box has comma or semicolon"));
    } else if ((keys.has(JBOX_SYM("noeval")) && dictionary_long(d, JBOX_SYM("noeval"))) ||
               atombuf_count(b->b_binbuf) == 0) {
        make_placeholder();
        onebyone = true;
    } else {
        b->b_bogus = 1;
        t_atombuf *text = b->b_binbuf;
        substitute(b, b->b_binbuf, &text, 1);
        atombuf_eval(text, 0, nullptr, factory);
        if (text != b->b_binbuf)
            atombuf_free(text);
        b->b_bogus = 0;
    }
    if (!g_zov_newest) {
        make_placeholder();
        b->b_bogus = 1;
    }
    t_object *o = g_zov_newest;
    g_zov_newest = nullptr;
    return o;
}

// A flagged placeholder in place of an interface object, which cannot be
// hosted.
t_object *placeholder_for(t_jbox *b, t_object *o)
{
    object_free(o);
    make_placeholder();
    o = g_zov_newest;
    g_zov_newest = nullptr;
    b->b_bogus = 1;
    return o;
}

// An interface object made from the text is a box of its own: the text as
// substituted makes that box, and the constructor answers it. Otherwise the
// rules run once more; an interface object again leaves a flagged
// placeholder.
struct hosted_outcome {
    bool replaced = false; // the box is freed and another is the result
    t_object *box = nullptr;
};

hosted_outcome make_hosted_object(t_jnewobj *x, const dictionary_keyset &keys, t_object *patcher, bool donewobj)
{
    t_jbox *b = &x->box;
    t_symbol *name_space = name_space_of(patcher);
    auto *factory = patcher ? static_cast<void *>(jpatcher_getclassfactory(patcher)) : nullptr;
    if (!factory)
        factory = g_zov_qnewobj;
    if (!donewobj)
        g_zov_newest = nullptr;

    bool onebyone = false;
    t_object *o = make_newest(x, keys, patcher, name_space, factory, donewobj, onebyone);
    if (o && class_is_ui(object_class_of(o))) {
        object_free(o);
        o = nullptr;
        t_atombuf *text = b->b_binbuf;
        substitute(b, b->b_binbuf, &text, 1);
        const bool copied = text != b->b_binbuf;
        t_class *c = text ? jnewobj_interface_class(name_space, static_cast<long>(text->a_argc), text->a_argv)
                          : nullptr;
        if (c && patcher) {
            hosted_outcome out{true, jnewobj_become_interface(x, c, keys.dict(), patcher,
                                                              static_cast<long>(text->a_argc), text->a_argv)};
            if (copied)
                atombuf_free(text);
            return out;
        }
        if (copied)
            atombuf_free(text);
        o = make_newest(x, keys, patcher, name_space, factory, false, onebyone);
        if (o && class_is_ui(object_class_of(o)))
            o = placeholder_for(b, o);
    }
    if (o)
        adopt(x, o, patcher, onebyone);
    g_zov_newest = nullptr;
    return {};
}

void *jnewobj_new(t_symbol *, long argc, t_atom *argv)
{
    // 1.
    t_dictionary *d = object_dictionaryarg(argc, argv);
    if (!d)
        return nullptr;

    // 2.
    auto *x = static_cast<t_jnewobj *>(object_alloc(s_jnewobj_class));
    if (!x)
        return nullptr;
    symbol_binding poundb(JBOX_SYM("#B"), x);
    symbol_binding fresh(JBOX_SYM("##fresh_#B##"), reinterpret_cast<void *>(1));
    x->bgcolor = {1, 1, 1, 1};
    jbox_processlegacydefaults(&x->box.b_ob, d, 0);
    std::optional<dictionary_keyset> boxkeys;
    if (jbox_new_keyed(&x->box, kBoxFlags, argc, argv, boxkeys) == ERR_NONE) {
        jbox_textfield_setup(&x->box, jnewobj_field_setup);
        // The steps below ask for keys a saved box seldom has: the box part's
        // walk of the dictionary answers the misses while it holds the same
        // keys. Nothing they run adds keys to it.
        if (!boxkeys || boxkeys->dict() != d || !boxkeys->same_count())
            boxkeys.emplace(d);
        const dictionary_keyset &keys = *boxkeys;
        t_object *patcher = keys.getobject(JBOX_SYM("#P"));
        bool donewobj = keys.has(JBOX_SYM("donewobj")) && dictionary_long(d, JBOX_SYM("donewobj")) != 0;
        // 4: only typed boxes; a loaded file keeps its object boxes. An
        // object the old loader made already is this box's.
        t_atombuf *text = x->box.b_binbuf;
        if (patcher && !donewobj && g_jpatcher_loaddepth == 0 && text)
            if (t_class *c = jnewobj_interface_class(name_space_of(patcher), static_cast<long>(text->a_argc),
                                                     text->a_argv))
                return jnewobj_become_interface(x, c, d, patcher, static_cast<long>(text->a_argc), text->a_argv);
        // 3, 5-7.
        hosted_outcome hosted = make_hosted_object(x, keys, patcher, donewobj);
        if (hosted.replaced)
            return hosted.box;
        // 8.
        if (keys.has(JBOX_SYM("save2")) && dictionary_hasentry(d, JBOX_SYM("save2")))
            eval_saved(&x->box, d, JBOX_SYM("save2"), patcher, false);
        // 9.
        restore_attributes(x, keys);
    }
    // 10.
    attr_dictionary_process(x, d);
    // 11.
    jnewobj_setup_textfield(x);
    // 12.
    t_object *o = x->box.b_firstin;
    if (o && object_classname(o) == JBOX_SYM("jpatcher") && jnewobj_names_subpatcher(&x->box))
        atombuf_eval(x->box.b_binbuf, 0, nullptr, o);
    // 13.
    jbox_ready(&x->box);
    return x;
}

void jnewobj_free(t_jnewobj *x)
{
    t_jbox *b = &x->box;
    // The cords go while the hosted object's ports still exist. The box's
    // listener may have told the patcher already: it hears "free" once.
    if (b->b_patcher && !(b->b_mark & JBOX_MARK_FREENOTIFIED))
        jpatcher_boxnotify(b->b_patcher, &b->b_ob, _sym_free);
    if (t_object *o = b->b_firstin) {
        b->b_firstin = nullptr;
        b->b_ob.o_inlet = nullptr;
        b->b_ob.o_outlet = nullptr;
        object_free(o);
    }
    jbox_free(b);
}

long jnewobj_donothing()
{
    return 0;
}

}

bool jnewobj_names_subpatcher(const t_jbox *b)
{
    if (!b->b_binbuf || b->b_binbuf->a_argc < 1 || atom_gettype(b->b_binbuf->a_argv) != ATOM_SYMBOL)
        return false;
    t_symbol *first = atom_getsym(b->b_binbuf->a_argv);
    return first == JBOX_SYM("p") || first == JBOX_SYM("patcher");
}

extern "C" {

void jnewobj_initclass(void)
{
    if (s_jnewobj_class)
        return;
    t_class *c = class_new("newobj", fn_cast<method>(jnewobj_new), fn_cast<method>(jnewobj_free), sizeof(t_jnewobj),
                           nullptr, ATOM_VARARGS, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, kClassFlags);
    jnewobj_setup_attributes(c);
    jnewobj_setup_messages(c);
    class_addmethod(c, fn_cast<method>(jnewobj_jsave), "jsave", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jnewobj_postname), "postname", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jnewobj_firstname), "firstname", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jnewobj_enter), "enter", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jnewobj_pupdate), "pupdate", 0);
    class_addmethod(c, fn_cast<method>(jnewobj_appendchangedattrs), "appendchangedattrs", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(substitute), "substitute", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(cansubstitute), "cansubstitute", ATOM_PRIVATE, 0);
    for (const char *name : {"preset", "setimage", "getimage"})
        class_addmethod(c, fn_cast<method>(jnewobj_donothing), name, ATOM_PRIVATE, 0);
    jnewobj_completion_addmethods(c);
    // The picture and the application's hooks come with their libraries.
    run_class_registration(c);
    jnewobj_addstandardtransforms(c);
    class_register(_sym_box, c);
    class_alias(c, gensym("newex"));
    s_jnewobj_class = c;
}

}
