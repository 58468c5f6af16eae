// The editing-controller table: every slot calls the patcher's controller,
// whose edits are undoable. A bank edit without a controller (a hub with
// no patcher) is made at once, as the kernel makes it.
#include "app/interfaces/interfaces.h"

#include "core/object/interfaces/jpatchercontroller_interface.h"
#include "zov/jpatchercontroller.h"

namespace {

// Looked up at each use instead of being stored. Its slots have the same signatures as the ones
// below, so a bank slot can pass its arguments on as they are, the null controller included.
interface_jpatchercontroller *builtin()
{
    return jpatchercontroller_builtin_interface();
}

// The three parameter-bank slots are the ones that test the controller for null. The others pass
// it on as it comes, so a null there is left to the called function.
class zovapp_jpatchercontroller final : public interface_jpatchercontroller {
public:
    void jpatchercontroller_addsnapshot(t_object *c, t_object *x, dictionary *snapshot, long flags) override
    {
        ::jpatchercontroller_addsnapshot(c, x, snapshot, flags);
    }
    void jpatchercontroller_replacesnapshot(t_object *c, t_object *x, t_symbol *name, dictionary *snapshot) override
    {
        ::jpatchercontroller_replacesnapshot(c, x, name, snapshot);
    }
    void jpatchercontroller_deletesnapshot(t_object *c, t_object *x, t_symbol *name, long flags) override
    {
        ::jpatchercontroller_deletesnapshot(c, x, name, flags);
    }
    void jpatchercontroller_movesnapshot(t_object *c, t_object *x, t_symbol *name, long index) override
    {
        ::jpatchercontroller_movesnapshot(c, x, name, index);
    }
    // All three names have the same type, so the compiler would not notice two of them exchanged.
    // Keep them in the order received.
    void jpatchercontroller_namesnapshot(t_object *c, t_object *x, t_symbol *a, t_symbol *b, t_symbol *s) override
    {
        ::jpatchercontroller_namesnapshot(c, x, a, b, s);
    }
    void jpatchercontroller_autosavesnapshot(t_object *c, t_object *x, char flag) override
    {
        ::jpatchercontroller_autosavesnapshot(c, x, flag);
    }
    bool jpatchercontroller_insidetransaction(t_object *c) override
    {
        return ::jpatchercontroller_insidetransaction(c) != 0;
    }
    // No record is kept of an open wrapper. Begin and end are forwarded independently, so matching
    // each begin with an end is up to the caller.
    void *jpatchercontroller_wrapper_begin(t_object *c, t_symbol *name) override
    {
        return ::jpatchercontroller_wrapper_begin(c, name);
    }
    void *jpatchercontroller_wrapper_end(t_object *c, long flags) override
    {
        return ::jpatchercontroller_wrapper_end(c, flags);
    }
    void jpatchercontroller_mapping_state(t_object *c, dictionary *d) override
    {
        ::jpatchercontroller_mapping_state(c, d);
    }
    // Both dictionaries have the same type: the old state goes first and the new one second, and a
    // swap would still compile.
    long jpatchercontroller_mapping_update(t_object *c, dictionary *before, dictionary *after) override
    {
        return ::jpatchercontroller_mapping_update(c, before, after);
    }
    long jpatchercontroller_mapping_delete(t_object *c, dictionary *mapping, char flag) override
    {
        return ::jpatchercontroller_mapping_delete(c, mapping, flag);
    }
    long jpatchercontroller_mapping_create(t_object *c, dictionary *mapping, char flag) override
    {
        return ::jpatchercontroller_mapping_create(c, mapping, flag);
    }
    // Has the same parameter list as the editbank slot below, so a call sent to the wrong one of
    // the two would compile without a warning. Check the names on both paths when changing either.
    long jpatchercontroller_parameterbanks_newbank(t_object *c, t_object *x, long index, t_symbol *name, long ac,
                                                   t_atom *av) override
    {
        // The test has to come before the global call, which therefore never receives a null
        // controller from this slot. The kernel's result is returned directly, so the caller gets
        // a long in either case.
        if (!c)
            return builtin()->jpatchercontroller_parameterbanks_newbank(c, x, index, name, ac, av);
        return ::jpatchercontroller_parameterbanks_newbank(c, x, index, name, ac, av);
    }
    long jpatchercontroller_parameterbanks_deletebank(t_object *c, t_object *x, long index) override
    {
        // The bank is identified by the object and the index alone, and both paths receive the
        // same index without a range check here.
        if (!c)
            return builtin()->jpatchercontroller_parameterbanks_deletebank(c, x, index);
        return ::jpatchercontroller_parameterbanks_deletebank(c, x, index);
    }
    long jpatchercontroller_parameterbanks_editbank(t_object *c, t_object *x, long index, t_symbol *name, long ac,
                                                    t_atom *av) override
    {
        // Same choice as for a new bank: a null controller goes to the kernel's table, and any
        // other value goes to the controller's function.
        if (!c)
            return builtin()->jpatchercontroller_parameterbanks_editbank(c, x, index, name, ac, av);
        return ::jpatchercontroller_parameterbanks_editbank(c, x, index, name, ac, av);
    }
};

zovapp_jpatchercontroller s_table;

}

interface_jpatchercontroller *zovapp_jpatchercontroller_table()
{
    return &s_table;
}
