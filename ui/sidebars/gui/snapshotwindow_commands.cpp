// The commands of the snapshots side bar's toolbar and menus, each with the
// enabler the menus and toolbar ask.
#include "ui/sidebars/gui/snapshot_edit.h"
#include "ui/sidebars/gui/snapshotwindow_record.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class_commands.h"
#include "zov/dispatch.h"
#include "zov/jmenu.h"
#include "zov/object.h"
#include "zov/symbol.h"

namespace {

using namespace snapshotwindow;

// gensym returns one shared pointer for each distinct string, so its results can be compared with
// ==, as history_enabled does.
t_symbol *S(const char *s)
{
    return gensym(s);
}

// Commands: the row commands answer an error and send nothing without a
// snapshot object, a list box and a selected row.
using command_fn = long (*)(t_snapshotwindow *, t_symbol *, long, t_atom *, t_atom *);
using enabler_fn = long (*)(t_snapshotwindow *, t_symbol *);

// The row is checked again here because the Delete key arrives through delete_selected without
// having asked en_row.
long cmd_delete(t_snapshotwindow *x, t_symbol *, long, t_atom *, t_atom *)
{
    if (!row_enabled(x))
        return ERR_FAILED;
    // The edit object is built before the message goes out and destroyed on return, so the
    // deletion falls inside its lifetime; keep it a named local, as a temporary would end at once.
    SnapshotEdit edit(x->snapshots);
    send_row(x->snapshots, "deletesnapshot", selected_row(x));
    return ERR_NONE;
}

long cmd_nothing(t_snapshotwindow *, t_symbol *, long, t_atom *, t_atom *)
{
    return ERR_NONE;
}

long cmd_closesidebar(t_snapshotwindow *x, t_symbol *, long, t_atom *, t_atom *)
{
    if (x->observed)
        object_method(x->observed, S("closesidebar"));
    return ERR_NONE;
}

// The flag is a single global rather than a field of the record. check_selection has to come after
// the flip so that the choice of snapshot object is made with the new value.
long cmd_patchersnapshots(t_snapshotwindow *x, t_symbol *, long, t_atom *, t_atom *)
{
    s_snapshotwindow_showpatchersnapshots = !s_snapshotwindow_showpatchersnapshots;
    check_selection(x);
    return ERR_NONE;
}

long cmd_restore(t_snapshotwindow *x, t_symbol *, long, t_atom *, t_atom *)
{
    if (!row_enabled(x))
        return ERR_FAILED;
    send_row(x->snapshots, "restore", selected_row(x));
    return ERR_NONE;
}

long cmd_capture(t_snapshotwindow *x, t_symbol *, long, t_atom *, t_atom *)
{
    if (!row_enabled(x))
        return ERR_FAILED;
    // The row is read once and kept, so both messages below name the same snapshot even if the
    // first one changes the list's selection.
    const long row = selected_row(x);
    SnapshotEdit edit(x->snapshots);
    send_row(x->snapshots, "snapshot", row);
    object_method(x->snapshots, S("setcurrentsnapshot"), raw_arg(row));
    return ERR_NONE;
}

// Needs no selected row, so it also works on an empty list. The list box is still required,
// because it supplies the last selected row for the name and takes the new selection.
long cmd_add(t_snapshotwindow *x, t_symbol *, long, t_atom *, t_atom *)
{
    if (!x->snapshots || !x->listbox)
        return ERR_FAILED;
    const long last = static_cast<long>(object_attr_getlong(x->listbox, S("lastselectedrow")));
    auto *name = static_cast<t_symbol *>(object_method(x->snapshots, S("proposename"), raw_arg(last)));
    // The count is taken before the add and sent as the index: with three snapshots, 3 goes out. A
    // null proposed name becomes the empty symbol, so the second atom never holds a null pointer.
    const long n = raw_long(object_method(x->snapshots, S("getnumsnapshots")));
    SnapshotEdit edit(x->snapshots);
    t_atom av[2];
    atom_setlong(av, n);
    atom_setsym(av + 1, name ? name : gensym(""));
    object_method_typed(x->snapshots, S("addsnapshot"), 2, av, nullptr);
    // The current snapshot is asked for only after the add, so that the list box selects by the
    // state the add left behind.
    object_attr_setlong(x->listbox, S("selectedsnapshot"),
                        raw_long(object_method(x->snapshots, S("getcurrentsnapshot"))));
    return ERR_NONE;
}

// The snapshot object is not touched: setting the row on the list box leaves the editing to it.
long cmd_edit(t_snapshotwindow *x, t_symbol *, long, t_atom *, t_atom *)
{
    if (!row_enabled(x))
        return ERR_FAILED;
    object_attr_setlong(x->listbox, S("rowtoedit"), selected_row(x));
    return ERR_NONE;
}

long cmd_toggleembed(t_snapshotwindow *x, t_symbol *, long, t_atom *, t_atom *)
{
    if (!row_enabled(x))
        return ERR_FAILED;
    const long row = selected_row(x);
    t_atom av[2];
    atom_setlong(av, row);
    // Sends the opposite of the present state: 0 becomes 1, and any other answer becomes 0.
    atom_setlong(av + 1, raw_long(object_method(x->snapshots, S("getembedsnapshot"), raw_arg(row))) == 0 ? 1 : 0);
    object_method_typed(x->snapshots, S("setembedsnapshot"), 2, av, nullptr);
    return ERR_NONE;
}

long cmd_exportall(t_snapshotwindow *x, t_symbol *, long, t_atom *, t_atom *)
{
    if (!x->snapshots)
        return ERR_FAILED;
    object_method(x->snapshots, S("exportallsnapshots"));
    return ERR_NONE;
}

long cmd_export(t_snapshotwindow *x, t_symbol *, long, t_atom *, t_atom *)
{
    if (!row_enabled(x))
        return ERR_FAILED;
    send_row(x->snapshots, "exportsnapshot", selected_row(x));
    return ERR_NONE;
}

long cmd_import(t_snapshotwindow *x, t_symbol *, long, t_atom *, t_atom *)
{
    if (!x->snapshots)
        return ERR_FAILED;
    object_method(x->snapshots, S("importsnapshots"));
    return ERR_NONE;
}

// The category of the step is not tested here; en_undo does that through history_enabled. Without
// a controller the command does nothing and still reports success.
long cmd_undo(t_snapshotwindow *x, t_symbol *, long, t_atom *, t_atom *)
{
    if (t_object *c = observed_controller(x))
        object_method(c, S("undo"));
    return ERR_NONE;
}

long cmd_redo(t_snapshotwindow *x, t_symbol *, long, t_atom *, t_atom *)
{
    if (t_object *c = observed_controller(x))
        object_method(c, S("redo"));
    return ERR_NONE;
}

long en_always(t_snapshotwindow *, t_symbol *)
{
    return 1;
}

// The answer is always 1, so the command stays enabled; what varies is the menu state, set when
// the patcher view has the focus. A null name falls back to this command's own name.
long en_title(t_snapshotwindow *x, t_symbol *name)
{
    const bool focused = x->patcherview && raw_long(object_method(x->patcherview, S("hasfocus"))) != 0;
    jmenu_command_setstate(name ? name : S("titleenabler"), focused);
    return 1;
}

long en_patchersnapshots(t_snapshotwindow *, t_symbol *name)
{
    jmenu_command_setstate(name ? name : S("sidebarpatchersnapshots"), s_snapshotwindow_showpatchersnapshots);
    return 1;
}

long en_row(t_snapshotwindow *x, t_symbol *)
{
    return row_enabled(x);
}

// The pointer sized answer is only tested for being non-zero, so the result is 0 or 1.
long en_add(t_snapshotwindow *x, t_symbol *)
{
    return x->snapshots && object_method(x->snapshots, S("cansnapshot"));
}

// Stricter than cmd_exportall, which asks only for a snapshot object: this also wants a list box
// and at least one snapshot.
long en_exportall(t_snapshotwindow *x, t_symbol *)
{
    return x->snapshots && x->listbox && raw_long(object_method(x->snapshots, S("getnumsnapshots"))) > 0;
}

long en_snapshots(t_snapshotwindow *x, t_symbol *)
{
    return x->snapshots != nullptr;
}

// Only the snapshot list's own steps are undone from here.
long history_enabled(t_snapshotwindow *x, const char *can, const char *category)
{
    t_object *c = observed_controller(x);
    // All three tests must pass: if the newest step belongs to another category the result is 0,
    // even though the controller could undo it.
    return c && object_method(c, S(can)) && object_method(c, S(category)) == S("snapshotlist");
}

long en_undo(t_snapshotwindow *x, t_symbol *)
{
    return history_enabled(x, "canundo", "topundocategory");
}

long en_redo(t_snapshotwindow *x, t_symbol *)
{
    return history_enabled(x, "canredo", "topredocategory");
}

// One command: the name that menus and toolbar use, what runs, and what decides whether it is
// enabled.
struct command_row {
    const char *name;
    command_fn command;
    enabler_fn enabler;
};

// Rows with cmd_nothing exist for their enabler alone. A command that reads the selected row is
// paired with en_row, which makes the same row_enabled test as the command.
const command_row k_commands[] = {
    {"closesidebar", cmd_closesidebar, en_always},
    {"titleenabler", cmd_nothing, en_title},
    {"sidebarpatchersnapshots", cmd_patchersnapshots, en_patchersnapshots},
    {"snapshotwindowrestore", cmd_restore, en_row},
    {"snapshotwindowsnapshot", cmd_capture, en_row},
    {"snapshotwindowaddsnapshot", cmd_add, en_add},
    {"snapshotwindoweditsnapshot", cmd_edit, en_row},
    {"snapshotwindowtoggleembedsnapshot", cmd_toggleembed, en_row},
    {"snapshotwindowdeletesnapshot", cmd_delete, en_row},
    {"exportallsnapshots", cmd_exportall, en_exportall},
    {"exportsnapshot", cmd_export, en_row},
    {"importsnapshots", cmd_import, en_snapshots},
    {"autosavesnapshotenabler", cmd_nothing, en_snapshots},
    {"undo", cmd_undo, en_undo},
    {"redo", cmd_redo, en_redo},
};

}

namespace snapshotwindow {

// cmd_delete ignores everything but the record, so the other arguments can be null or zero. The
// result is ERR_FAILED when no row is selected.
long delete_selected(t_snapshotwindow *x)
{
    return cmd_delete(x, nullptr, 0, nullptr, nullptr);
}

void add_commands(t_class *c)
{
    // The casts drop the parameter lists, so the compiler no longer checks them; command_fn and
    // enabler_fn in the table are what keep the signatures right.
    for (const command_row &r : k_commands)
        class_addcommand(c, fn_cast<method>(r.command), fn_cast<method>(r.enabler), nullptr, r.name);
}

}
