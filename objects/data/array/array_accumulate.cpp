// Arrays kept between inputs: push/pop/shift/unshift, the sliding window of
// stream/tuplewise, and group. The kept array is the output array itself.
#include "objects/data/array/array_family.h"

#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/inlet.h"
#include "zov/outlet.h"
#include "zov/outlet_atoms.h"
#include "zov/post.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

namespace dataobj::arrays {

namespace {

// Takes the atom at i out of a without freeing its object.
t_atom take_out(t_atomarray *a, long i)
{
    // Needs 0 <= i < ac. From 10, 20, 30 with i = 1 the memmove shifts one atom (3 - 1 - 1), the
    // last slot is cleared and ac becomes 2, leaving 10, 30. The object in the atom now belongs to
    // the caller, who stores it or passes it to free_atom.
    t_atom taken = a->av[i];
    const long n = static_cast<long>(a->ac);
    std::memmove(a->av + i, a->av + i + 1, static_cast<size_t>(n - i - 1) * sizeof(t_atom));
    a->av[n - 1] = t_atom{};
    a->ac = n - 1;
    return taken;
}

void free_atom(t_atom &a)
{
    if (t_object *o = object_of(&a))
        object_free(o);
    a = t_atom{};
}

// ---- push, pop, unshift, shift ----

enum push_mode : char { push = 0, pop = 1, unshift = 2, shift = 3 };

// right_pending means the right input has yet to replace the kept array, left_pending that the
// left input has yet to be added, and right_last that the right inlet was the last to receive.
// push_atomproc sets them and push_bang uses them up.
struct t_push {
    t_object ob;
    char mode;
    char wrapmode;
    char right_pending;
    char right_last;
    char left_pending;
    void *element_outlet;
    void *empty_outlet;
};

t_class *s_push;

void *push_new(t_symbol *s, long ac, t_atom *av)
{
    auto *x = static_cast<t_push *>(object_alloc(s_push));
    if (!x)
        return nullptr;
    x->mode = s == gensym("array.pop") ? pop : s == gensym("array.unshift") ? unshift : s == gensym("array.shift") ? shift : push;
    setup_object(&x->ob);
    if (x->mode == pop || x->mode == shift) {
        // Outlets are made from right to left, so the array is outlet 2, the element 1 and the
        // empty bang 0, the numbering push_assist goes by.
        x->element_outlet = outlet_new(x, nullptr);
        x->empty_outlet = outlet_new(x, nullptr);
        hide_attributes(&x->ob, {"wrapmode"});
    }
    attr_args_process(x, ac, av);
    return x;
}

t_zov_err push_atomproc(t_push *x, long ac, t_atom *av, long kind)
{
    const bool right = proxy_getinlet(&x->ob) == 1;
    if (right) {
        x->right_pending = x->right_last = 1;
        x->left_pending = 0;
    } else {
        // right_pending is left alone here: a bang after right and then left input first loads the
        // right array and then adds the left one.
        x->right_last = 0;
        x->left_pending = 1;
        if (x->mode == pop) {
            object_warn(&x->ob, "only accepts bang or 'clear' in left inlet");
            return ERR_NONE;
        }
        if (x->mode == shift)
            return ERR_NONE;
    }
    if (!x->wrapmode)
        return arrayobj_atomproc_default(&x->ob, ac, av, kind);
    // One nested array holding copies of the atoms.
    t_atomarray *nested = atomarray_newflags(0, nullptr, 3);
    if (!nested)
        return ERR_NO_MEMORY;
    if (ac > 0 && av)
        atomarray_setatoms_clone(nested, ac, av);
    // With wrapmode on, the input 1 2 3 becomes a single element, the array 1 2 3, so a push makes
    // the kept array longer by one and not by three.
    t_atom a;
    atom_setobj(&a, nested);
    t_zov_err err = arrayobj_atomproc_default_impl(&x->ob, 1, &a, kind, 0);
    return err;
}

// Works in a fixed order under the lock: reload the kept array if the right input is pending, take
// an element or add the left atoms, empty the left input. With 1, 2 from the right and 3 from the
// left, push gives 1, 2, 3 and unshift 3, 1, 2. A following 4 is added to that result, since the
// kept array stays in place.
void push_bang(t_push *x)
{
    t_atom held{};
    bool took = false;
    {
        value_lock l(&x->ob);
        t_atomarray *left = l.in(0), *right = l.in(1), *kept = l.out(0);
        if (!left || !right || !kept)
            return;
        bool emptied = false;
        if (x->right_pending) {
            // Nothing came in on the left since the right input, so the left atoms are out of date
            // and must go before the adding step sees them.
            if (x->right_last) {
                atomarray_dispose_nolock(left);
                x->left_pending = x->right_last = 0;
                emptied = true;
            }
            const long n = static_cast<long>(right->ac);
            if (t_atom *dst = out_begin(kept, n))
                out_commit(kept, convertatoms_impl(n, right->av, dst, true));
            // Only the flag is cleared, not the right array, so it is loaded once and later bangs
            // go on from the kept array.
            x->right_pending = 0;
        }
        if ((x->mode == pop || x->mode == shift) && kept->ac > 0) {
            held = take_out(kept, x->mode == pop ? static_cast<long>(kept->ac) - 1 : 0);
            took = true;
        }
        if ((x->mode == push || x->mode == unshift) && x->left_pending && left->ac > 0) {
            const long n = static_cast<long>(left->ac);
            if (x->mode == push) {
                out_append(kept, n, left->av);
            } else {
                // The prepending path counts the added references itself, because disposing of the
                // left input below gives up the ones it holds.
                retain_objects(n, left->av);
                atomarray_prependatoms_nolock(kept, n, left->av);
            }
        }
        if (!emptied) {
            atomarray_dispose_nolock(left);
            x->left_pending = x->right_last = 0;
        }
    }
    // The block above has ended and with it the lock, so receivers may send back into this object.
    // The array goes first, then the element or the empty bang, from right to left.
    arrayobj_outlet_send(&x->ob, 0);
    if (x->mode != pop && x->mode != shift)
        return;
    if (took) {
        outlet_atoms_ext(x->element_outlet, 1, &held, 1);
        free_atom(held);
    } else {
        outlet_bang(x->empty_outlet);
    }
}

void push_clear(t_push *x)
{
    value_lock l(&x->ob);
    if (l.in(1))
        atomarray_dispose_nolock(l.in(1));
    if (l.out(0))
        atomarray_dispose_nolock(l.out(0));
    // Makes the next bang reload from the emptied right array and drop the left one, so the kept
    // array stays empty. New left input resets right_last and is then added to an empty array.
    x->right_pending = x->right_last = 1;
}

void push_helpname(t_push *x, char *s)
{
    // Indexed by mode, so the order has to follow push_mode.
    static const char *const names[] = {"array.push", "array.pop", "array.unshift", "array.shift"};
    std::snprintf(s, 512, "%s", names[static_cast<int>(x->mode)]);
}

void push_assist(t_push *x, void *, long io, long index, char *s)
{
    const bool taking = x->mode == pop || x->mode == shift;
    if (io == 1) {
        std::snprintf(s, 512, "%s", index == 0 && taking ? "bang, 'clear' in" : "array in");
        return;
    }
    const char *verb = x->mode == pop ? "popped" : x->mode == shift ? "shifted" : x->mode == push ? "pushed" : "unshifted";
    if (!taking || index == 2)
        std::snprintf(s, 512, "%s array out", verb);
    else if (index == 0)
        std::snprintf(s, 512, "array is empty bang");
    else
        std::snprintf(s, 512, "%s element", verb);
}

// ---- stream, tuplewise ----

struct t_stream {
    t_object ob;
    // The size is the window length and the sign the end where new elements enter. At 3 the inputs
    // 1, 2, 3, 4 give 1 2 3 and then 2 3 4; at -3 they give 3 2 1 and then 4 3 2.
    t_atom_long length;
    void *proxy;
    void *report_outlet;
    t_atom_long counter;
    char tuplewise;
};

t_class *s_stream;

void *stream_new(t_symbol *s, long ac, t_atom *av)
{
    auto *x = static_cast<t_stream *>(object_alloc(s_stream));
    if (!x)
        return nullptr;
    x->tuplewise = s == gensym("array.tuplewise");
    x->proxy = proxy_new(x, 1, nullptr);
    // Made before setup_object, which places the report to the right of the array outlet.
    x->report_outlet = intout(x);
    setup_object(&x->ob);
    if (ac > 0 && (av[0].a_type == ATOM_LONG || av[0].a_type == ATOM_FLOAT))
        x->length = atom_getlong(av);
    return x;
}

void stream_free(t_stream *x)
{
    if (x->proxy)
        object_free(x->proxy);
}

// The report of one step, sent with nothing locked.
void stream_report(t_stream *x, bool full)
{
    // array.stream reports 1 or 0 for each step, array.tuplewise only numbers the full windows,
    // from 0. In both the report goes before the array, right to left.
    if (!x->tuplewise) {
        outlet_int(x->report_outlet, full ? 1 : 0);
    } else if (full) {
        outlet_int(x->report_outlet, x->counter);
        ++x->counter;
    }
    if (full)
        arrayobj_outlet_send(&x->ob, 0);
}

// Moves one element per pass and takes the lock anew each time, so that the report and the window
// go out unlocked in between. An input of three elements thus makes three steps.
void stream_bang(t_stream *x)
{
    bool first = true;
    for (;;) {
        bool full = false;
        {
            value_lock l(&x->ob);
            t_atomarray *in = l.in(0), *window = l.out(0);
            if (!in || !window)
                return;
            const long size = static_cast<long>(x->length < 0 ? -x->length : x->length);
            // On the first pass an empty input reports the window as it stands; on a later one it
            // means the input is used up.
            if (in->ac == 0) {
                if (!first)
                    return;
            } else {
                // The element moves from the input to the window, which
                // then owns it.
                t_atom e = take_out(in, 0);
                if (x->length >= 0) {
                    // Counts on the call having raised ac to the new length, as the element goes
                    // to index ac - 1.
                    if (atomarray_realloc_nolock(window, window->ac + 1, 1, 1) == ERR_NONE)
                        window->av[window->ac - 1] = e;
                    while (window->ac > size) {
                        t_atom gone = take_out(window, 0);
                        free_atom(gone);
                    }
                } else {
                    // This extra reference is balanced by free_atom two lines down, which also
                    // clears the local copy.
                    retain_objects(1, &e);
                    atomarray_prependatoms_nolock(window, 1, &e);
                    free_atom(e);
                    while (window->ac > size) {
                        t_atom gone = take_out(window, static_cast<long>(window->ac) - 1);
                        free_atom(gone);
                    }
                }
            }
            // With a length of 0 each element is dropped again at once and the empty window counts
            // as full.
            full = window->ac == size;
        }
        stream_report(x, full);
        first = false;
    }
}

void stream_clear(t_stream *x)
{
    {
        value_lock l(&x->ob);
        if (l.out(0))
            atomarray_dispose_nolock(l.out(0));
        if (x->tuplewise)
            x->counter = 0;
    }
    // After unlocking: a patch feeding the object back must not wait for it.
    if (!x->tuplewise)
        outlet_int(x->report_outlet, 0);
}

void stream_number(t_stream *x, double v, bool is_float)
{
    if (proxy_getinlet(&x->ob) == 1) {
        // The cast cuts toward zero: 2.9 gives 2 and -2.9 gives -2. Changing the length also
        // clears the window, so no elements gathered under the old length remain.
        x->length = static_cast<t_atom_long>(v);
        stream_clear(x);
        return;
    }
    t_atom a;
    if (is_float)
        atom_setfloat(&a, v);
    else
        atom_setlong(&a, static_cast<t_atom_long>(v));
    arrayobj_setatoms(&x->ob, nullptr, 1, &a, is_float ? ARRAYOBJ_KIND_FLOAT : ARRAYOBJ_KIND_INT);
}

void stream_int(t_stream *x, t_atom_long n)
{
    // Sets the length from the integer itself, without the detour through double that
    // stream_number takes.
    if (proxy_getinlet(&x->ob) == 1) {
        x->length = n;
        stream_clear(x);
        return;
    }
    stream_number(x, static_cast<double>(n), false);
}

void stream_float(t_stream *x, double f)
{
    stream_number(x, f, true);
}

void stream_helpname(t_stream *x, char *s)
{
    std::snprintf(s, 512, "%s", x->tuplewise ? "array.tuplewise" : "array.stream");
}

void stream_assist(t_stream *x, void *, long io, long index, char *s)
{
    if (io == 1)
        std::snprintf(s, 512, "%s", index == 0 ? "array in" : "length in");
    else if (index == 0)
        std::snprintf(s, 512, "streamed array out");
    else if (x->tuplewise)
        std::snprintf(s, 512, "0-based output index since the last clear message was received");
    else
        std::snprintf(s, 512, "1 if %lld elements are defined",
                      static_cast<long long>(x->length < 0 ? -x->length : x->length));
}

// ---- group ----

struct t_group {
    t_object ob;
    // Kept at 0 or above by group_new and group_in1; 0 means no limit.
    t_atom_long size;
};

t_class *s_group;

void *group_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<t_group *>(object_alloc(s_group));
    if (!x)
        return nullptr;
    intin(x, 1);
    setup_object(&x->ob);
    if (ac > 0 && (av[0].a_type == ATOM_LONG || av[0].a_type == ATOM_FLOAT))
        x->size = atom_getlong(av) < 0 ? 0 : atom_getlong(av);
    return x;
}

void group_clear(t_group *x)
{
    value_lock l(&x->ob);
    if (l.in(0))
        atomarray_dispose_nolock(l.in(0));
    if (l.out(0))
        atomarray_dispose_nolock(l.out(0));
}

void group_in1(t_group *x, t_atom_long n)
{
    // Clearing keeps the held remainder shorter than the new size. group_bang tests for an equal
    // count, so with 5 atoms held and a size of 3 it would go from 6 upward and never finish a
    // group.
    x->size = n < 0 ? 0 : n;
    group_clear(x);
}

// Atoms holding one reference to each object.
struct held_list {
    std::vector<t_atom> atoms;
    ~held_list()
    {
        for (const t_atom &a : atoms)
            if (t_object *o = object_of(&a))
                object_release(o);
    }
};

void group_bang(t_group *x)
{
    std::vector<held_list> finished;
    held_list partial;
    {
        value_lock l(&x->ob);
        t_atomarray *in = l.in(0), *out = l.out(0);
        if (!in || !out)
            return;
        // An empty input is the flush: what is held goes out, even if short of a full group, and
        // is then dropped. The lock is let go for the send and taken again for the emptying.
        if (in->ac == 0) {
            l.release();
            arrayobj_outlet_send(&x->ob, 0);
            value_lock again(&x->ob);
            if (again.out(0))
                atomarray_dispose_nolock(again.out(0));
            return;
        }
        // Without a size the atoms just pile up, and nothing is sent until the flush.
        if (x->size == 0) {
            out_append(out, static_cast<long>(in->ac), in->av);
            atomarray_dispose_nolock(in);
            return;
        }
        partial.atoms.assign(out->av, out->av + out->ac);
        retain_objects(static_cast<long>(out->ac), out->av);
        // Goes on from the remainder of earlier inputs. With size 3, 1, 2 held and 3 to 7 coming
        // in, the finished groups are 1 2 3 and 4 5 6, and partial ends as 7. The swap leaves
        // partial empty for the next group.
        for (long i = 0; i < static_cast<long>(in->ac); ++i) {
            retain_objects(1, in->av + i);
            partial.atoms.push_back(in->av[i]);
            if (static_cast<t_atom_long>(partial.atoms.size()) == x->size) {
                finished.emplace_back();
                finished.back().atoms.swap(partial.atoms);
            }
        }
        atomarray_dispose_nolock(in);
    }
    // Each group is put into the output under the lock and sent without it.
    for (const held_list &g : finished) {
        {
            value_lock l(&x->ob);
            out_set(l.out(0), static_cast<long>(g.atoms.size()), g.atoms.data());
        }
        arrayobj_outlet_send(&x->ob, 0);
    }
    // The remainder goes back only after the last send, because the sends use the same output
    // array that holds it between bangs.
    value_lock l(&x->ob);
    out_set(l.out(0), static_cast<long>(partial.atoms.size()), partial.atoms.data());
}

void group_assist(t_group *x, void *, long io, long index, char *s)
{
    if (io == 1 && index == 1)
        std::snprintf(s, 512, "number of elements to group (currently %lld)", static_cast<long long>(x->size));
    else
        std::snprintf(s, 512, "%s", io == 1 ? "array in" : "grouped array");
}

}

void accumulate_init()
{
    // One class serves four names; push_new picks the mode from the name the object was made with,
    // so a new name needs a case there and in push_helpname.
    s_push = begin_class("array.push", as_method(push_new), nullptr, sizeof(t_push), 2, 1, as_method(push_bang), {},
                         {});
    class_addmethod(s_push, as_method(push_assist), "assist", ATOM_PRIVATE, 0);
    class_addmethod(s_push, as_method(push_helpname), "helpname", ATOM_PRIVATE, 0);
    class_addmethod(s_push, as_method(push_atomproc), "atomproc", ATOM_PRIVATE, 0);
    class_addmethod(s_push, as_method(push_clear), "clear", 0);
    add_onoff(s_push, "wrapmode", offsetof(t_push, wrapmode), "Wrap elements in array");
    finish(s_push, {"array.pop", "array.shift", "array.unshift"});

    s_stream = begin_class("array.stream", as_method(stream_new), as_method(stream_free), sizeof(t_stream), 1, 1,
                           as_method(stream_bang), {}, {});
    class_addmethod(s_stream, as_method(stream_assist), "assist", ATOM_PRIVATE, 0);
    class_addmethod(s_stream, as_method(stream_helpname), "helpname", ATOM_PRIVATE, 0);
    class_addmethod(s_stream, as_method(stream_clear), "clear", 0);
    class_addmethod(s_stream, as_method(stream_int), "int", ATOM_LONG, 0);
    class_addmethod(s_stream, as_method(stream_float), "float", ATOM_FLOAT, 0);
    finish(s_stream, {"array.tuplewise"});
}

void group_init()
{
    s_group = begin_class("array.group", as_method(group_new), nullptr, sizeof(t_group), 1, 1,
                          as_method(group_bang), {}, {});
    class_addmethod(s_group, as_method(group_assist), "assist", ATOM_PRIVATE, 0);
    class_addmethod(s_group, as_method(group_clear), "clear", 0);
    // in1 is the message by which the inlet made with intin(x, 1) delivers its number.
    class_addmethod(s_group, as_method(group_in1), "in1", ATOM_LONG, 0);
    finish(s_group);
}

}
