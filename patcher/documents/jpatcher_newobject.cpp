// Boxes entering a patcher: "newobject" and the functions that build its
// argument from box text, atoms or a format; placeholders for classes that
// cannot be made; the placement offset; the new-object log; name changes
// during a paste; the class factories of other name spaces.
#include "patcher/documents/jpatcher_newobject.h"

#include "core/object/interfaces/jpatcher_interface.h"
#include "core/object/messages/dispatch.h"
#include "patcher/documents/dictionary_keys.h"
#include "patcher/boxes/jbox_internal.h"
#include "patcher/record/jpatcher_internal.h"
#include "patcher/documents/jpatcher_file.h"
#include "zov/loader.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary_text.h"
#include "zov/dispatch.h"
#include "zov/eventcontext.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstring>
#include <string>
#include <strings.h>

// A creator of objects of one class name space other than "box".
struct t_jpatcher_classfactory {
    t_object ob;
    // Taken from the first creation argument, or _sym_nobox without one; classes are looked up
    // here when the factory gets a message.
    t_symbol *name_space;
    // Optional replacement for object_new_typed. classfactory_new leaves it null, and
    // classfactory_anything then makes the object the ordinary way.
    void *(*create)(t_symbol *name_space, t_symbol *selector, long argc, t_atom *argv);
};

namespace {

constexpr size_t kBoxTextLimit = 4096; // attribute text, terminator included

// Filled by classfactory_class. classfactory_new allocates from it, so the class has to be
// registered before a factory is made; jpatcher_newobjectmethods_init sees to that.
t_class *s_factory_class = nullptr;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

t_symbol *key_poundp()
{
    static t_symbol *s = gensym("#P");
    return s;
}

// Setting the default path rebuilds its list, and every box sets the same
// path and then restores it: a list that already holds just that folder, as
// path_setdefault would build it, is kept.
void set_default_path(short path)
{
    const t_pathlink *l = path_defaultlist;
    if (l && l->l_path == path && l->l_root == path && !l->l_next && !l->l_parent && !l->l_recursive && !l->l_mark)
        return;
    path_setdefault(path, 0);
}

t_symbol *key_replaced_args()
{
    static t_symbol *s = gensym("replaced_args");
    return s;
}

// The class of that name in the name space; letter case decides only when
// no class has the exact name.
t_class *find_class(t_symbol *name_space, t_symbol *name)
{
    // The exact spelling goes first, so two classes whose names differ just in letter case can
    // each still be reached.
    if (t_class *c = class_findbyname(name_space, name))
        return c;
    long n = 0;
    t_symbol **names = nullptr;
    t_class *found = nullptr;
    if (class_namespace_getclassnames(name_space, &n, &names) == ERR_NONE) {
        // The scan ends at the first match. If several names differ just in letter case, the order
        // of the name list decides between them.
        for (long i = 0; i < n && !found; ++i)
            if (names[i] && strcasecmp(names[i]->s_name, name->s_name) == 0)
                found = class_findbyname(name_space, names[i]);
    }
    // Just the array is released; the symbols in it stay. It is freed whatever the call returned.
    if (names)
        sysmem_freeptr(names);
    return found;
}

// "replaced_args": the values a constructor replaced go back into the box
// dictionary, so the box saves what it was given.
void restore_replaced_args(t_dictionary *d)
{
    t_object *held = nullptr;
    if (dictionary_getdictionary(d, key_replaced_args(), &held) != ERR_NONE || !held)
        return;
    auto *replaced = reinterpret_cast<t_dictionary *>(held);
    long n = 0;
    t_symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(replaced, &n, &keys) == ERR_NONE) {
        for (long i = 0; i < n; ++i) {
            long ac = 0;
            t_atom *av = nullptr;
            if (dictionary_getatoms(replaced, keys[i], &ac, &av) != ERR_NONE)
                continue;
            // The constructor's value gives way to the one held in replaced. If a box was given
            // size 12 and its constructor changed that to 10, with 12 kept in "replaced_args", d
            // holds 12 again after this pair of calls.
            dictionary_deleteentry(d, keys[i]);
            dictionary_appendatoms(d, keys[i], ac, av);
        }
        dictionary_freekeys(replaced, n, keys);
    }
    // This goes last because the loop above reads through replaced, which this entry holds. With
    // it gone the bookkeeping key is not saved with the box.
    dictionary_deleteentry(d, key_replaced_args());
}

t_object *create_from_dictionary(t_jpatcher *x, t_class *c, t_dictionary *boxd)
{
    // There are two constructor conventions. A class with CLASS_FLAG_NEWDICTIONARY gets the
    // dictionary alone and finds its patcher inside it; another class gets the patcher and the
    // dictionary as two object atoms.
    t_atom av[2];
    if (c->c_flags & CLASS_FLAG_NEWDICTIONARY) {
        // "#P" names the patcher only while the constructor runs.
        dictionary_appendobject_flags(boxd, key_poundp(), &x->p_ob, CONTAINER_FLAG_REF);
        atom_setobj(av, boxd);
        // The class is the one found: made from it, as object_new_typed would
        // find it again by its name.
        auto *box = static_cast<t_object *>(object_new_typed_class(c, 1, av, 0));
        dictionary_chuckentry(boxd, key_poundp());
        // This runs even when the constructor returned null, so a placeholder made next from the
        // same dictionary also starts from the values the document gave.
        restore_replaced_args(boxd);
        return box;
    }
    atom_setobj(av, x);
    atom_setobj(av + 1, boxd);
    return static_cast<t_object *>(object_new_typed_class(c, 2, av, 0));
}

// The dictionary form: one box or a placeholder; 0 even without either.
t_zov_err newobject_dictionary(t_jpatcher *x, t_dictionary *d, t_object **box)
{
    // Without a "box" entry d itself is the box dictionary. A missing class name, or one that is
    // no symbol, ends in ERR_FAILED without a placeholder, as there is no name to give it.
    t_dictionary *boxd = d;
    if (t_dictionary *inner = dictionary_walk_getdictionary(d, _sym_box))
        boxd = inner;
    // Once per box of every patcher read: the key is looked up once.
    static t_symbol *const key_class = gensym("zovclass");
    t_dictionary_entry *classentry = dictionary_walk_entry(boxd, key_class);
    if (!classentry)
        return ERR_FAILED;
    // A name saved as a string becomes a symbol in the dictionary, as
    // dictionary_getsym would make it.
    t_atom classatom = dictionary_entry_getatom_converted(boxd, classentry);
    t_symbol *classname = classatom.a_type == ATOM_SYMBOL ? classatom.a_w.w_sym : nullptr;
    if (!classname)
        return ERR_FAILED;
    // The search uses the patcher's own name space, so one dictionary can make different classes
    // in patchers of different kinds.
    t_class *c = find_class(x->p_classnamespace, classname);
    *box = c ? create_from_dictionary(x, c, boxd) : nullptr;
    *box = jpatcher_keep_placed_box(*box);
    // Three cases arrive here: no class of that name, a constructor that returned null, and an
    // object that jpatcher_keep_placed_box freed.
    if (!*box) {
        long ac = 0;
        t_atom *av = nullptr;
        // A bare position gets a default size: "patching_position" 30 45 becomes a patching
        // rectangle of 30 45 100 20. A rectangle already in the dictionary is kept, and fewer than
        // two numbers are ignored.
        if (!dictionary_hasentry(boxd, _sym_patching_rect) &&
            dictionary_getatoms(boxd, sym("patching_position"), &ac, &av) == ERR_NONE && ac >= 2) {
            t_atom rect[4];
            atom_setfloat(rect, atom_getfloat(av));
            atom_setfloat(rect + 1, atom_getfloat(av + 1));
            atom_setfloat(rect + 2, 100);
            atom_setfloat(rect + 3, 20);
            dictionary_appendatoms(boxd, _sym_patching_rect, 4, rect);
        }
        *box = jpatcher_makejuibogus(&x->p_ob, classname, boxd);
    }
    // Placeholders are moved as well, so they keep their place among the other boxes of a paste.
    if (*box)
        jpatcher_offsetobject(&x->p_ob, *box);
    return ERR_NONE;
}

// The list form: the patcher's own message of the first atom's name.
t_zov_err newobject_list(t_jpatcher *x, long argc, t_atom *argv, t_object **box)
{
    // The answer starts as a null object, so a message that is unknown or sets no answer reads as
    // no box. The result of object_method_typed is not looked at; the answer atom decides.
    t_atom r;
    atom_setobj(&r, nullptr);
    object_method_typed(x, atom_getsym(argv), argc, argv, &r);
    *box = atom_gettype(&r) == ATOM_OBJECT ? static_cast<t_object *>(atom_getobj(&r)) : nullptr;
    return *box ? ERR_NONE : ERR_FAILED;
}

void log_new_box(t_jpatcher *x, t_object *box)
{
    jpatcher_lognewobject(&x->p_ob, box);
}

// The text "newobject" wraps as {"box": d}; the wrapper takes d with it.
t_object *newobject_wrapped(t_object *patcher, t_dictionary *d)
{
    if (!d)
        return nullptr;
    t_dictionary *wrapper = dictionary_new();
    if (!wrapper) {
        // No wrapper owns d yet, so it is freed directly. On the normal path it goes when the
        // wrapper is freed below, and either way the caller must not use d again.
        object_free(d);
        return nullptr;
    }
    dictionary_appenddictionary(wrapper, _sym_box, reinterpret_cast<t_object *>(d));
    t_object *box = newobject_fromdictionary(patcher, wrapper);
    // newobject_fromdictionary leaves its dictionary with the caller, so the wrapper is freed here
    // whether or not a box came back.
    object_free(wrapper);
    return box;
}

/* The class factory. */

void *classfactory_new(t_symbol *, long argc, t_atom *argv)
{
    auto *f = static_cast<t_jpatcher_classfactory *>(object_alloc(s_factory_class));
    if (!f)
        return nullptr;
    f->name_space = argc > 0 ? atom_getsym(argv) : _sym_nobox;
    f->create = nullptr;
    return f;
}

// The selector is the class name: the message "foo 1 2" makes a foo from the arguments 1 and 2 in
// the factory's name space.
void *classfactory_anything(t_jpatcher_classfactory *f, t_symbol *s, long argc, t_atom *argv)
{
    void *made = f->create ? f->create(f->name_space, s, argc, argv)
                           : object_new_typed(f->name_space, s, argc, argv);
    // A failed creation stores null here, so a reader does not take an earlier object for the
    // result of this message.
    g_zov_newest = static_cast<t_object *>(made);
    return made;
}

// The first call builds and registers the class; later calls return the same one.
t_class *classfactory_class()
{
    if (!s_factory_class) {
        t_class *c = class_new("jpatcher_classfactory", fn_cast<method>(classfactory_new), nullptr,
                               sizeof(t_jpatcher_classfactory), nullptr, ATOM_VARARGS, 0);
        class_addmethod(c, fn_cast<method>(classfactory_anything), "anything", ATOM_VARARGS, 0);
        class_register(_sym_nobox, c);
        s_factory_class = c;
    }
    return s_factory_class;
}

/* Per-patcher prototypes. */

void *jpatcher_getoverriddenprototype(t_jpatcher *x, t_class *c)
{
    // Prototypes exist just for a patcher that keeps a "defaults" object among its attached
    // objects. Without one, or for a class without a name, the answer is null.
    t_object *defaults = nullptr;
    if (!c || !c->c_sym || object_obex_lookup(x, sym("defaults"), &defaults) != ERR_NONE || !defaults)
        return nullptr;
    t_symbol *classname = c->c_sym;
    t_object *held = nullptr;
    // The table is made on the first request and then stored with the patcher, so later requests
    // find it.
    object_obex_lookup(x, sym("overriddenprototypes"), &held);
    auto *table = reinterpret_cast<t_dictionary *>(held);
    if (!table) {
        table = dictionary_new();
        if (!table)
            return nullptr;
        dictionary_readonly(table, 1);
        object_obex_store(x, sym("overriddenprototypes"), reinterpret_cast<t_object *>(table));
    }
    // A prototype is kept under its class name, so "createoverriddenprototype" runs once per
    // class. A null answer is not kept, and the next request asks again.
    t_object *proto = nullptr;
    if (dictionary_getdictionary(table, classname, &proto) == ERR_NONE && proto)
        return proto;
    proto = static_cast<t_object *>(object_method(defaults, sym("createoverriddenprototype"), c));
    if (!proto)
        return nullptr;
    // The patcher goes in as a reference, so freeing the prototype does not free the patcher. The
    // table then takes over the prototype, and callers must not free what they get.
    dictionary_appendobject_flags(reinterpret_cast<t_dictionary *>(proto), key_poundp(), &x->p_ob,
                                  CONTAINER_FLAG_REF);
    dictionary_appenddictionary(table, classname, proto);
    return proto;
}

}

t_object *jpatcher_keep_placed_box(t_object *made)
{
    // The order of the tests matters: b_patcher may be read only once jbox_getobject has shown
    // that the object is a box. Null passes straight through.
    if (!made || (jbox_getobject(made) && reinterpret_cast<t_jbox *>(made)->b_patcher))
        return made;
    object_free(made);
    return nullptr;
}

// Sets up the surroundings of a creation, makes the box, records it and then undoes the set-up.
// The type of the first atom picks the form: an object atom is a dictionary, a symbol an old
// record. Anything else, or no argument, gives ERR_FAILED and a null box.
t_zov_err jpatcher_newobject(t_jpatcher *x, t_symbol *, long argc, t_atom *argv, t_atom *rv)
{
    // 1-2.
    t_symbol *poundp = key_poundp();
    // Calls can nest, since a box being made may be a patcher that makes boxes of its own. The
    // outer patcher is put back at the end.
    void *previous = poundp->s_thing;
    poundp->s_thing = x;
    jpatcher_boxpath_scope boxpath(x);
    // Paired with loadbang_resume below. There is no return between the two, and an added one
    // would leave loadbangs suspended.
    loadbang_suspend();

    // 3-4.
    t_object *box = nullptr;
    t_zov_err result = ERR_FAILED;
    if (argc > 0 && argv && atom_gettype(argv) == ATOM_OBJECT) {
        if (t_dictionary *d = object_dictionaryarg(argc, argv))
            result = newobject_dictionary(x, d, &box);
    } else if (argc > 0 && argv && atom_gettype(argv) == ATOM_SYMBOL) {
        result = newobject_list(x, argc, argv, &box);
    }

    // 5.
    if (rv) {
        // A failed creation also writes p_lastbox, so it does not go on naming an earlier box. The
        // log ignores a null box.
        atom_setobj(rv, box);
        x->p_lastbox = box;
        log_new_box(x, box);
        if (box && x->p_hiddennext)
            object_attr_setlong(box, sym("hidden"), 1);
    }

    // 6-7.
    loadbang_resume();
    // "#P" and the default path still belong to this patcher here: the symbol is restored just
    // below, the path when boxpath goes out of scope.
    if (box)
        interface_jpatcher_workspace_recoveredits(box);
    poundp->s_thing = previous;
    return result;
}

// The old default is read in the initializer, before the body replaces it.
jpatcher_boxpath_scope::jpatcher_boxpath_scope(t_jpatcher *x) : previous_(path_getdefault())
{
    // A nonzero p_path is used as it is. With p_path 0, a patcher that has p_loadparent gets 0,
    // and one without it gets the application's folder.
    set_default_path(x->p_path ? x->p_path : (x->p_loadparent ? 0 : path_getapppath()));
}

jpatcher_boxpath_scope::~jpatcher_boxpath_scope()
{
    // Restoring goes through the same comparison, so a scope nested in another for the same folder
    // does not rebuild the list on its way in or out.
    set_default_path(previous_);
}

void jpatcher_newobjectmethods_init(t_class *c)
{
    class_addmethod(c, fn_cast<method>(jpatcher_newobject), "newobject", ATOM_VARARGS_RESULT, 0);
    class_addmethod(c, fn_cast<method>(jpatcher_getoverriddenprototype), "getoverriddenprototype", ATOM_PRIVATE,
                    0);
    // Registered at set-up because jpatcher_getclassfactory makes factories by the name of this
    // class.
    classfactory_class();
}

extern "C" {

// The text becomes attribute text and is parsed from there: cycle~ 440 turns into @zovclass newobj
// @text "cycle~ 440". Text that begins with newobj is taken to carry attributes already and just
// gets @zovclass in front. The caller owns the dictionary.
t_dictionary *dictionary_fromboxtext(const char *text)
{
    if (!text)
        return nullptr;
    std::string attrtext;
    if (std::strncmp(text, "newobj", 6) == 0) {
        attrtext = std::string("@zovclass ") + text;
    } else {
        attrtext = "@zovclass newobj @text \"";
        for (const char *c = text; *c; ++c) {
            // An unescaped quote would end the @text value early and leave the rest to be read as
            // further attribute text.
            if (*c == '"')
                attrtext += '\\';
            attrtext += *c;
        }
        attrtext += '"';
    }
    if (attrtext.size() > kBoxTextLimit - 1)
        attrtext.resize(kBoxTextLimit - 1);
    return dictionary_fromtext(attrtext.c_str());
}

t_object *newobject_fromboxtext(t_object *patcher, const char *text)
{
    return newobject_wrapped(patcher, dictionary_fromboxtext(text));
}

// The dictionary stays the caller's. "newobject" can succeed without a box; the null object in r
// then makes the answer null.
t_object *newobject_fromdictionary(t_object *patcher, t_dictionary *d)
{
    if (!jpatcher_cast(patcher) || !d)
        return nullptr;
    t_atom a, r;
    atom_setobj(&a, d);
    atom_setobj(&r, nullptr);
    if (object_method_typed(patcher, _sym_newobject, 1, &a, &r) != ERR_NONE)
        return nullptr;
    return atom_gettype(&r) == ATOM_OBJECT ? static_cast<t_object *>(atom_getobj(&r)) : nullptr;
}

t_object *newobject_sprintf(t_object *patcher, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    // A null format skips the formatting, and newobject_wrapped turns the null dictionary into a
    // null box.
    t_dictionary *d = fmt ? dictionary_vsprintf(fmt, ap) : nullptr;
    va_end(ap);
    return newobject_wrapped(patcher, d);
}

// Atoms that start with newobj are read as attribute arguments; others are joined into the box
// text, so the atoms cycle~ and 440 give the text "cycle~ 440". The dictionary is made here and
// freed here on each way out.
t_object *newobject_fromatoms(t_object *patcher, long argc, t_atom *argv)
{
    if (argc <= 0 || !argv)
        return nullptr;
    t_dictionary *d = dictionary_new();
    if (!d)
        return nullptr;
    dictionary_appendsym(d, sym("zovclass"), sym("newobj"));
    if (atom_gettype(argv) == ATOM_SYMBOL && atom_getsym(argv) == sym("newobj")) {
        attr_args_dictionary(d, argc - 1, argv + 1);
    } else {
        long size = 0;
        char *text = nullptr;
        if (atom_gettext(argc, argv, &size, &text, 0) != ERR_NONE || !text) {
            object_free(d);
            return nullptr;
        }
        dictionary_appendstring(d, _sym_text, text);
        sysmem_freeptr(text);
    }
    t_object *box = newobject_fromdictionary(patcher, d);
    object_free(d);
    return box;
}

t_object *jpatcher_makejuibogus(t_object *patcher, t_symbol *classname, t_dictionary *d)
{
    // Works on a clone, so the caller's dictionary does not gain "#P" and "realclass". Without a
    // dictionary the placeholder starts from an empty one.
    t_dictionary *copy = d ? dictionary_clone(d) : dictionary_new();
    if (!copy)
        return nullptr;
    dictionary_readonly(copy, 1);
    dictionary_appendobject_flags(copy, key_poundp(), patcher, CONTAINER_FLAG_REF);
    // The box itself is made from _sym_juibogus, so the class asked for has to travel in this
    // entry.
    dictionary_appendsym(copy, sym("realclass"), classname ? classname : sym(""));
    t_atom a;
    atom_setobj(&a, copy);
    auto *box = static_cast<t_object *>(object_new_typed(_sym_box, _sym_juibogus, 1, &a));
    object_free(copy);
    if (box) {
        reinterpret_cast<t_jbox *>(box)->b_bogus = 1;
        object_error(box, str_tr("%s: no such object"), classname ? classname->s_name : "");
    }
    return box;
}

// For a "box" patcher, or an object that is no patcher, the answer is whatever is bound to "#N",
// which may be null. Another name space gets one factory, registered under its name so that later
// calls find it again.
t_object *jpatcher_getclassfactory(t_object *patcher)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    // Asked for every box a load makes: the name is looked up once.
    static t_symbol *const pound_n = gensym("#N");
    if (!x || x->p_classnamespace == _sym_box)
        return static_cast<t_object *>(pound_n->s_thing);
    auto *f = static_cast<t_object *>(object_findregistered(sym("jpatcher_classfactory"), x->p_classnamespace));
    if (f)
        return f;
    t_atom a;
    atom_setsym(&a, x->p_classnamespace);
    f = static_cast<t_object *>(object_new_typed(_sym_nobox, sym("jpatcher_classfactory"), 1, &a));
    if (f)
        f = static_cast<t_object *>(object_register(sym("jpatcher_classfactory"), x->p_classnamespace, f));
    return f;
}

// With an offset of 10, 20 a box at 100, 50 moves to 110, 70 and keeps its size. An offset of 0, 0
// returns before any rectangle is read or set.
void jpatcher_offsetobject(t_object *patcher, t_object *box)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x || !box || (x->p_offset.x == 0 && x->p_offset.y == 0))
        return;
    auto *b = reinterpret_cast<t_jbox *>(box);
    t_rect r;
    jbox_getrect(b, _sym_patching_rect, &r);
    jbox_setrect(b, _sym_patching_rect, r.x + x->p_offset.x, r.y + x->p_offset.y, r.width, r.height);
    // A NaN size counts as set: only an exact zero leaves the rectangle alone.
    jbox_getrect(b, _sym_presentation_rect, &r);
    if (r.width != 0 && r.height != 0)
        jbox_setrect(b, _sym_presentation_rect, r.x + x->p_offset.x, r.y + x->p_offset.y, r.width, r.height);
}

void jpatcher_setoffset(t_object *patcher, double dx, double dy)
{
    if (t_jpatcher *x = jpatcher_cast(patcher))
        x->p_offset = {dx, dy};
}

void jpatcher_getoffset(t_object *patcher, double *dx, double *dy)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    // Each output may be null when the caller wants just the other one. An object that is no
    // patcher reads as offset 0.
    if (dx)
        *dx = x ? x->p_offset.x : 0;
    if (dy)
        *dy = x ? x->p_offset.y : 0;
}

void jpatcher_lognewobject(t_object *patcher, t_object *box)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x || !x->p_newobjlog || !box)
        return;
    // Just the last entry is compared, so logging A, A, B, A leaves A, B, A.
    long n = static_cast<long>(linklist_getsize(x->p_newobjlog));
    if (n > 0 && linklist_getindex(x->p_newobjlog, n - 1) == box)
        return;
    linklist_append(x->p_newobjlog, box);
}

long jpatcher_beginlognewobjects(t_object *patcher)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    // A log that is already open is kept with its entries. Openings are not counted, so the first
    // end closes the log for everyone.
    if (x && !x->p_newobjlog) {
        x->p_newobjlog = linklist_new();
        // The log holds references: freeing it in jpatcher_endlognewobjects leaves the boxes
        // alone.
        if (x->p_newobjlog)
            linklist_flags(x->p_newobjlog, CONTAINER_FLAG_REF);
    }
    return 0;
}

long jpatcher_endlognewobjects(t_object *patcher)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (x && x->p_newobjlog) {
        object_free(x->p_newobjlog);
        x->p_newobjlog = nullptr;
    }
    return 0;
}

// On success the caller owns the array and frees it with sysmem_freeptr. An empty log counts as
// failure, and on -1 neither output is written.
long jpatcher_getnewobjects(t_object *patcher, long *count, t_atom **atoms)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x || !count || !atoms || !x->p_newobjlog)
        return -1;
    long n = static_cast<long>(linklist_getsize(x->p_newobjlog));
    if (n <= 0)
        return -1;
    auto *av = static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(n * sizeof(t_atom))));
    if (!av)
        return -1;
    for (long i = 0; i < n; ++i)
        atom_setobj(av + i, linklist_getindex(x->p_newobjlog, i));
    *count = n;
    *atoms = av;
    return 0;
}

long jpatcher_getnewobjectssize(t_object *patcher)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    return x && x->p_newobjlog ? static_cast<long>(linklist_getsize(x->p_newobjlog)) : 0;
}

// Gives back the name itself when there is no table or no entry for it, so callers can use the
// answer without a test of their own.
t_symbol *jpatcher_getnamechange(t_object *patcher, t_symbol *name)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    t_symbol *renamed = nullptr;
    if (x && x->p_namechanges && name && dictionary_getsym(x->p_namechanges, name, &renamed) == ERR_NONE &&
        renamed)
        return renamed;
    return name;
}

// The value hangs on a symbol and so is shared by the whole program, not kept per patcher. The
// previous one is returned so that the caller can put it back.
t_object *jpatcher_setnextobexprototype(t_object *prototype)
{
    t_symbol *slot = sym("##nextobexprototype##");
    auto *previous = static_cast<t_object *>(slot->s_thing);
    slot->s_thing = prototype;
    return previous;
}

t_object *jpatcher_getnextobexprototype(void)
{
    return static_cast<t_object *>(sym("##nextobexprototype##")->s_thing);
}

long jpatcher_loading_eventcontext(void)
{
    // Walks from the current context outwards, so a load counts even when another kind of event
    // has begun inside it.
    for (t_eventcontext *ec = eventcontext_get(); ec; ec = ec->ec_previous)
        if (ec->ec_class == EVENTCONTEXT_CLASS_LOADING)
            return 1;
    return 0;
}

}
