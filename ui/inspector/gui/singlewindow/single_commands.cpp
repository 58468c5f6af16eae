// The single-object inspector's commands: its own row tools, and commands
// the client carries out and enables.
#include "ui/inspector/gui/singlewindow/single_window.h"
#include "ui/inspector/gui/inspector_controller.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class_commands.h"
#include "zov/hashtab.h"
#include "zov/jmenu.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <vector>

namespace {

using win = t_singleinspector;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// Gives null both when the window has no inspector and when no row is selected, so each caller has
// to test it or pass the null on deliberately.
t_symbol *selected_name(win *x)
{
    t_attreditor *row = singleinspector_selectedrow(x);
    return row ? row->name : nullptr;
}

// The method is looked up before it is called, so a client that has no such method counts as
// answering no. With a method present, a nonzero result means yes.
bool client_says(win *x, const char *message, t_symbol *a = nullptr, t_symbol *b = nullptr)
{
    return x->client && zgetfn(x->client, S(message)) && object_method(x->client, S(message), a, b);
}

// The client's first view when the client is a patcher.
t_object *client_view(win *x)
{
    // Any client other than a patcher yields null, and undo and redo are then disabled by
    // forward_view_enabled and refused by forward_view.
    return x->client && object_classname_compare(x->client, S("jpatcher")) ? jpatcher_get_firstview(x->client)
                                                                           : nullptr;
}

// A null row gives false, so enablers can pass the selected row in unchecked and read its fields
// after this test. Only the first of the row's objects is asked.
bool settable(t_attreditor *row)
{
    return row && object_attr_usercanset(objectlist_getfirst(row->objects), row->name);
}

/* Enablers. */

long always(win *, t_symbol *)
{
    return 1;
}

long addattr_enabled(win *x, t_symbol *)
{
    return client_says(x, "addattr_enable");
}

long removeattr_enabled(win *x, t_symbol *)
{
    t_symbol *name = selected_name(x);
    return name && client_says(x, "removeattr_enable", name);
}

// One enabler serves every forwarded command because the command's own symbol goes along as the
// first argument. The second is the selected attribute's name, which is null when no row is
// selected.
long forwarded_enabled(win *x, t_symbol *cmd)
{
    return client_says(x, "command_enable", cmd, selected_name(x));
}

long copyattribute_enabled(win *x, t_symbol *)
{
    t_attreditor *row = singleinspector_selectedrow(x);
    return row && row->revert;
}

// Three things must hold besides a selection: the row has a kept value, inspector_revertdiffers
// reports a difference, and the user may set the attribute.
long revert_enabled(win *x, t_symbol *)
{
    t_attreditor *row = singleinspector_selectedrow(x);
    return row && row->revert && inspector_revertdiffers(row) && settable(row);
}

// settable comes first because it also rejects a null row; swapping the operands would read a
// field through null.
long setdefault_enabled(win *x, t_symbol *)
{
    t_attreditor *row = singleinspector_selectedrow(x);
    return settable(row) && row->hasclassdefault;
}

long setnameddefault_enabled(win *x, t_symbol *)
{
    t_attreditor *row = singleinspector_selectedrow(x);
    return settable(row) && inspector_hasnameddefault(row);
}

long forward_view_enabled(win *x, t_symbol *cmd)
{
    t_object *view = client_view(x);
    return view && object_commandenabled(view, cmd);
}

// Being asked also refreshes the command's menu state: 1 while the attrname column is visible, 0
// while it is hidden. The lookup skips that step for a command that isn't registered.
long showattrs_enabled(win *x, t_symbol *cmd)
{
    if (!x->canshowattrs || !x->inspector || !x->inspector->dv)
        return 0;
    if (jcommand_lookup(cmd))
        jmenu_command_setstate(cmd, jdataview_colname_getvisible(x->inspector->dv, S("attrname")) ? 1 : 0);
    return 1;
}

/* Commands. */

long addattr_single(win *x, t_symbol *, long ac, t_atom *av, t_atom *)
{
    if (!x->client || !x->inspector)
        return 0;
    t_atom result;
    // The result starts as the number 0, so a client that leaves it alone is not taken to have
    // added anything. Only a symbol, the new attribute's name, makes the inspector hear
    // attr_added.
    atom_setlong(&result, 0);
    object_method_typed(x->client, S("addattr"), ac, av, &result);
    if (atom_gettype(&result) == ATOM_SYMBOL)
        object_method(&x->inspector->box.b_ob, S("attr_added"), atom_getsym(&result));
    return 1;
}

long removeattr_single(win *x, t_symbol *, long, t_atom *, t_atom *)
{
    t_symbol *name = selected_name(x);
    if (!name || !x->client)
        return 0;
    t_atom arg, result;
    atom_setsym(&arg, name);
    atom_setlong(&result, 0);
    object_method_typed(x->client, S("removeattr"), 1, &arg, &result);
    // Here the client confirms with a nonzero number. Without that the inspector keeps its row,
    // though the command still counts as handled and returns 1.
    if (atom_gettype(&result) == ATOM_LONG && atom_getlong(&result))
        object_method(&x->inspector->box.b_ob, S("attr_deleted"), name);
    return 1;
}

long forward_to_client(win *x, t_symbol *cmd, long ac, t_atom *av, t_atom *)
{
    if (!x->client)
        return 0;
    t_atom result;
    t_symbol *name = selected_name(x);
    // The result atom also carries something in: the selected attribute's name, or the empty
    // symbol when no row is selected. Whatever the client leaves in it afterwards is not read.
    atom_setsym(&result, name ? name : S(""));
    object_method_typed(x->client, cmd, ac, av, &result);
    return 1;
}

long copyattribute(win *x, t_symbol *, long, t_atom *, t_atom *)
{
    if (!x->inspector)
        return 0;
    jinspector_copy(x->inspector);
    return 1;
}

long revert(win *x, t_symbol *, long, t_atom *, t_atom *)
{
    t_attreditor *row = singleinspector_selectedrow(x);
    if (!row || !row->revert)
        return 0;
    // The values are copied first, so the set call reads from storage of its own even if the row's
    // revert array changes while the new value is applied. x->inspector needs no test, since a row
    // can only come from an existing inspector.
    const std::vector<t_atom> values(row->revert, row->revert + row->revertcount);
    jinspector_setrowvalue(x->inspector, row, static_cast<long>(values.size()), const_cast<t_atom *>(values.data()));
    return 1;
}

// Turns an inspector tool into a command handler at compile time, so each tool in the table gets
// its own function with the handler signature. A non-null row implies that x->inspector is set.
template <void (*tool)(t_jinspector *, t_attreditor *)>
long row_tool(win *x, t_symbol *, long, t_atom *, t_atom *)
{
    t_attreditor *row = singleinspector_selectedrow(x);
    if (!row)
        return 0;
    tool(x->inspector, row);
    return 1;
}

long forward_view(win *x, t_symbol *cmd, long ac, t_atom *av, t_atom *rv)
{
    t_object *view = client_view(x);
    return view ? object_handlecommand(view, cmd, ac, av, rv) : 0;
}

long showattrs(win *x, t_symbol *, long, t_atom *, t_atom *)
{
    if (!x->canshowattrs || !x->inspector || !x->inspector->dv)
        return 0;
    // The new state is the opposite of the present one: a visible column (1) gives shown 0 and is
    // hidden. The same value goes into the inspector preferences.
    const long shown = jdataview_colname_getvisible(x->inspector->dv, S("attrname")) ? 0 : 1;
    jdataview_colname_setvisible(x->inspector->dv, S("attrname"), shown);
    inspector_prefs().showattrs = shown;
    return 1;
}

// Paired with the enabler that returns 1, this keeps a command enabled while running it does
// nothing and reports it as not handled.
long nothing(win *, t_symbol *, long, t_atom *, t_atom *)
{
    return 0;
}

}

t_attreditor *singleinspector_selectedrow(t_singleinspector *x)
{
    if (!x->inspector)
        return nullptr;
    t_attreditor *row = nullptr;
    // The inspector writes its answer through the pointer. An answer of -1 is turned into null
    // here, so callers need to test for null alone.
    object_method(&x->inspector->box.b_ob, S("getselected"), &row);
    return reinterpret_cast<t_ptr_int>(row) == -1 ? nullptr : row;
}

void singleinspector_addcommands(t_class *c)
{
    using command = long (*)(win *, t_symbol *, long, t_atom *, t_atom *);
    using enabler = long (*)(win *, t_symbol *);
    // The typed members let the compiler check every handler and enabler against the two
    // signatures; the casts to method in the loop below drop that check. A new command should
    // therefore be added to this table and not registered directly.
    const struct {
        const char *name;
        command cmd;
        enabler enabled;
    } commands[] = {
        {"addattr_single", addattr_single, addattr_enabled},
        {"removeattr_single", removeattr_single, removeattr_enabled},
        {"loadskin", forward_to_client, forwarded_enabled},
        {"saveskin", forward_to_client, forwarded_enabled},
        {"loadcolorfile", forward_to_client, forwarded_enabled},
        {"listpaths", forward_to_client, forwarded_enabled},
        {"defaultdefaults", forward_to_client, forwarded_enabled},
        {"showprefsfolder", forward_to_client, forwarded_enabled},
        {"openiomappings", forward_to_client, forwarded_enabled},
        {"audiosetup", forward_to_client, forwarded_enabled},
        {"audiopowerenabler", forward_to_client, forwarded_enabled},
        {"savecolors", forward_to_client, always},
        {"copyattribute", copyattribute, copyattribute_enabled},
        {"revert", revert, revert_enabled},
        {"setdefault", row_tool<jinspector_tool_default>, setdefault_enabled},
        {"setnameddefault", row_tool<jinspector_tool_settonamedvalue>, setnameddefault_enabled},
        {"undo", forward_view, forward_view_enabled},
        {"redo", forward_view, forward_view_enabled},
        {"showattrs", showattrs, showattrs_enabled},
        {"sidebarsearchbarenabler", nothing, always},
    };
    for (const auto &k : commands)
        class_addcommand(c, fn_cast<method>(k.cmd), fn_cast<method>(k.enabled), nullptr, k.name);
}
