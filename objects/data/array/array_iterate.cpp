// array.filter, array.some, array.every, array.map and array.reduce: each
// element (and its index) goes out to the patcher, whose answer comes back
// into inlet 1 at once, later, or from another thread; the iteration waits
// for it.
#include "objects/data/array/array_family.h"

#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/inlet.h"
#include "zov/outlet.h"
#include "zov/outlet_atoms.h"

#include <cstddef>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

namespace dataobj::arrays {

namespace {

// Walks a private copy of the input as a state machine that can pause after each element.
// iterate_bang makes the copy and enters run, which sends a step, takes the answer if it came
// during the sending and otherwise returns. A late answer is stored by iterate_in1 or
// iterate_atomproc, which enter run again on the thread that brought it. finish turns the
// collected answers into the result. One mutex guards the shared state and is let go while outlets
// send; a changed generation tells a sender that its iteration was replaced.
enum mode : char { filter = 0, some = 1, every = 2, map = 3, reduce = 4 };

// Atoms that hold one reference to each object in them.
struct held_atoms {
    std::vector<t_atom> atoms;
    // Do not copy a filled held_atoms: the copy would take no references, yet release them a
    // second time.
    ~held_atoms() { clear(); }
    void clear()
    {
        for (const t_atom &a : atoms)
            if (t_object *o = object_of(&a))
                object_release(o);
        atoms.clear();
    }
};

// Clears the atom too, so that releasing it again finds no object.
void release_atom(t_atom &a)
{
    if (t_object *o = object_of(&a))
        object_release(o);
    a = t_atom{};
}

// Owns the objects it names, so deleting it is the whole clean-up.
struct iteration {
    // The elements as they stood at the bang; later changes to the input array do not reach this
    // walk.
    held_atoms copy;
    // Entry i answers copy.atoms[i]; finish relies on the two running in step.
    std::vector<char> passed;  // filter family
    held_atoms results;        // map: one per element
    t_atom accumulator{};      // reduce: the answer to the previous step
    // While false, run sends the initial value in place of the accumulator.
    bool have_accumulator = false;
    // Elements answered so far, hence also the index of the one going out.
    long index = 0;
    ~iteration() { release_atom(accumulator); }
};

struct t_iterate {
    t_object ob;
    char mode;
    void *index_outlet;
    void *value_outlet;
    void *acc_outlet;    // reduce
    void *result_outlet; // some, every, reduce
    // Guards the iteration, the pending answer and the flags. It is taken before a value_lock
    // where both are needed; the reverse order could block two threads against each other.
    std::recursive_mutex *mutex;
    // Null while nothing is being iterated; answers are then ignored.
    iteration *state;
    long generation;
    long pending_int; // filter family: -1 waiting
    t_atom pending;   // map, reduce: type 0 while waiting
    // True while pending owns its atom; take_answer clears it when the atom moves on.
    bool have_pending;
    // Set while run is inside its outlet calls. An answer arriving then is just stored, and that
    // run picks it up.
    char sending;
    t_atom initial; // reduce
};

t_class *s_filter, *s_some, *s_map, *s_reduce;

using lock_t = std::unique_lock<std::recursive_mutex>;

// The answer rule: one plain atom as it is; one object as a clone; else a
// nested array of clones.
t_atom answer_atom(long ac, t_atom *av, long kind)
{
    // The atom returned owns one reference to its object, if it has one; the caller has to keep or
    // release it.
    t_atom a{};
    if (ac == 1 && !object_of(av) && kind < ARRAYOBJ_KIND_DICTIONARY) {
        a = av[0];
        return a;
    }
    // If cloning fails, control falls through and the answer is wrapped in an array.
    if (ac == 1 && object_of(av)) {
        if (void *c = object_clone(object_of(av))) {
            atom_setobj(&a, c);
            return a;
        }
    }
    // An answer of 1 2 3 becomes one array atom, so map keeps one result per element; an empty
    // answer gives an empty array.
    t_atomarray *nested = atomarray_newflags(0, nullptr, 3);
    if (nested && ac > 0 && av)
        atomarray_setatoms_clone(nested, ac, av);
    if (nested)
        atom_setobj(&a, nested);
    else
        atom_setlong(&a, 0);
    return a;
}

void send_prepared(void *outlet, const t_atom *a)
{
    t_atom p;
    t_object *held = nullptr;
    // An object handed back in held has to outlive the send, so it is released after it.
    arrayobj_prep_atom_for_output(const_cast<t_atom *>(a), &p, 0, &held);
    send_element(outlet, &p);
    if (held)
        object_release(held);
}

bool has_answer(t_iterate *x)
{
    // Relies on the order of the enum: the modes below map are answered by an integer, map and
    // reduce by an atom.
    return x->mode >= map ? x->have_pending : x->pending_int >= 0;
}

void clear_pending(t_iterate *x)
{
    x->pending_int = -1;
    if (x->have_pending)
        release_atom(x->pending);
    x->have_pending = false;
}

void abandon(t_iterate *x)
{
    // Call with the mutex held. A run that is sending finds the generation changed when it locks
    // again and leaves without touching anything, so sending is reset here on its behalf.
    ++x->generation;
    delete x->state;
    x->state = nullptr;
    clear_pending(x);
    x->sending = 0;
}

// The answer for the current step taken into the state.
void take_answer(t_iterate *x)
{
    iteration &it = *x->state;
    if (x->mode < map) {
        it.passed.push_back(x->pending_int ? 1 : 0);
    } else if (x->mode == map) {
        it.results.atoms.push_back(x->pending);
        // The reference moves into results; were the flag left set, clear_pending below would
        // release the object.
        x->have_pending = false;
    } else {
        // Drops the reference to the previous accumulator before the answer, with its own
        // reference, takes its place.
        release_atom(it.accumulator);
        it.accumulator = x->pending;
        it.have_accumulator = true;
        x->have_pending = false;
    }
    clear_pending(x);
    ++it.index;
}

void finish(t_iterate *x, lock_t &hold)
{
    std::unique_ptr<iteration> it(x->state);
    // From here on the object counts as idle, so a bang set off by the output starts a new walk
    // without deleting this one.
    x->state = nullptr;
    if (x->mode == filter || x->mode == map) {
        {
            value_lock l(&x->ob);
            if (t_atomarray *out = l.out(0)) {
                if (x->mode == map) {
                    // out_set and out_append add references of their own, so the output keeps its
                    // objects when the iteration is destroyed.
                    out_set(out, static_cast<long>(it->results.atoms.size()), it->results.atoms.data());
                } else {
                    atomarray_dispose_nolock(out);
                    for (size_t i = 0; i < it->passed.size(); ++i)
                        if (it->passed[i])
                            out_append(out, 1, &it->copy.atoms[i]);
                }
            }
        }
        // Unlocked first, because releasing objects and sending can run other objects' code, which
        // may come back here.
        hold.unlock();
        it.reset();
        arrayobj_outlet_send(&x->ob, 0);
        return;
    }
    hold.unlock();
    // The accumulator is the last answer; there is at least one, as iterate_bang starts no empty
    // walk.
    if (x->mode == reduce) {
        outlet_atoms_ext(x->result_outlet, 1, &it->accumulator, 1);
        return;
    }
    // Answers 1 0 1 give 1 for some and 0 for every. The result is formed when all elements have
    // been answered; there is no early end.
    long result = x->mode == some ? 0 : 1;
    for (char p : it->passed)
        result = x->mode == some ? (result || p) : (result && p);
    outlet_int(x->result_outlet, result);
}

// Sends the current step and goes on while answers are there.
void run(t_iterate *x, lock_t &hold)
{
    // Enter with the mutex held. Answers given during the send are taken by the next pass of the
    // loop and not by recursion, so a long array does not deepen the stack.
    const long generation = x->generation;
    while (x->state) {
        iteration &it = *x->state;
        // Entered from a late answer, the first pass takes it here; entered from a bang there is
        // none, as abandon cleared it.
        if (has_answer(x))
            take_answer(x);
        if (it.index >= static_cast<long>(it.copy.atoms.size())) {
            finish(x, hold);
            return;
        }
        const long i = it.index;
        const t_atom element = it.copy.atoms[static_cast<size_t>(i)];
        t_atom acc{};
        // Elements 5 6, initial value 0 and a patcher that adds: 0 goes out with 5 and 5 comes
        // back, then 5 goes out with 6 and 11 comes back, which finish puts out.
        const bool send_initial = x->mode == reduce && !it.have_accumulator;
        if (x->mode == reduce)
            acc = send_initial ? x->initial : it.accumulator;
        // The sent accumulator stays alive through its own reference.
        if (t_object *o = object_of(&acc))
            object_retain(o);
        // Raised before the unlock; otherwise an answer from another thread could slip in between
        // and start a second run.
        x->sending = 1;
        hold.unlock();
        // Index, then value, then accumulator: a patcher that answers on the last of them has
        // already received the others.
        outlet_int(x->index_outlet, i);
        send_prepared(x->value_outlet, &element);
        if (x->mode == reduce) {
            if (send_initial)
                outlet_atoms(x->acc_outlet, 1, &acc);
            else
                send_prepared(x->acc_outlet, &acc);
        }
        release_atom(acc);
        hold.lock();
        // Checked before anything else is touched: after a bang or cancel the flag may belong to a
        // newer iteration, and it refers to a deleted one.
        if (x->generation != generation)
            return;
        x->sending = 0;
        // The state stays in place, and the next answer enters run again.
        if (!has_answer(x))
            return;
    }
}

void iterate_bang(t_iterate *x)
{
    lock_t hold(*x->mutex);
    // A bang during an iteration drops it without a result and starts over.
    abandon(x);
    auto it = std::make_unique<iteration>();
    {
        // Held just for the copying; the walk may wait for answers indefinitely and must not keep
        // the values locked.
        value_lock l(&x->ob);
        if (t_atomarray *in = l.in(0)) {
            it->copy.atoms.assign(in->av, in->av + in->ac);
            retain_objects(static_cast<long>(in->ac), in->av);
        }
    }
    // An empty input puts out nothing in any mode, and the former output array of filter and map
    // is left as it was.
    if (it->copy.atoms.empty())
        return;
    x->state = it.release();
    run(x, hold);
}

void iterate_in1(t_iterate *x, t_atom_long answer)
{
    lock_t hold(*x->mutex);
    // Each step takes one answer: a second one before the first is used is dropped.
    if (!x->state || has_answer(x))
        return;
    // Reduced to 0 or 1, as a negative number would read as still waiting.
    x->pending_int = answer != 0;
    if (!x->sending)
        run(x, hold);
}

t_zov_err iterate_atomproc(t_iterate *x, long ac, t_atom *av, long kind)
{
    // Inlet 0 takes the input array in the default way; whatever arrives at inlet 1 is an answer
    // and is not stored in its slot.
    if (proxy_getinlet(&x->ob) != 1)
        return arrayobj_atomproc_default(&x->ob, ac, av, kind);
    lock_t hold(*x->mutex);
    // Tested before answer_atom, so a dropped answer leaves no clone behind to release.
    if (!x->state || has_answer(x))
        return ERR_NONE;
    x->pending = answer_atom(ac, av, kind);
    x->have_pending = true;
    if (!x->sending)
        run(x, hold);
    return ERR_NONE;
}

void iterate_cancel(t_iterate *x)
{
    lock_t hold(*x->mutex);
    abandon(x);
}

void *iterate_new(t_symbol *s, long ac, t_atom *av)
{
    const char m = s == gensym("array.some")    ? some
                   : s == gensym("array.every") ? every
                   : s == gensym("array.map")   ? map
                   : s == gensym("array.reduce") ? reduce
                                                 : filter;
    t_class *c = m == filter ? s_filter : (m == some || m == every) ? s_some : m == map ? s_map : s_reduce;
    auto *x = static_cast<t_iterate *>(object_alloc(c));
    if (!x)
        return nullptr;
    x->mode = m;
    // The mutex and a valid initial atom must exist before the attributes are processed, because
    // initial_set locks the one and releases the other.
    x->mutex = new std::recursive_mutex;
    x->pending_int = -1;
    atom_setlong(&x->initial, 0);
    // Outlets go to the front as they are made: right to left.
    if (m < map)
        intin(x, 1);
    x->index_outlet = intout(x);
    x->value_outlet = outlet_new(x, nullptr);
    if (m == reduce)
        x->acc_outlet = outlet_new(x, nullptr);
    if (m == some || m == every || m == reduce)
        x->result_outlet = outlet_new(x, nullptr);
    // Follows the other outlets, so that the array outlet of filter and map ends up leftmost.
    setup_object(&x->ob);
    if (m == map || m == reduce)
        attr_args_process(x, ac, av);
    return x;
}

void iterate_free(t_iterate *x)
{
    delete x->state;
    // Without the flag an atom that take_answer has already moved on would be released twice.
    if (x->have_pending)
        release_atom(x->pending);
    release_atom(x->initial);
    delete x->mutex;
}

t_zov_err initial_get(t_iterate *x, void *, long *ac, t_atom **av)
{
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != ERR_NONE)
        return ERR_NO_MEMORY;
    (*av)[0] = x->initial;
    *ac = 1;
    return ERR_NONE;
}

t_zov_err initial_set(t_iterate *x, void *, long ac, t_atom *av)
{
    t_atom next;
    if (ac <= 0 || !av)
        atom_setlong(&next, 0);
    else
        next = answer_atom(ac, av, ARRAYOBJ_KIND_LIST);
    // The clone is made before locking, so just the exchange is guarded. A reduce past its first
    // step goes on with its own accumulator.
    lock_t hold(*x->mutex);
    release_atom(x->initial);
    x->initial = next;
    return ERR_NONE;
}

void some_helpname(t_iterate *x, char *s)
{
    std::snprintf(s, 512, "%s", x->mode == every ? "array.every" : "array.some");
}

void some_assist(t_iterate *x, void *, long io, long index, char *s)
{
    if (io == 1)
        std::snprintf(s, 512, "%s", index == 0 ? "array in" : "test response (0/1)");
    else if (index == 0)
        std::snprintf(s, 512, "%s of input array pass%s test (0/1)",
                      x->mode == every ? "every element" : "some elements", x->mode == every ? "es" : "");
    else
        std::snprintf(s, 512, "%s", index == 1 ? "element value" : "element index");
}

void map_assist(t_iterate *x, void *, long io, long index, char *s)
{
    // Both tables run from the left outlet; index is checked against their lengths below.
    static const char *const map_out[] = {"mapped array out", "element value", "element index"};
    static const char *const reduce_out[] = {"reduced value out", "accumulated value", "element value",
                                             "element index"};
    if (io == 1)
        std::snprintf(s, 512, "%s", index == 0 ? "array in" : x->mode == map ? "map response" : "reduce response");
    else if (x->mode == map && index < 3)
        std::snprintf(s, 512, "%s", map_out[index]);
    else if (x->mode == reduce && index < 4)
        std::snprintf(s, 512, "%s", reduce_out[index]);
}

// int_answers suits classes whose inlet 1 was made by intin; the others receive answers through
// iterate_atomproc.
void add_iteration_methods(t_class *c, bool int_answers)
{
    if (int_answers)
        class_addmethod(c, as_method(iterate_in1), "in1", ATOM_LONG, 0);
    class_addmethod(c, as_method(iterate_cancel), "cancel", 0);
}

}

void iterate_init()
{
    // The counts cover the array inlet and outlet; iterate_new adds the answer inlet and the
    // element outlets.
    s_filter = begin_class("array.filter", as_method(iterate_new), as_method(iterate_free), sizeof(t_iterate), 1, 1,
                           as_method(iterate_bang), {"array in", "filter inclusion response (0/1)"},
                           {"filtered array out", "element value", "element index"});
    add_iteration_methods(s_filter, true);
    finish(s_filter);

    // No output array is counted, as the result is a plain integer sent by finish.
    s_some = begin_class("array.some", as_method(iterate_new), as_method(iterate_free), sizeof(t_iterate), 1, 0,
                         as_method(iterate_bang), {}, {});
    class_addmethod(s_some, as_method(some_assist), "assist", ATOM_PRIVATE, 0);
    class_addmethod(s_some, as_method(some_helpname), "helpname", ATOM_PRIVATE, 0);
    add_iteration_methods(s_some, true);
    finish(s_some, {"array.every"});

    // Answers of any kind arrive at a value inlet 1 through the atom procedure.
    s_map = begin_class("array.map", as_method(iterate_new), as_method(iterate_free), sizeof(t_iterate), 2, 1,
                        as_method(iterate_bang), {}, {});
    class_addmethod(s_map, as_method(map_assist), "assist", ATOM_PRIVATE, 0);
    class_addmethod(s_map, as_method(iterate_atomproc), "atomproc", ATOM_PRIVATE, 0);
    add_iteration_methods(s_map, false);
    class_addattr(s_map, attribute_new("initial", _sym_atom, 0, as_method(initial_get), as_method(initial_set)));
    add_label(s_map, "initial", "Initial Accumulator Value");
    finish(s_map);
    // array.reduce has no output array: a class of its own over the same code.
    t_class *r = s_reduce = begin_class("array.reduce", as_method(iterate_new), as_method(iterate_free), sizeof(t_iterate), 2,
                             0, as_method(iterate_bang), {}, {});
    class_addmethod(r, as_method(map_assist), "assist", ATOM_PRIVATE, 0);
    class_addmethod(r, as_method(iterate_atomproc), "atomproc", ATOM_PRIVATE, 0);
    add_iteration_methods(r, false);
    class_addattr(r, attribute_new("initial", _sym_atom, 0, as_method(initial_get), as_method(initial_set)));
    add_label(r, "initial", "Initial Accumulator Value");
    finish(r);
}

}
