// Snapshot edits of a box's snapshot list: recorded before the list
// changes (the transaction closes first), carried out in any case.
#include "ui/editing/paramedits/paramedits.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/atom_values.h"
#include "zov/attr.h"
#include "zov/dictionary.h"
#include "zov/jpatchercontroller.h"

namespace {

using namespace zov_editing;

// Edits the snapshot list of a box and records how to reverse each edit. The C entry points build
// atoms and go through call to the message functions, which are also registered on the class. Five
// of the six messages share snapshot_message: it finds box and list through snapshot_edit, lets
// the message record its pair, closes the transaction and then changes the list. Autosave differs,
// since it sets an attribute on the box and keeps its transaction open around the change.
t_symbol *category()
{
    return gensym("snapshotlist");
}

// Asks whether the box has the method before calling it. Null means there is no list to edit, and
// snapshot_message then does nothing.
t_object *list_of(t_object *box)
{
    if (!box || !zgetfn(box, gensym("snapshotlist")))
        return nullptr;
    return static_cast<t_object *>(object_method(box, gensym("snapshotlist")));
}

// The list is asked by id, and null means it has no such snapshot. Callers that record the result
// clone it, because the change that follows may replace or delete it.
t_dictionary *container_by_id(t_object *list, t_symbol *id)
{
    return static_cast<t_dictionary *>(object_method(list, gensym("getcontainerbyid"), id));
}

// Cloned because the invocation owns the objects in its atoms. A null d is kept as an object atom
// holding null.
t_atom copy_atom(t_dictionary *d)
{
    t_atom a;
    atom_setobj(&a, d ? dictionary_clone(d) : nullptr);
    return a;
}

// Gives null for an atom that holds no object, for example a symbol or a number.
t_dictionary *dict_arg(t_atom *a)
{
    return atom_gettype(a) == ATOM_OBJECT ? static_cast<t_dictionary *>(atom_getobj(a)) : nullptr;
}

// What every snapshot edit does first: the box and its list, and whether
// the edit is recorded (a box without a moniker cannot be found again by
// an invocation, so its edits are carried out unrecorded).
struct snapshot_edit {
    // box and list are filled in even when the edit is not recorded, because the change still has
    // to be carried out.
    t_object *box = nullptr;
    t_object *list = nullptr;
    // True exactly when the constructor has begun a transaction. There is no destructor to close
    // it, so whoever builds a snapshot_edit has to end it when this is set.
    bool record = false;

    snapshot_edit(t_jpatchercontroller *x, t_atom *ref, const char *key)
    {
        box = ref_object(x, ref);
        list = list_of(box);
        // The early returns leave record false but keep the list, so the edit goes ahead without a
        // step.
        if (!list || !recording(x) || !x->patcher)
            return;
        t_dictionary *m = jpatcher_monikerforobject(x->patcher, box);
        if (!m)
            return;
        // The moniker was made just to see whether the box has one. Each invocation makes its own
        // later through box_moniker_or_empty, because it owns and frees it.
        object_free(m);
        record = true;
        jpatchercontroller_begintransaction_localized(&x->ob, gensym(key));
        if (x->open)
            x->open->category = category();
    }
};

// What every snapshot edit shares: with at least MIN atoms and a box that
// keeps a list, RECORD puts the pair when the edit is recorded, the
// transaction closes, then ACT changes the list.
template <class Record, class Act>
void *snapshot_message(t_jpatchercontroller *x, long ac, t_atom *av, long min, const char *key, Record record,
                       Act act)
{
    // Tested before snapshot_edit is built, since its constructor reads the first atom. Too few
    // atoms or a box without a list give 0, the same as a finished edit.
    if (ac < min)
        return as_result(0);
    snapshot_edit e(x, av, key);
    if (!e.list)
        return as_result(0);
    if (e.record) {
        // Has to run before act: the record functions ask the list for old containers, ids and
        // positions that the change would overwrite.
        record(e);
        // Closed before the list changes, so nothing the list does in act falls inside this
        // transaction.
        jpatchercontroller_endtransaction(&x->ob);
    }
    act(e.list);
    return as_result(0);
}

// Widens a number to pointer size, the form in which object_method takes its arguments.
void *as_pointer(t_atom_long v)
{
    return reinterpret_cast<void *>(static_cast<t_ptr_int>(v));
}

// Swaps the snapshot stored under id for container. The atoms are read before snapshot_message
// checks their count, so each read has its own test on ac.
void *replacesnapshot_message(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av)
{
    t_symbol *id = ac > 1 ? atom_getsym(av + 1) : nullptr;
    t_dictionary *container = ac > 2 ? dict_arg(av + 2) : nullptr;
    return snapshot_message(
        x, ac, av, 3, "snapshot",
        [&](const snapshot_edit &e) {
            record_do(x, controller_invocation(x, "replacesnapshot",
                                               {box_moniker_or_empty(x, e.box), atom_make_sym(id), copy_atom(container)}));
            // The undo must look for the snapshot under the id it has after the swap. Replacing A
            // with a container whose id is B records "replace A with a copy of B" as do and
            // "replace B with a copy of A" as undo.
            auto *newid = static_cast<t_symbol *>(object_method(e.list, gensym("getcontainerid"), container));
            // If the list holds nothing under id, there is no old container to put back, and the
            // undo deletes the new one instead. The 0 fills the position atom, which the delete
            // itself does not use, as it goes by id.
            if (t_dictionary *old = container_by_id(e.list, id))
                record_undo(x, controller_invocation(x, "replacesnapshot", {box_moniker_or_empty(x, e.box),
                                                                            atom_make_sym(newid), copy_atom(old)}));
            else
                record_undo(x, controller_invocation(x, "deletesnapshot", {box_moniker_or_empty(x, e.box),
                                                                           atom_make_sym(newid), atom_make_long(0)}));
        },
        [&](t_object *list) { object_method(list, gensym("replacecontainer"), id, container); });
}

// Inserts container at position. The undo needs the id and not the position to find the snapshot
// again, so the id is asked of the list before the insert.
void *addsnapshot_message(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av)
{
    t_dictionary *container = ac > 1 ? dict_arg(av + 1) : nullptr;
    const t_atom_long position = ac > 2 ? atom_getlong(av + 2) : 0;
    return snapshot_message(
        x, ac, av, 3, "snapshot",
        [&](const snapshot_edit &e) {
            record_do(x, controller_invocation(x, "addsnapshot", {box_moniker_or_empty(x, e.box),
                                                                  copy_atom(container), atom_make_long(position)}));
            auto *id = static_cast<t_symbol *>(object_method(e.list, gensym("getcontainerid"), container));
            record_undo(x, controller_invocation(x, "deletesnapshot",
                                                 {box_moniker_or_empty(x, e.box), atom_make_sym(id), atom_make_long(position)}));
        },
        // Undo and redo write the snapshot's file back.
        [&](t_object *list) {
            // The last argument is 0 while recording and 1 otherwise. recording is asked again
            // here, after the transaction has closed.
            object_method(list, gensym("insertcontainer"), container, as_pointer(position),
                          as_pointer(recording(x) ? 0 : 1));
        });
}

// Removes a snapshot by id together with its file. The position does not steer the removal; it is
// kept so that the undo can insert the snapshot where it was.
void *deletesnapshot_message(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av)
{
    t_symbol *id = ac > 1 ? atom_getsym(av + 1) : nullptr;
    const t_atom_long position = ac > 2 ? atom_getlong(av + 2) : 0;
    return snapshot_message(
        x, ac, av, 3, "deletesnapshot",
        [&](const snapshot_edit &e) {
            record_do(x, controller_invocation(x, "deletesnapshot",
                                               {box_moniker_or_empty(x, e.box), atom_make_sym(id), atom_make_long(position)}));
            // The container is cloned now because act deletes it. An id the list does not know
            // gives no undo step.
            if (t_dictionary *old = container_by_id(e.list, id))
                record_undo(x, controller_invocation(x, "addsnapshot", {box_moniker_or_empty(x, e.box),
                                                                        copy_atom(old), atom_make_long(position)}));
        },
        [&](t_object *list) { object_method(list, gensym("deletecontainerandfile"), id); });
}

// Moves a snapshot to position. Where it stands now is read first, as the undo has to send it back
// there: a move from 4 to 1 records 1 in the do step and 4 in the undo step.
void *movesnapshot_message(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av)
{
    t_symbol *id = ac > 1 ? atom_getsym(av + 1) : nullptr;
    const t_atom_long position = ac > 2 ? atom_getlong(av + 2) : 0;
    return snapshot_message(
        x, ac, av, 3, "deletesnapshot",
        [&](const snapshot_edit &e) {
            const auto old = reinterpret_cast<t_ptr_int>(object_method(e.list, gensym("getcontainerposition"), id));
            record_do(x, controller_invocation(x, "movesnapshot",
                                               {box_moniker_or_empty(x, e.box), atom_make_sym(id), atom_make_long(position)}));
            record_undo(x, controller_invocation(x, "movesnapshot",
                                                 {box_moniker_or_empty(x, e.box), atom_make_sym(id), atom_make_long(old)}));
        },
        [&](t_object *list) { object_method(list, gensym("movecontainer"), id, as_pointer(position)); });
}

// Takes box, id, old name and new name. The old name comes from the caller and not from the list,
// so the undo restores whatever was passed. The change itself uses just the new name.
void *namesnapshot_message(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av)
{
    // Needed ahead of the same test in snapshot_message, since the next line reads up to the
    // fourth atom.
    if (ac < 4)
        return as_result(0);
    t_symbol *id = atom_getsym(av + 1), *oldname = atom_getsym(av + 2), *newname = atom_getsym(av + 3);
    return snapshot_message(
        x, ac, av, 4, "deletesnapshot",
        [&](const snapshot_edit &e) {
            record_do(x, controller_invocation(x, "namesnapshot", {box_moniker_or_empty(x, e.box), atom_make_sym(id),
                                                                   atom_make_sym(oldname), atom_make_sym(newname)}));
            // The two names trade places: a rename from "a" to "b" is undone by the same message
            // with "b" as old name and "a" as new.
            record_undo(x, controller_invocation(x, "namesnapshot", {box_moniker_or_empty(x, e.box), atom_make_sym(id),
                                                                     atom_make_sym(newname), atom_make_sym(oldname)}));
        },
        [&](t_object *list) { object_method(list, gensym("namecontainer"), id, newname); });
}

// Does not ask for a snapshot list; the flag is an attribute of the box itself. It therefore goes
// through jpatchercontroller_saveattr and not through a pair of controller invocations.
void *autosavesnapshot_message(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av)
{
    if (ac < 2)
        return as_result(0);
    t_object *box = ref_object(x, av);
    if (!box)
        return as_result(0);
    t_symbol *attr = gensym("autosavesnapshot");
    const t_atom_long flag = atom_getlong(av + 1);
    // Without recording the attribute is still set, just with no transaction around it.
    if (!recording(x)) {
        object_attr_setlong(box, attr, flag);
        return as_result(0);
    }
    t_atom ref;
    atom_setobj(&ref, box);
    jpatchercontroller_begintransaction_localized(&x->ob, attr);
    if (x->open)
        x->open->category = category();
    // The attribute is saved once before and once after it is set, with 0 and 1 telling the two
    // calls apart. Setting it outside these two calls would leave both with the same value.
    jpatchercontroller_saveattr(&x->ob, 0, 1, &ref, attr);
    object_attr_setlong(box, attr, flag);
    jpatchercontroller_saveattr(&x->ob, 1, 1, &ref, attr);
    jpatchercontroller_endtransaction(&x->ob);
    return as_result(0);
}

t_jpatchercontroller *cast(t_object *c)
{
    return controller_cast(c);
}

// Takes the atoms by value, so they live until fn returns. Returns -1 if c is not a controller;
// otherwise the message's own result, which is 0 on all of its paths, even when nothing was
// changed.
long call(t_object *c, void *(*fn)(t_jpatchercontroller *, t_symbol *, long, t_atom *), const char *name,
          std::vector<t_atom> atoms)
{
    t_jpatchercontroller *x = cast(c);
    if (!x)
        return -1;
    return static_cast<long>(
        reinterpret_cast<t_ptr_int>(fn(x, gensym(name), static_cast<long>(atoms.size()), atoms.data())));
}

// The message's box atom: the box itself (the messages take any box
// reference, and nothing is kept of this atom).
t_atom box_atom(t_object *box)
{
    t_atom a;
    atom_setobj(&a, box);
    return a;
}

// Borrows d without cloning it. The record functions make their own copies, so the caller's
// dictionary is not handed to an invocation.
t_atom dict_atom(t_dictionary *d)
{
    t_atom a;
    atom_setobj(&a, d);
    return a;
}

}

namespace zov_editing {

// Recorded steps refer to these messages by name, so the names must match those passed to
// controller_invocation. The atom order of each message is fixed too, as recorded steps use the
// same layout as the calls below.
void register_snapshot_messages(t_class *c)
{
    class_addmethod(c, fn_cast<method>(replacesnapshot_message), "replacesnapshot", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(addsnapshot_message), "addsnapshot", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(deletesnapshot_message), "deletesnapshot", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(movesnapshot_message), "movesnapshot", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(namesnapshot_message), "namesnapshot", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(autosavesnapshot_message), "autosavesnapshot", ATOM_VARARGS, 0);
}

}

extern "C" {

// Sends exactly the three atoms that replacesnapshot_message requires; with fewer the message
// would return 0 without doing anything.
long jpatchercontroller_replacesnapshot(t_object *c, t_object *box, t_symbol *id, t_dictionary *container)
{
    return call(c, replacesnapshot_message, "replacesnapshot", {box_atom(box), atom_make_sym(id), dict_atom(container)});
}

// The container takes the second place here, where the other list edits have the id, because the
// id is obtained from the container.
long jpatchercontroller_addsnapshot(t_object *c, t_object *box, t_dictionary *container, long position)
{
    return call(c, addsnapshot_message, "addsnapshot", {box_atom(box), dict_atom(container), atom_make_long(position)});
}

// Pass the snapshot's current position: it is not checked against the list, and an undo inserts
// the snapshot there.
long jpatchercontroller_deletesnapshot(t_object *c, t_object *box, t_symbol *id, long position)
{
    return call(c, deletesnapshot_message, "deletesnapshot", {box_atom(box), atom_make_sym(id), atom_make_long(position)});
}

// position is the target; the place the snapshot leaves is looked up by the message.
long jpatchercontroller_movesnapshot(t_object *c, t_object *box, t_symbol *id, long position)
{
    return call(c, movesnapshot_message, "movesnapshot", {box_atom(box), atom_make_sym(id), atom_make_long(position)});
}

// oldname should be the name now in use, since an undo sets it again without asking the list.
long jpatchercontroller_namesnapshot(t_object *c, t_object *box, t_symbol *id, t_symbol *oldname, t_symbol *newname)
{
    return call(c, namesnapshot_message, "namesnapshot",
                {box_atom(box), atom_make_sym(id), atom_make_sym(oldname), atom_make_sym(newname)});
}

long jpatchercontroller_autosavesnapshot(t_object *c, t_object *box, long flag)
{
    return call(c, autosavesnapshot_message, "autosavesnapshot", {box_atom(box), atom_make_long(flag)});
}

}
