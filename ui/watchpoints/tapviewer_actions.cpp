// What a row of the Watchpoints window does: its number column's menu and
// its action menu. Changes to the watchpoint itself go through the cord's
// "wiretap_info" as one undoable step of the cord's patcher.
#include "ui/watchpoints/tapwindow.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/common_symbols.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"
#include "zov/object.h"
#include "zov/sched.h"
#include "zov/symbol.h"

namespace {

using tapwindow::tap_of;

t_symbol *S(const char *s)
{
    return gensym(s);
}

t_jdataview *grid_of(t_tapviewer *x)
{
    return x ? x->dv : nullptr;
}

// Writes id and flags to the cord as one two-atom value. Id 0 with flags 0 removes the watchpoint,
// while its own id with new flags modifies it. A watchpoint without a cord is left alone.
void set_wiretap_info(t_wiretap *tap, const char *step, t_atom_long id, t_atom_long flags)
{
    t_object *cord = tap->w_line;
    if (!cord)
        return;
    t_object *controller = tap->w_patcher ? jpatcher_get_controller(tap->w_patcher) : nullptr;
    t_atom target, info[2];
    atom_setobj(&target, cord);
    atom_setlong(info, id);
    atom_setlong(info + 1, flags);
    // Begin and end depend on the same test, so an opened transaction is closed again; step is the
    // name it is given.
    if (controller)
        jpatchercontroller_begintransaction_localized(controller, S(step));
    jpatchercontroller_setattr(controller, 1, &target, S("wiretap_info"), -1, 2, info);
    if (controller)
        jpatchercontroller_endtransaction(controller);
}

// Walks the global list and gives null when no watchpoint has the id, which is how remove_deferred
// notices that its target is gone.
t_wiretap *find_tap(t_atom_long id)
{
    if (s_wiretap_list)
        for (linklistelem *e = s_wiretap_list->l_head; e; e = e->le_next)
            if (auto *tap = static_cast<t_wiretap *>(e->le_item); tap->w_id == id)
                return tap;
    return nullptr;
}

// Deferred by id: the watchpoint may be gone by the time it runs.
void remove_deferred(t_object *, t_symbol *, long argc, t_atom *argv)
{
    t_wiretap *tap = argc > 0 && argv ? find_tap(atom_getlong(argv)) : nullptr;
    if (tap)
        set_wiretap_info(tap, "Remove Watchpoint", 0, 0);
}

// The first atom is the index of the chosen item in the number column's menu, in the order of
// row_item: "Reset Count" arrives as 2. Index 3 is the separator and falls to the default case.
void tapviewer_number_setvalue(t_tapviewer *x, t_symbol *, t_rowref rr, long argc, t_atom *argv)
{
    t_wiretap *tap = tap_of(rr);
    if (!tap || argc < 1 || !argv)
        return;
    switch (atom_getlong(argv)) {
    case 0: {
        t_atom id;
        atom_setlong(&id, tap->w_id);
        defer_sys_low(nullptr, fn_cast<method>(remove_deferred), nullptr, 1, &id);
        break;
    }
    case 1:
        if (tap->w_patcher)
            object_method(tap->w_patcher, _sym_vis);
        break;
    case 2:
        tap->w_count = 0;
        if (t_jdataview *dv = grid_of(x))
            jdataview_redrawcell(dv, S("count"), rr);
        break;
    case 4:
        // No cell shows this switch, so nothing is redrawn; the menu reads it for its "Enable
        // History" or "Disable History" text when it is next built.
        tap->w_historyon = tap->w_historyon ? 0 : 1;
        break;
    case 5:
        // Empties the ring by its indexes alone: the atom buffer and its capacity stay for the
        // next messages.
        if (tap->w_history)
            tap->w_history->h_start = tap->w_history->h_count = 0;
        if (t_jdataview *dv = grid_of(x))
            jdataview_redrawcell(dv, S("history"), rr);
        break;
    case 6:
        history_open(tap->w_history, tap->w_srcclass);
        break;
    default:
        break;
    }
}

// Turns the chosen menu index into flags: index 4, "print", gives 5. A missing row, missing atoms
// or an index outside the menu all end as -1 and change nothing.
void tapviewer_action_setvalue(t_tapviewer *x, t_symbol *, t_rowref rr, long argc, t_atom *argv)
{
    t_wiretap *tap = tap_of(rr);
    const long flags = tap && argc > 0 && argv ? tapwindow::action_flags(static_cast<long>(atom_getlong(argv))) : -1;
    if (flags < 0)
        return;
    // Choosing the action already in force adds no undo step. "none" passes flags 0 but keeps the
    // watchpoint's id, so it does not remove the watchpoint.
    if (flags != tap->w_flags)
        set_wiretap_info(tap, "Modify Watchpoint", tap->w_id, flags);
    if (t_jdataview *dv = grid_of(x))
        jdataview_redrawrow(dv, rr);
}

} // namespace

namespace tapwindow {

void tapviewer_addactionmethods(t_class *c)
{
    class_addmethod(c, fn_cast<method>(tapviewer_number_setvalue), "number_setvalue", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(tapviewer_action_setvalue), "action_setvalue", ATOM_PRIVATE, 0);
}

}
