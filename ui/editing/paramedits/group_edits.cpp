// Box-group edits in the patcher's first view. Creating and deleting
// record first; appending and removing act first and record only what
// succeeded. A failed create or append leaves no step at all.
#include "ui/editing/paramedits/paramedits.h"

#include "ui/boxgroup/jboxgroup_internal.h"

#include "core/object/messages/dispatch.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"
#include "zov/sysmem.h"

namespace {

using namespace zov_editing;

// Creates, deletes, extends and shrinks box groups in the patcher's first view and records each
// change as a pair of controller invocations. The C entry points go through send_group to the
// functions that are also registered as class messages. Each message resolves its references to
// boxes for the group code, while the recorded steps carry references made by recorded_references
// from the same input. Create and delete are recorded as each other's inverse, and so are append
// and remove. A transaction opened by begin is closed by either endtransaction or drop.
t_object *first_view(t_jpatchercontroller *x)
{
    return jpatcher_get_firstview(x->patcher);
}

// The referenced boxes as object atoms, in order; unresolved ones left out.
std::vector<t_atom> box_atoms(t_jpatchercontroller *x, long count, t_atom *refs)
{
    // The result can be shorter than count, so its positions need not match those of refs. Code
    // that needs the number of boxes must use the size of this vector.
    std::vector<t_atom> out;
    for (long i = 0; i < count; ++i)
        if (t_object *b = ref_object(x, refs + i)) {
            out.emplace_back();
            atom_setobj(&out.back(), b);
        }
    return out;
}

// Null when no reference can be recorded. record_do and record_undo skip a null, so callers pass
// the result on without a test.
t_invocation *group_invocation(t_jpatchercontroller *x, const char *message, long count, t_atom *refs)
{
    std::vector<t_atom> monikers = recorded_references(x, count, refs);
    return monikers.empty() ? nullptr : controller_invocation(x, message, monikers);
}

// Opens the transaction that the record calls write into. Each path after it has to reach
// endtransaction or drop, or the transaction stays open.
void begin(t_jpatchercontroller *x, const char *key)
{
    jpatchercontroller_begintransaction_localized(&x->ob, gensym(key));
}

// Takes the transaction back without a step (its recordings with it).
void drop(t_jpatchercontroller *x)
{
    jpatchercontroller_wrapper_end(&x->ob, 1);
}

// Needs two boxes after resolution, not just two atoms: three references of which two do not
// resolve leave one entry in boxes. Without a patcher the list stays empty, so the same test also
// keeps first_view from reading a null patcher.
void *create_message(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av)
{
    std::vector<t_atom> boxes = x->patcher ? box_atoms(x, ac, av) : std::vector<t_atom>{};
    if (ac < 2 || zov_boxgroup::boxes_of(static_cast<long>(boxes.size()), boxes.data()).size() < 2)
        return as_result(-1);
    const bool record = recording(x);
    if (record) {
        begin(x, "boxgroup_create");
        // Both steps name the same boxes, since deleting the group undoes creating it.
        record_do(x, group_invocation(x, "boxgroup_create", ac, av));
        record_undo(x, group_invocation(x, "boxgroup_delete", ac, av));
    }
    const long r =
        jboxgroup_newforpatcherview(first_view(x), x->patcher, static_cast<long>(boxes.size()), boxes.data());
    if (record) {
        // The pair was recorded before the outcome was known, so a failure has to take the whole
        // transaction back.
        if (r != 0)
            drop(x);
        else
            jpatchercontroller_endtransaction(&x->ob);
    }
    return as_result(r);
}

// One reference is enough here, unlike create. The result is 0 once the arguments pass, whatever
// delete_groups found.
void *delete_message(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av)
{
    if (!x->patcher || ac < 1)
        return as_result(-1);
    std::vector<t_atom> boxes = box_atoms(x, ac, av);
    const bool record = recording(x);
    if (record) {
        begin(x, "boxgroup_delete");
        record_do(x, group_invocation(x, "boxgroup_delete", ac, av));
        // The undo makes a group again from the references that were passed in, in their order.
        record_undo(x, group_invocation(x, "boxgroup_create", ac, av));
    }
    zov_boxgroup::delete_groups(x->patcher, first_view(x), static_cast<long>(boxes.size()), boxes.data());
    // Run after the groups are gone, and also when nothing is being recorded.
    zov_boxgroup::renumber(x->patcher);
    if (record)
        jpatchercontroller_endtransaction(&x->ob);
    return as_result(0);
}

// The transaction is opened before the change but filled after it, because the undo step depends
// on what append_boxes reports as added.
void *append_message(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av)
{
    if (!x->patcher || ac < 2)
        return as_result(-1);
    std::vector<t_atom> boxes = box_atoms(x, ac, av);
    const bool record = recording(x);
    if (record)
        begin(x, "boxgroup_append");
    long addedc = 0;
    // Starts as null so that the free at the end has a defined value if append_boxes sets nothing.
    t_atom *added = nullptr;
    const long r = zov_boxgroup::append_boxes(x->patcher, first_view(x), static_cast<long>(boxes.size()),
                                              boxes.data(), &addedc, &added);
    if (record) {
        if (r != 0) {
            drop(x);
        } else {
            // The do step repeats the full request, while the undo removes just the boxes reported
            // as added. If three are passed and one is reported, the undo names that one and
            // leaves the other two alone.
            record_do(x, group_invocation(x, "boxgroup_append", ac, av));
            record_undo(x, group_invocation(x, "boxgroup_remove", addedc, added));
            jpatchercontroller_endtransaction(&x->ob);
        }
    }
    // The reported array belongs to this function. It is freed on success and failure alike, and
    // not before the undo step has been built from it.
    sysmem_freeptr(added);
    return as_result(r);
}

// Like append, but whether a pair is recorded depends on beforec and not on the result r.
void *remove_message(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av)
{
    if (!x->patcher || ac < 1)
        return as_result(-1);
    std::vector<t_atom> boxes = box_atoms(x, ac, av);
    const bool record = recording(x);
    if (record)
        begin(x, "boxgroup_remove");
    long beforec = 0;
    t_atom *before = nullptr;
    // The earlier state is requested just when it will be recorded; otherwise null pointers are
    // passed and before stays null.
    const long r = zov_boxgroup::remove_boxes(x->patcher, first_view(x), static_cast<long>(boxes.size()),
                                              boxes.data(), record ? &beforec : nullptr, record ? &before : nullptr);
    zov_boxgroup::renumber(x->patcher);
    if (record) {
        // With nothing reported the transaction is still ended normally, just without a pair from
        // here.
        if (beforec > 0) {
            record_do(x, group_invocation(x, "boxgroup_remove", ac, av));
            record_undo(x, group_invocation(x, "boxgroup_append", beforec, before));
        }
        jpatchercontroller_endtransaction(&x->ob);
    }
    sysmem_freeptr(before);
    return as_result(r);
}

using group_message = void *(*)(t_jpatchercontroller *, t_symbol *, long, t_atom *);

// Hands the caller's array on as it is. Count and patcher are checked in the message, so those
// failures come back as the same -1 as a wrong object.
long send_group(t_object *c, group_message fn, const char *name, long count, t_atom *boxes)
{
    t_jpatchercontroller *x = controller_cast(c);
    if (!x)
        return -1;
    return static_cast<long>(reinterpret_cast<t_ptr_int>(fn(x, gensym(name), count, boxes)));
}

}

namespace zov_editing {

// These names must match the strings given to group_invocation, which recorded steps use to find
// their message.
void register_group_messages(t_class *c)
{
    class_addmethod(c, fn_cast<method>(create_message), "boxgroup_create", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(delete_message), "boxgroup_delete", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(append_message), "boxgroup_append", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(remove_message), "boxgroup_remove", ATOM_VARARGS, 0);
}

}

extern "C" {

long jpatchercontroller_jboxgroup_create(t_object *x, long count, t_atom *boxes)
{
    return send_group(x, create_message, "boxgroup_create", count, boxes);
}

long jpatchercontroller_jboxgroup_delete(t_object *x, long count, t_atom *boxes)
{
    return send_group(x, delete_message, "boxgroup_delete", count, boxes);
}

long jpatchercontroller_jboxgroup_append(t_object *x, long count, t_atom *boxes)
{
    return send_group(x, append_message, "boxgroup_append", count, boxes);
}

long jpatchercontroller_jboxgroup_remove(t_object *x, long count, t_atom *boxes)
{
    return send_group(x, remove_message, "boxgroup_remove", count, boxes);
}

// Builds an invocation without recording it, so no open transaction is needed. Null for a wrong
// object, a null message or boxes that yield no references.
t_invocation *jpatchercontroller_jboxgroup_newinvocation(t_object *c, t_symbol *message, long count, t_atom *boxes)
{
    t_jpatchercontroller *x = controller_cast(c);
    return x && message ? group_invocation(x, message->s_name, count, boxes) : nullptr;
}

// Adds the create pair to a transaction the caller has already opened, without making a group. It
// neither begins nor ends one, and returns -1 if none is open. A result of 0 does not prove that a
// step was added, as empty references are skipped.
long jpatchercontroller_jboxgroup_newcreateinvocations(t_object *c, long count, t_atom *boxes)
{
    t_jpatchercontroller *x = controller_cast(c);
    if (!x || !x->open)
        return -1;
    record_do(x, group_invocation(x, "boxgroup_create", count, boxes));
    record_undo(x, group_invocation(x, "boxgroup_delete", count, boxes));
    return 0;
}

}
