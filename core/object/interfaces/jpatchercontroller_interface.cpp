/*
 * Carries undoable patcher edits (snapshots, parameter mappings and parameter banks) to the
 * current table. The built-in table makes the edits directly, by one of three routes: snapshot
 * edits are sent as messages to the owner's snapshot list, mapping edits go to the patcher found
 * from the controller, and bank edits go to the hub. Only the mapping edits use the controller;
 * the other two ignore it. Transactions do not exist here, so wrapper calls do nothing and each
 * edit stands alone.
 */
#include "core/object/interfaces/jpatchercontroller_interface.h"

#include "core/object/interfaces/interface_table.h"
#include "patcher/record/jpatcher.h"
#include "zov/dispatch.h"
#include "zov/param_banks.h"
#include "zov/parameter_map.h"
#include "zov/symbol.h"

namespace {

// Works in two steps: asks the owner for its list by message, then sends the list the selector
// with up to three pointer-sized arguments. Callers with fewer arguments fill up with null.
// Nothing is returned, so a caller cannot tell whether the edit took place.
void snapshot_call(t_object *owner, const char *selector, void *a, void *b, void *c)
{
    // Checks that the owner knows "snapshotlist" before sending it, so a null owner or an object
    // without snapshots is passed over quietly.
    if (!owner || !object_getmethod(owner, gensym("snapshotlist")))
        return;
    // An owner may know the message and still have no list; a null answer ends the edit here.
    if (void *list = object_method(owner, gensym("snapshotlist")))
        object_method(list, gensym(selector), a, b, c);
}

// Without the editor no edit can be made: the edits with an answer report
// failure, so that a caller never takes a change for done.
class jpatchercontroller_builtin final : public interface_jpatchercontroller {
public:
    // Snapshot edits go straight to the owner's list, with no undo.
    void jpatchercontroller_addsnapshot(t_object *, t_object *x, dictionary *snapshot, long index) override
    {
        // The index travels in a pointer argument: 3 is sent as the pointer value 3, a number to
        // be cast back and never followed.
        snapshot_call(x, "insertcontainer", snapshot, reinterpret_cast<void *>(index), nullptr);
    }
    void jpatchercontroller_replacesnapshot(t_object *, t_object *x, t_symbol *id, dictionary *snapshot) override
    {
        snapshot_call(x, "replacecontainer", id, snapshot, nullptr);
    }
    // The last argument is ignored: whatever its value, the same "deletecontainerandfile" message
    // is sent.
    void jpatchercontroller_deletesnapshot(t_object *, t_object *x, t_symbol *id, long) override
    {
        snapshot_call(x, "deletecontainerandfile", id, nullptr, nullptr);
    }
    void jpatchercontroller_movesnapshot(t_object *, t_object *x, t_symbol *id, long index) override
    {
        snapshot_call(x, "movecontainer", id, reinterpret_cast<void *>(index), nullptr);
    }
    // Of the three symbols only the first, the id, and the last, the new name, are sent; the
    // middle one is dropped.
    void jpatchercontroller_namesnapshot(t_object *, t_object *x, t_symbol *id, t_symbol *, t_symbol *name) override
    {
        snapshot_call(x, "namecontainer", id, name, nullptr);
    }
    void jpatchercontroller_autosavesnapshot(t_object *, t_object *, char) override {}
    bool jpatchercontroller_insidetransaction(t_object *) override { return false; }
    // Begin and end open and close nothing, so callers must accept null and go on with their
    // edits.
    void *jpatchercontroller_wrapper_begin(t_object *, t_symbol *) override { return nullptr; }
    void *jpatchercontroller_wrapper_end(t_object *, long) override { return nullptr; }
    // Mapping edits apply at once, with no undo step; an edit recorded
    // after it was applied records nothing.
    void jpatchercontroller_mapping_state(t_object *c, dictionary *d) override
    {
        // Without a patcher for the controller the state is dropped, and the void result gives no
        // sign of it.
        if (t_object *patcher = jpatchercontroller_getpatcher(c))
            parameter_map_fromdictionary_direct(patcher, d, 1);
    }
    long jpatchercontroller_mapping_update(t_object *c, dictionary *before, dictionary *after) override
    {
        t_object *patcher = jpatchercontroller_getpatcher(c);
        // -1 stands for a controller without a patcher; otherwise the caller gets the result of
        // the direct update.
        return patcher ? parameter_map_doupdate_direct(patcher, before, after) : -1;
    }
    long jpatchercontroller_mapping_delete(t_object *c, dictionary *mapping, char flag) override
    {
        t_object *patcher = jpatchercontroller_getpatcher(c);
        // Tested before the flag, so a controller without a patcher fails even when there would be
        // nothing left to apply.
        if (!patcher)
            return -1;
        // A zero flag means the deletion has already been made: the mapping is left alone and 0 is
        // returned. Any other value deletes it now and returns that call's result.
        return flag ? parameter_map_dodelete_direct(patcher, mapping) : 0;
    }
    long jpatchercontroller_mapping_create(t_object *c, dictionary *mapping, char flag) override
    {
        t_object *patcher = jpatchercontroller_getpatcher(c);
        if (!patcher)
            return -1;
        // Same rule as for deletion: with flag 1 the mapping is created now, with flag 0 it is
        // taken as already created and only 0 comes back.
        return flag ? parameter_map_docreate_direct(patcher, mapping) : 0;
    }
    // Bank edits (x is the hub) are made at once, with no undo.
    long jpatchercontroller_parameterbanks_newbank(t_object *, t_object *x, long index, t_symbol *name, long ac,
                                                   t_atom *av) override
    {
        // The hub takes the controller's place as the target, and the call's own result is
        // returned, so a failure there reaches the caller.
        return param_banks_newbank_fromcontroller(x, nullptr, index, name, ac, av);
    }
    long jpatchercontroller_parameterbanks_deletebank(t_object *, t_object *x, long index) override
    {
        return param_banks_deletebank_fromcontroller(x, nullptr, index);
    }
    long jpatchercontroller_parameterbanks_editbank(t_object *, t_object *x, long index, t_symbol *name, long ac,
                                                    t_atom *av) override
    {
        return param_banks_editbank_fromcontroller(x, nullptr, index, name, ac, av);
    }
};

jpatchercontroller_builtin s_builtin;
interface_table<interface_jpatchercontroller> s_table{&s_builtin};

interface_jpatchercontroller *table()
{
    return s_table.get();
}

}

extern "C" {

void set_jpatchercontroller_interface(interface_jpatchercontroller *t) { s_table.set(t); }
// Also the way to the autosave and inside-transaction calls, which have no interface_ forwarder
// here.
interface_jpatchercontroller *get_jpatchercontroller_interface(void) { return table(); }
interface_jpatchercontroller *jpatchercontroller_builtin_interface(void) { return s_table.builtin(); }

// The last argument is passed on unchanged, and the built-in table uses it as the position to
// insert at, not as a set of bits.
void interface_jpatchercontroller_addsnapshot(t_object *controller, t_object *x, dictionary *snapshot, long flags)
{
    table()->jpatchercontroller_addsnapshot(controller, x, snapshot, flags);
}
void interface_jpatchercontroller_replacesnapshot(t_object *controller, t_object *x, t_symbol *name,
                                                  dictionary *snapshot)
{
    table()->jpatchercontroller_replacesnapshot(controller, x, name, snapshot);
}
void interface_jpatchercontroller_deletesnapshot(t_object *controller, t_object *x, t_symbol *name, long flags)
{
    table()->jpatchercontroller_deletesnapshot(controller, x, name, flags);
}
void interface_jpatchercontroller_movesnapshot(t_object *controller, t_object *x, t_symbol *name, long index)
{
    table()->jpatchercontroller_movesnapshot(controller, x, name, index);
}
// With the built-in table a is the snapshot's id, c its new name, and b has no effect.
void interface_jpatchercontroller_namesnapshot(t_object *controller, t_object *x, t_symbol *a, t_symbol *b,
                                               t_symbol *c)
{
    table()->jpatchercontroller_namesnapshot(controller, x, a, b, c);
}
void *interface_jpatchercontroller_wrapper_begin(t_object *controller, t_symbol *name)
{
    return table()->jpatchercontroller_wrapper_begin(controller, name);
}
void *interface_jpatchercontroller_wrapper_end(t_object *controller, long flags)
{
    return table()->jpatchercontroller_wrapper_end(controller, flags);
}
void interface_jpatchercontroller_mapping_state(t_object *controller, dictionary *d)
{
    table()->jpatchercontroller_mapping_state(controller, d);
}
long interface_jpatchercontroller_mapping_update(t_object *controller, dictionary *before, dictionary *after)
{
    return table()->jpatchercontroller_mapping_update(controller, before, after);
}
// The result depends on the flag: with the built-in table, 0 for a zero flag says only that a
// patcher was found.
long interface_jpatchercontroller_mapping_delete(t_object *controller, dictionary *mapping, char flag)
{
    return table()->jpatchercontroller_mapping_delete(controller, mapping, flag);
}
long interface_jpatchercontroller_mapping_create(t_object *controller, dictionary *mapping, char flag)
{
    return table()->jpatchercontroller_mapping_create(controller, mapping, flag);
}
long interface_jpatchercontroller_parameterbanks_newbank(t_object *controller, t_object *x, long index,
                                                         t_symbol *name, long ac, t_atom *av)
{
    return table()->jpatchercontroller_parameterbanks_newbank(controller, x, index, name, ac, av);
}
long interface_jpatchercontroller_parameterbanks_deletebank(t_object *controller, t_object *x, long index)
{
    return table()->jpatchercontroller_parameterbanks_deletebank(controller, x, index);
}
long interface_jpatchercontroller_parameterbanks_editbank(t_object *controller, t_object *x, long index,
                                                          t_symbol *name, long ac, t_atom *av)
{
    return table()->jpatchercontroller_parameterbanks_editbank(controller, x, index, name, ac, av);
}

}
