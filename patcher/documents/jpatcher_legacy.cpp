// Old box records sent to a patcher while old-format text is evaluated:
// each becomes a box made by class name, through a box dictionary for the
// classes that take one.
#include "patcher/documents/jpatcher_legacy.h"
#include "patcher/documents/legacy_unadopted.h"

#include "patcher/record/jpatcher_internal.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/record/symbol_binding.h"
#include "zov/loader.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/external.h"
#include "zov/fontinfo.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/sysmem.h"

#include <cstring>

namespace {

constexpr long kPaddedArgs = 10; // "#0" to "#9"

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// The old box arguments after the patcher: x, y, width and font word; a
// missing one reads as 0.
t_atom_long arg_long(long argc, t_atom *argv, long i)
{
    return i < argc ? atom_getlong(argv + i) : 0;
}

double arg_float(long argc, t_atom *argv, long i)
{
    return i < argc ? atom_getfloat(argv + i) : 0;
}

// Saves the default path when built and puts it back on scope exit, so each early return restores
// it too. Copying is deleted because every copy would restore the path again when it is destroyed.
class default_path {
public:
    default_path() : saved_(path_getdefault()) {}
    ~default_path() { path_setdefault(saved_, 0); }
    default_path(const default_path &) = delete;
    default_path &operator=(const default_path &) = delete;

private:
    short saved_;
};

// Called before and after a binbuf is evaluated, so a font number or line count set by one run of
// old text does not reach the next. jnewobj_stdargs reads p_linecount while the records are
// running.
void reset_load_state(t_jpatcher *x)
{
    if (x->p_windowfont)
        x->p_windowfont->number = -1;
    x->p_linecount = 0;
}

// Asks for at least one atom, so a count of 0 still gives a real block. The caller releases it
// with sysmem_freeptr.
t_atom *new_atoms(long n)
{
    return static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>((n > 0 ? n : 1) * sizeof(t_atom))));
}

// One function serves all the registered record names: s carries the name that was sent and
// becomes the class name.
void *record_method(t_jpatcher *x, t_symbol *s, long argc, t_atom *argv)
{
    return jpatcher_newinstance(&x->p_ob, s, argc, argv);
}

} // namespace

extern "C" {

// On 0 the caller owns *outv and any dictionary in its first atom; on -1 there is nothing to free.
// *classname may be rewritten in either case. "#P" and the default path are changed and not put
// back here, so the caller must guard both, as jpatcher_newinstance does.
long jpatcher_newinstance_prepareargs(t_object *patcher, t_symbol **classname, long argc, t_atom *argv, long *outc,
                                      t_atom **outv)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x || !classname || !*classname || !outc || !outv)
        return -1;
    *outc = 0;
    *outv = nullptr;
    if (argc < 0 || !argv)
        argc = 0;
    bool twobyte = false;
    // A "user" record names its class in the first argument, which is dropped from the list. Only
    // the local argv and argc move; the caller's still include the name.
    if (*classname == sym("user")) {
        if (argc < 1 || atom_gettype(argv) != ATOM_SYMBOL)
            return -1;
        *classname = atom_getsym(argv);
        ++argv;
        --argc;
        if (*classname == sym("com")) {
            *classname = sym("comment");
            twobyte = true;
        }
    }
    // A preset store collects its buffer through "_preset".
    if (*classname == sym("preset") && sym("_preset")->s_thing)
        return -1;

    sym("#P")->s_thing = x;
    if (x->p_path)
        path_setdefault(x->p_path, 0);
    if (*classname == sym("vpicture"))
        *classname = sym("fpic");

    t_class *c = class_findbyname_casefree(x->p_classnamespace, *classname);
    // A class with this flag gets a dictionary in place of the patcher as its first atom. The
    // patcher is entered in it by reference, under "#P", so that freeing the dictionary leaves the
    // patcher alone.
    if (c && (c->c_flags & CLASS_FLAG_NEWDICTIONARY)) {
        // Kept because the class's own symbol replaces *classname on the next line, while the
        // "newex" and "newobj" tests need the name the record used.
        t_symbol *record = *classname;
        *classname = c->c_sym;
        t_dictionary *d = dictionary_new();
        if (!d)
            return -1;
        dictionary_appendobject_flags(d, sym("#P"), &x->p_ob, CONTAINER_FLAG_REF);
        if (record == sym("newex") || record == sym("newobj")) {
            jnewobj_stdargs(d, record, argc, argv);
            t_atom *av = new_atoms(1);
            if (!av) {
                object_free(d);
                return -1;
            }
            atom_setobj(av, d);
            *outc = 1;
            *outv = av;
            return 0;
        }
        // From here patcher may be the new dictionary, which is why the failure path below
        // compares it with the real patcher before freeing.
        patcher = reinterpret_cast<t_object *>(d);
    }
    // For "user com 10 20 80 9", four arguments remain, so n is 4 + 1 + 1 = 6: the patcher or
    // dictionary, "twobytecomment", then 10, 20, 80 and 9.
    long n = argc + 1 + (twobyte ? 1 : 0);
    t_atom *av = new_atoms(n);
    if (!av) {
        if (patcher != &x->p_ob)
            object_free(patcher);
        return -1;
    }
    atom_setobj(av, patcher);
    long at = 1;
    if (twobyte)
        atom_setsym(av + at++, sym("twobytecomment"));
    for (long i = 0; i < argc; ++i)
        av[at++] = argv[i];
    *outc = n;
    *outv = av;
    return 0;
}

void *jpatcher_newinstance(t_object *patcher, t_symbol *s, long argc, t_atom *argv)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x || !s)
        return nullptr;
    // 1.
    symbol_binding keep_p(sym("#P"), sym("#P")->s_thing);
    default_path keep_path;

    // 2.
    t_symbol *classname = s;
    long ac = 0;
    t_atom *av = nullptr;
    if (jpatcher_newinstance_prepareargs(patcher, &classname, argc, argv, &ac, &av) != 0)
        return nullptr;
    // A first atom holding some object other than the patcher is the dictionary made by
    // prepareargs, which this function has to free.
    t_object *made_dictionary = nullptr;
    if (ac > 0 && atom_gettype(av) == ATOM_OBJECT && atom_getobj(av) != patcher)
        made_dictionary = static_cast<t_object *>(atom_getobj(av));

    // 3. A box just made has no cords, so placing it need not walk the
    // patcher's cords (old text interleaves boxes and cords).
    const char bulk = x->p_bulkupdate;
    x->p_bulkupdate = 1;
    auto *box = jpatcher_keep_placed_box(
        static_cast<t_object *>(object_new_typed_flags(x->p_classnamespace, classname, ac, av, 1)));

    // 4: at the record's own x and y.
    if (!box) {
        // argv still starts with the class name for a "user" record, so x and y sit one place
        // later: "user com 10 20" gives first = 1 and a rectangle of 10, 20, 100, 20.
        const long first = s == sym("user") ? 1 : 0;
        t_dictionary *d = dictionary_new();
        if (d) {
            t_atom rect[4];
            atom_setfloat(rect, arg_float(argc, argv, first));
            atom_setfloat(rect + 1, arg_float(argc, argv, first + 1));
            atom_setfloat(rect + 2, 100);
            atom_setfloat(rect + 3, 20);
            dictionary_appendatoms(d, _sym_patching_rect, 4, rect);
            box = jpatcher_makejuibogus(patcher, classname, d);
            object_free(d);
        }
    }

    // 5.
    sysmem_freeptr(av);
    if (box)
        jpatcher_offsetobject(patcher, box);
    // Puts back the saved value, not 0, so a bulk update already under way stays on. No return may
    // be added between setting the flag and this line.
    x->p_bulkupdate = bulk;
    if (box) {
        x->p_lastbox = box;
        zov_loader::unadopted_taken(box);
        jpatcher_lognewobject(patcher, box);
        if (x->p_hiddennext)
            object_attr_setlong(box, sym("hidden"), 1);
    }
    // Constructing the box may already have freed the dictionary, so it is checked before being
    // freed here.
    if (made_dictionary && object_valid(made_dictionary))
        object_free(made_dictionary);
    return box;
}

// Turns old arguments, in the order x, y, width, font word, text, into dictionary entries. The
// patcher must already be in d under "#P", since the font and line count are looked up through it.
long jnewobj_stdargs(t_dictionary *d, t_symbol *s, long argc, t_atom *argv)
{
    if (!d)
        return 0;
    if (argc < 0 || !argv)
        argc = 0;
    t_object *patcher = nullptr;
    dictionary_getobject(d, sym("#P"), &patcher);
    if (s == sym("newobj"))
        dictionary_appendlong(d, sym("donewobj"), 1);
    t_atom rect[4];
    atom_setfloat(rect, arg_float(argc, argv, 0));
    atom_setfloat(rect + 1, arg_float(argc, argv, 1));
    atom_setfloat(rect + 2, arg_float(argc, argv, 2));
    atom_setfloat(rect + 3, 0);
    dictionary_appendatoms(d, _sym_patching_rect, 4, rect);

    // The low 16 bits give the size and the high 16 the font number: 65545 is 0x10009, so size 9
    // and font 1. jpatcher_getboxfont takes size by address, so size is stored only after that
    // call.
    const t_atom_long fontword = arg_long(argc, argv, 3);
    double size = fontinfo_getsize(static_cast<long>(fontword & 0xffff));
    t_symbol *name = nullptr;
    jpatcher_getboxfont(patcher, static_cast<short>((fontword >> 16) & 0xffff), &size, &name);
    dictionary_appendsym(d, sym("fontname"), name ? name : sym(""));
    dictionary_appendfloat(d, sym("fontsize"), size);
    t_jpatcher *x = jpatcher_cast(patcher);
    dictionary_appendlong(d, sym("linecount"), x ? x->p_linecount : 0);

    // Text starts at the fifth atom. Empty text adds no entry, but its buffer is still freed.
    if (argc > 4) {
        long size_out = 0;
        char *text = nullptr;
        if (atom_gettext(argc - 4, argv + 4, &size_out, &text, 0) == ERR_NONE && text) {
            if (*text)
                dictionary_appendstring(d, _sym_text, text);
            sysmem_freeptr(text);
        }
    }
    return 0;
}

long jpatcher_pastefrombinbuf(t_object *patcher, t_binbuf *b, long paste)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x || !b)
        return 0;
    default_path keep_path;
    path_setdefault(x->p_path, 0);
    t_atom args[kPaddedArgs];
    crosshatch(args);
    {
        // These bindings let the evaluated text reach x by name, and the inner block ends them
        // before the load state is reset. With paste at 0, "#PO" is bound to the value it already
        // has.
        symbol_binding as_patcher(sym("patcher"), x);
        symbol_binding as_p(sym("#P"), x);
        reset_load_state(x);
        symbol_binding as_po(sym("#PO"), paste ? x : sym("#PO")->s_thing);
        binbuf_make(b, kPaddedArgs, args, nullptr);
    }
    reset_load_state(x);
    return 0;
}

void jpatcher_registerinternals(t_class *c)
{
    for (const char *name : {"button", "toggle", "slider", "message", "newobj", "newex", "comment", "number",
                             "flonum", "inlet", "outlet", "user", "bpatcher", "vpicture", "preset"})
        class_addmethod(c, fn_cast<method>(record_method), name, ATOM_VARARGS, 0);
}

}

// Recognises every record name with one comparison, since they all share record_method, which code
// outside this file cannot name. A null method gives false.
bool jpatcher_isnewinstance_method(method m)
{
    return m && m == fn_cast<method>(record_method);
}
