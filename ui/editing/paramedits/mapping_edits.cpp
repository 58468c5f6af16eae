// Mapping edits of the patcher's parameter mappings: the undo step is built
// from the mappings before the change, the do step after it. A caller that
// already made the change records it without carrying it out again.
#include "ui/editing/paramedits/paramedits.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/dictionary.h"
#include "zov/jpatchercontroller.h"
#include "zov/parameter_map.h"

namespace {

using namespace zov_editing;

// Applies changes to the patcher's parameter mappings and records the inverse of each as a
// controller invocation holding dictionaries. Arguments arrive as object atoms, which dict_at
// checks before use; the C entry points either wrap their dictionaries the same way or check them
// directly. Each edit runs from begin through the undo step, the change and the do step to end.
// The invocations own their dictionaries, so the caller's are cloned into them.
t_dictionary *dict_at(long ac, t_atom *av, long i)
{
    if (i >= ac || atom_gettype(av + i) != ATOM_OBJECT)
        return nullptr;
    auto *o = static_cast<t_object *>(atom_getobj(av + i));
    return o && object_classname(o) == gensym("dictionary") ? reinterpret_cast<t_dictionary *>(o) : nullptr;
}

// The invocation frees what its atoms hold, so it gets a clone and the caller keeps its own
// dictionary.
t_atom copy_of(t_dictionary *d)
{
    t_atom a;
    atom_setobj(&a, dictionary_clone(d));
    return a;
}

// Hands d over without cloning. Use it just for a dictionary made for the invocation; the caller
// must not free it afterwards.
t_atom owned(t_dictionary *d)
{
    t_atom a;
    atom_setobj(&a, d);
    return a;
}

// Returns whether a transaction was started. The caller keeps that answer and passes it to end, so
// both agree even if the recording state changes in between.
bool begin(t_jpatchercontroller *x, t_symbol *key)
{
    if (!recording(x))
        return false;
    jpatchercontroller_begintransaction_localized(&x->ob, key);
    if (x->open)
        x->open->category = gensym("parameter_map");
    return true;
}

void end(t_jpatchercontroller *x, bool recorded)
{
    if (recorded)
        jpatchercontroller_endtransaction(&x->ob);
}

// Replaces the mappings with those in d. The inverse cannot be worked out from d, so the complete
// current state is written to a new dictionary first.
void *state_message(t_jpatchercontroller *x, t_symbol *s, long ac, t_atom *av)
{
    t_dictionary *d = dict_at(ac, av, 0);
    if (!d || !x->patcher)
        return as_result(-1);
    const bool recorded = begin(x, s);
    if (recorded) {
        t_dictionary *before = dictionary_new();
        parameter_map_appendtodictionary(x->patcher, before);
        // The fresh dictionary now belongs to the invocation, which is why it is neither cloned
        // nor freed here.
        record_undo(x, controller_invocation(x, "mapping_state", {owned(before)}));
    }
    parameter_map_fromdictionary_direct(x->patcher, d, 1);
    if (recorded)
        record_do(x, controller_invocation(x, "mapping_state", {copy_of(d)}));
    end(x, recorded);
    return as_result(0);
}

// The undo is the same message with its two dictionaries swapped: for a change from A to B it
// carries B, A. The pair is recorded whatever doupdate returns.
void *update_message(t_jpatchercontroller *x, t_symbol *s, long ac, t_atom *av)
{
    t_dictionary *before = dict_at(ac, av, 0), *after = dict_at(ac, av, 1);
    if (!before || !after || !x->patcher)
        return as_result(-1);
    const bool recorded = begin(x, s);
    if (recorded)
        record_undo(x, controller_invocation(x, "mapping_update", {copy_of(after), copy_of(before)}));
    const long r = parameter_map_doupdate_direct(x->patcher, before, after);
    if (recorded)
        record_do(x, controller_invocation(x, "mapping_update", {copy_of(before), copy_of(after)}));
    end(x, recorded);
    return as_result(r);
}

// Create (Create true) or delete one mapping; carried out unless told not.
template <bool Create>
long create_or_delete(t_jpatchercontroller *x, t_dictionary *mapping, bool carry)
{
    // Create and delete undo each other with the same mapping, so one template covers both by
    // swapping the two names.
    const char *self = Create ? "mapping_create" : "mapping_delete";
    const char *inverse = Create ? "mapping_delete" : "mapping_create";
    const bool recorded = begin(x, gensym(self));
    if (recorded)
        record_undo(x, controller_invocation(x, inverse, {copy_of(mapping)}));
    // Stays 0 when the change is not carried out, so a caller that just records gets success.
    long r = 0;
    if (carry)
        r = Create ? parameter_map_docreate_direct(x->patcher, mapping)
                   : parameter_map_dodelete_direct(x->patcher, mapping);
    if (recorded)
        record_do(x, controller_invocation(x, self, {copy_of(mapping)}));
    end(x, recorded);
    return r;
}

// The message form carries the change out, as a recorded step that merely recorded would have no
// effect when invoked.
template <bool Create>
void *create_or_delete_message(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av)
{
    t_dictionary *d = dict_at(ac, av, 0);
    if (!d || !x->patcher)
        return as_result(-1);
    return as_result(create_or_delete<Create>(x, d, true));
}

}

namespace zov_editing {

// The names must stay equal to the strings in the recorded invocations.
void register_mapping_messages(t_class *c)
{
    class_addmethod(c, fn_cast<method>(state_message), "mapping_state", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(update_message), "mapping_update", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(create_or_delete_message<false>), "mapping_delete", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(create_or_delete_message<true>), "mapping_create", ATOM_VARARGS, 0);
}

}

extern "C" {

// A null d is sent as zero atoms, so dict_at stops at its range test and the result is -1.
long jpatchercontroller_mapping_state(t_object *c, t_dictionary *d)
{
    t_jpatchercontroller *x = controller_cast(c);
    if (!x)
        return -1;
    t_atom a;
    atom_setobj(&a, d);
    return static_cast<long>(reinterpret_cast<t_ptr_int>(state_message(x, gensym("mapping_state"), d ? 1 : 0, &a)));
}

// A null dictionary becomes an object atom holding null, which dict_at turns down, so the result
// is -1 as well.
long jpatchercontroller_mapping_update(t_object *c, t_dictionary *before, t_dictionary *after)
{
    t_jpatchercontroller *x = controller_cast(c);
    if (!x)
        return -1;
    t_atom av[2];
    atom_setobj(av, before);
    atom_setobj(av + 1, after);
    return static_cast<long>(reinterpret_cast<t_ptr_int>(update_message(x, gensym("mapping_update"), 2, av)));
}

// Calls the template directly, past the checks in create_or_delete_message, so patcher and mapping
// are tested here. With carryout 0 the pair is recorded and the mappings are left alone.
long jpatchercontroller_mapping_create(t_object *c, t_dictionary *mapping, long carryout)
{
    t_jpatchercontroller *x = controller_cast(c);
    if (!x || !x->patcher || !mapping)
        return -1;
    return create_or_delete<true>(x, mapping, carryout != 0);
}

// Same contract as the create call: carryout 0 suits a caller that has already removed the
// mapping.
long jpatchercontroller_mapping_delete(t_object *c, t_dictionary *mapping, long carryout)
{
    t_jpatchercontroller *x = controller_cast(c);
    if (!x || !x->patcher || !mapping)
        return -1;
    return create_or_delete<false>(x, mapping, carryout != 0);
}

}
