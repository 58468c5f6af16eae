// Removing and replacing boxes. A removed box tells its listeners at once,
// before it is freed, so they still read its name and unplug its cords
// while its ports exist.
#include "patcher/record/jpatcher_boxes.h"

#include "core/object/messages/dispatch.h"
#include "core/object/interfaces/jpatcher_interface.h"
#include "patcher/boxes/jbox_internal.h"
#include "patcher/documents/jpatcher_dictionary.h"
#include "patcher/record/jpatcher_internal.h"
#include "patcher/record/jpatcher_traverse.h"
#include "patcher/cords/jpatchline.h"
#include "parameters/parameter_hub.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/msg_stack.h"
#include "zov/nametab.h"
#include "zov/object.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <vector>

namespace {

// Removes boxes, replaces them from a dictionary, and bags and restores cords, all as messages to
// the patcher. Names given to "remove" and "replace" go through named_boxes, and free_box does the
// freeing for both, as for "deleteobj". A replacement runs in a fixed order: the cords are bagged
// as dictionaries and the old box is described into a copy of the caller's dictionary while that
// box still exists, then the box is freed, and the copy is pasted with the cords in its "lines"
// entry. The two helpers that mark abstractions walk the patcher and its subpatchers.
t_symbol *sym(const char *s)
{
    return gensym(s);
}

// The named boxes of the patcher, each once, in the order first named.
std::vector<t_object *> named_boxes(t_jpatcher *x, long argc, t_atom *argv)
{
    std::vector<t_object *> out;
    // A null argv or a count of zero gives an empty list, as when "replace" gets a dictionary and
    // a flag but no names.
    for (long i = 0; i < argc && argv; ++i) {
        t_object *b = jpatcher_boxfromatom(&x->p_ob, argv + i);
        // A box of another patcher is skipped. A box named twice must be kept once: the callers
        // free each entry, so a second one would be a dangling pointer.
        if (b && jbox_get_patcher(b) == &x->p_ob && std::find(out.begin(), out.end(), b) == out.end())
            out.push_back(b);
    }
    return out;
}

// The box pointer is dead on return, so anything still needed from the box has to be read before
// this call.
void free_box(t_jpatcher *x, t_object *box)
{
    jpatcher_boxnotify(&x->p_ob, box, _sym_free);
    object_free(box);
}

void set_entry(t_dictionary *d, t_symbol *key, long ac, t_atom *av)
{
    // Deleting first makes the new value replace one that came with the caller's dictionary.
    dictionary_deleteentry(d, key);
    // A single value is stored as a plain atom, not as an array of one.
    if (ac == 1)
        dictionary_appendatom(d, key, av);
    else
        dictionary_appendatoms(d, key, ac, av);
}

void set_doubles(t_dictionary *d, const char *key, std::initializer_list<double> values)
{
    // Room for four atoms, so the list may not be longer; callers pass two values for a position
    // or four for a rectangle.
    t_atom av[4];
    long n = 0;
    for (double v : values)
        atom_setfloat(av + n++, v);
    set_entry(d, sym(key), n, av);
}

// The old box's attribute copied into the new box dictionary.
void copy_attr(t_object *box, t_dictionary *d, const char *name, bool unlessempty)
{
    long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof(box, sym(name), &ac, &av) == ERR_NONE && ac > 0) {
        // Only the first atom is tested. When an empty value is held back, an entry the dictionary
        // already has under that name stays.
        bool empty = atom_gettype(av) == ATOM_SYMBOL && !atom_getsym(av)->s_name[0];
        if (!(unlessempty && empty))
            set_entry(d, sym(name), ac, av);
    }
    if (av)
        sysmem_freeptr(av);
}

// A rectangle that is absent or too short leaves both sides at 0, which usable() reports as no
// size given.
struct new_size {
    double width = 0, height = 0;
    bool usable() const { return width != 0 && height != 0; }
};

new_size rect_size(t_dictionary *d, const char *key)
{
    long ac = 0;
    t_atom *av = nullptr;
    new_size s;
    // Only the size is taken, as the position comes from the old box: 10 20 100 22 gives width 100
    // and height 22.
    if (dictionary_getatoms(d, sym(key), &ac, &av) == ERR_NONE && ac >= 4) {
        s.width = atom_getfloat(av + 2);
        s.height = atom_getfloat(av + 3);
    }
    return s;
}

// The new box dictionary placed where the old box stands, under its name.
void describe_old_box(t_jbox *old, t_dictionary *boxd, bool keepattrs, new_size patching, new_size presentation)
{
    t_atom a;
    // The new box takes the old one's id, whatever id the caller's dictionary held.
    atom_setsym(&a, old->b_id);
    set_entry(boxd, sym("id"), 1, &a);
    copy_attr(&old->b_ob, boxd, "varname", true);
    if (keepattrs) {
        copy_attr(&old->b_ob, boxd, "annotation", true);
        copy_attr(&old->b_ob, boxd, "hint", true);
        for (const char *name : {"background", "hidden", "ignoreclick"})
            copy_attr(&old->b_ob, boxd, name, false);
    }
    t_rect r;
    // The old position is joined to the new size. A box at 50, 80 and a given size of 100 by 22
    // make the rectangle 50 80 100 22; without a usable size just the position 50 80 is written.
    jbox_getrect(old, _sym_patching_rect, &r);
    if (patching.usable())
        set_doubles(boxd, "patching_rect", {r.x, r.y, patching.width, patching.height});
    else
        set_doubles(boxd, "patching_position", {r.x, r.y});
    if (old->b_presentation) {
        jbox_getrect(old, _sym_presentation_rect, &r);
        if (presentation.usable())
            set_doubles(boxd, "presentation_rect", {r.x, r.y, presentation.width, presentation.height});
        else
            set_doubles(boxd, "presentation_position", {r.x, r.y});
        dictionary_deleteentry(boxd, sym("presentation"));
        dictionary_appendlong(boxd, sym("presentation"), 1);
    } else {
        // The old box was not in the presentation, so entries in the caller's dictionary may not
        // put the new one there.
        dictionary_deleteentry(boxd, sym("presentation"));
        dictionary_deleteentry(boxd, sym("presentation_rect"));
    }
    // Both order entries go first, so that exactly one of them is present after the choice below.
    dictionary_deleteentry(boxd, sym("orderbefore"));
    dictionary_deleteentry(boxd, sym("orderfront"));
    // Read while the old box is still in the list: the new box goes before the same neighbour, or
    // to the front when there was none after it.
    t_object *next = jbox_get_nextobject(&old->b_ob);
    if (next)
        dictionary_appendsym(boxd, sym("orderbefore"), reinterpret_cast<t_jbox *>(next)->b_id);
    else
        dictionary_appendlong(boxd, sym("orderfront"), 1);
}

// The first element's "box" dictionary of "boxes".
t_zov_err first_box_dictionary(t_dictionary *top, t_dictionary **boxd)
{
    long n = 0;
    t_atom *elements = nullptr;
    if (t_zov_err err = dictionary_getatoms(top, sym("boxes"), &n, &elements); err != ERR_NONE)
        return err;
    // The dictionary handed back belongs to top, so it is valid only as long as top is and is not
    // freed separately.
    t_dictionary *first = n > 0 ? object_dictionaryarg(1, elements) : nullptr;
    if (!first)
        return ERR_FAILED;
    t_object *inner = nullptr;
    if (t_zov_err err = dictionary_getdictionary(first, _sym_box, &inner); err != ERR_NONE || !inner)
        return err != ERR_NONE ? err : t_zov_err{ERR_FAILED};
    *boxd = reinterpret_cast<t_dictionary *>(inner);
    return ERR_NONE;
}

long bag_lines(t_jpatcher *x, t_object *box, long *count, t_atom **out)
{
    long n = 0;
    t_atom *cords = nullptr;
    t_atom set;
    atom_setobj(&set, box);
    if (long err = jpatcher_getsemiconnectedlines(&x->p_ob, 1, &set, &n, &cords); err != 0)
        return err;
    // A box without cords must not reach the conversion, which answers -1 for a count of 0 and
    // would turn an ordinary case into an error.
    long result = n > 0 ? jpatcher_linestodictionaries(&x->p_ob, n, cords, out) : 0;
    if (cords)
        sysmem_freeptr(cords);
    *count = result == 0 ? n : 0;
    return result;
}

void free_line_dictionaries(long n, t_atom *av)
{
    // Atoms left empty by jpatcher_linestodictionaries hold nothing to free and are passed over.
    for (long i = 0; i < n; ++i)
        if (atom_gettype(av + i) == ATOM_OBJECT && atom_getobj(av + i))
            object_free(atom_getobj(av + i));
    if (av)
        sysmem_freeptr(av);
}

// One named box replaced: the caller's dictionary is copied for each, so a
// box without a name or annotation never takes the previous box's.
long replace_one(t_jpatcher *x, t_object *hub, t_dictionary *given, t_object *box, bool keepattrs)
{
    t_dictionary *top = dictionary_clone(given);
    t_dictionary *boxd = nullptr;
    if (!top || first_box_dictionary(top, &boxd) != ERR_NONE) {
        if (top)
            object_free(top);
        return ERR_FAILED;
    }
    dictionary_readonly(top, 1);
    long ncords = 0;
    t_atom *cords = nullptr;
    // Must come before free_box, which unplugs the cords. A failure does not stop the replacement:
    // it goes on with no cords, and the error is returned at the end.
    long result = bag_lines(x, box, &ncords, &cords);

    // Both sizes are read before describe_old_box writes over these entries. Without a usable
    // presentation size, the patching size serves for both.
    new_size patching = rect_size(boxd, "patching_rect");
    new_size presentation = rect_size(boxd, "presentation_rect");
    if (!presentation.usable())
        presentation = patching;
    describe_old_box(reinterpret_cast<t_jbox *>(box), boxd, keepattrs, patching, presentation);

    t_object *hosted = jbox_getobject(box);
    long index = 0;
    // Settled before the box is freed, because the hosted object is needed for the answer and the
    // hub messages must stand on both sides of the free.
    bool subpatcher = hub && hosted && hosted != box && object_subpatcher(hosted, &index, nullptr);
    if (subpatcher)
        object_method(hub, sym("logdeletions"));
    free_box(x, box);
    if (subpatcher)
        object_method(hub, sym("prunedeletions"));

    // Cords from the caller's dictionary are dropped, so the paste connects only what was bagged
    // from the old box.
    dictionary_deleteentry(top, sym("lines"));
    // The owned flag passes the dictionaries to the array object, so only the memory that carried
    // them is freed here; if no array is made, the dictionaries must be freed too.
    if (t_atomarray *lines = atomarray_newflags(ncords, cords, ATOMARRAY_FLAG_OWNED)) {
        dictionary_appendatomarray(top, sym("lines"), reinterpret_cast<t_object *>(lines));
        sysmem_freeptr(cords);
    } else {
        free_line_dictionaries(ncords, cords);
    }
    // The old box is gone by now, so it no longer holds the id and name that the pasted one
    // brings.
    jpatcher_pastefromdictionary(&x->p_ob, top);
    object_free(top);
    return result;
}

/* Messages. */

long jpatcher_remove(t_jpatcher *x, t_symbol *, long argc, t_atom *argv)
{
    if (argc <= 0 || !argv || msg_debug_intraceloop())
        return -1;
    for (t_object *box : named_boxes(x, argc, argv))
        free_box(x, box);
    return 0;
}

// Takes the box itself, not a name; null or a box of another patcher is ignored.
void jpatcher_deleteobj(t_jpatcher *x, t_object *box)
{
    if (box && jbox_get_patcher(box) == &x->p_ob)
        free_box(x, box);
}

long jpatcher_replace(t_jpatcher *x, t_symbol *, long argc, t_atom *argv)
{
    t_object *top = interface_jpatcher_get_toppatcher(&x->p_ob);
    t_object *hub = parameter_get_hub_for_patcher(top ? top : &x->p_ob, 0);
    t_dictionary *given = argc >= 2 ? object_dictionaryarg(1, argv) : nullptr;
    if (!given)
        return -1;
    // The flag is optional and is known by its type. A dictionary followed by 1 a b keeps the
    // attributes and replaces a and b, while a dictionary followed by a b starts with the names at
    // index 1.
    long next = 1;
    bool keepattrs = false;
    if (atom_gettype(argv + 1) == ATOM_LONG) {
        keepattrs = atom_getlong(argv + 1) != 0;
        next = 2;
    }
    // Checked once before a box is touched, so a dictionary without a box changes nothing; boxd
    // itself is not used further.
    t_dictionary *boxd = nullptr;
    if (t_zov_err err = first_box_dictionary(given, &boxd); err != ERR_NONE)
        return err;
    long result = 0;
    for (t_object *box : named_boxes(x, argc - next, argv + next))
        result = replace_one(x, hub, given, box, keepattrs);
    return result;
}

// The caller owns the array and the dictionaries in it. Both outputs are cleared first, so a
// failure leaves 0 and null.
long jpatcher_baglines(t_jpatcher *x, t_object *box, long *count, t_atom **out)
{
    if (!count || !out)
        return -1;
    *count = 0;
    *out = nullptr;
    return bag_lines(x, box, count, out);
}

long jpatcher_restorelines(t_jpatcher *x, long count, t_atom *cords)
{
    if (count <= 0 || !cords)
        return -1;
    for (long i = 0; i < count; ++i) {
        t_atom r;
        // The reply is not looked at, so 0 means that each cord was sent, not that each was
        // connected. The array stays the caller's.
        object_method_typed(x, sym("newpatchline"), 1, cords + i, &r);
    }
    return 0;
}

// The patcher, then every subpatcher inside it, each before its own contents.
void set_abstraction(t_jpatcher *x, char flag)
{
    // The lambda captures nothing, so it can pass as a plain function pointer; the flag travels
    // through arg.
    auto set = [](t_object *p, void *arg) -> long {
        jpatcher_cast(p)->p_abstraction = *static_cast<char *>(arg);
        return 0;
    };
    jpatcher_traverse(&x->p_ob, set, &flag, nullptr);
}

void jpatcher_setclass(t_jpatcher *x)
{
    set_abstraction(x, 1);
}

void jpatcher_clearclass(t_jpatcher *x)
{
    set_abstraction(x, 0);
}

}

void jpatcher_boxmethods_init(t_class *c)
{
    // Messages registered with ATOM_VARARGS receive a symbol, a count and atoms. The ATOM_PRIVATE
    // ones take C arguments directly, so their callers must match the signatures exactly.
    class_addmethod(c, fn_cast<method>(jpatcher_remove), "remove", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(jpatcher_deleteobj), "deleteobj", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jpatcher_replace), "replace", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(jpatcher_baglines), "baglines", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jpatcher_restorelines), "restorelines", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jpatcher_setclass), "setclass", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jpatcher_clearclass), "clearclass", ATOM_PRIVATE, 0);
}

extern "C" {

long jpatcher_linestodictionaries(t_object *patcher, long count, t_atom *cords, t_atom **out)
{
    if (!cords || !out || count <= 0)
        return -1;
    // Cleared memory matters: an entry skipped below stays an empty atom, and the others keep the
    // index of their cord.
    auto *av = static_cast<t_atom *>(sysmem_newptrclear(static_cast<t_ptr_size>(count * sizeof(t_atom))));
    if (!av)
        return -1;
    t_symbol *patchline = sym("patchline");
    for (long i = 0; i < count; ++i) {
        t_object *o = atom_gettype(cords + i) == ATOM_OBJECT
                          ? jpatcher_objectformoniker(patcher, static_cast<t_object *>(atom_getobj(cords + i)))
                          : nullptr;
        t_jpatchline *l = jpatchline_cast(o);
        t_dictionary *inner = l ? dictionary_new() : nullptr;
        t_dictionary *outer = inner ? dictionary_new() : nullptr;
        // Reached when the atom is not a cord or a dictionary could not be made; an inner one made
        // without its outer is freed here.
        if (!outer) {
            if (inner)
                object_free(inner);
            continue;
        }
        // The cord writes itself into the inner dictionary, which then belongs to the outer one;
        // freeing the outer is enough.
        object_method(l, _sym_appendtodictionary, inner);
        dictionary_appenddictionary(outer, patchline, reinterpret_cast<t_object *>(inner));
        atom_setobj(av + i, outer);
    }
    *out = av;
    return 0;
}

}
