/*
 * Holds the toolbars, toolbar groups, controls and command groups of the interface, each kind in a
 * table keyed by its id symbol. A toolbar is built from a list of names, and each name is resolved
 * once, when its item is made, to a command, a menu or a control. Clicks, labels and status
 * queries then work from what the item was resolved to. The commands, menus and controls must
 * therefore be defined before the toolbar that names them.
 */
#include "app/interface/jtoolbar.h"
#include "ui/editing/patchermessages/patcher_editor.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>

namespace {

// A named list of command names. The type is private to this code; callers hold it as a plain
// object and ask about it by id.
struct t_jcommandgroup {
    t_object ob;
    t_symbol *id;
    std::vector<t_symbol *> *names;
};

t_class *s_toolbar_class = nullptr;
t_class *s_item_class = nullptr;
t_class *s_group_class = nullptr;
t_class *s_control_class = nullptr;
t_class *s_commandgroup_class = nullptr;
std::unordered_map<t_symbol *, t_jtoolbar *> *s_toolbars = nullptr;
// Toolbars replaced by a later definition of the same id: the windows built
// from them may still point at them, so they are kept, never freed.
std::vector<t_jtoolbar *> *s_replaced_toolbars = nullptr;
std::unordered_map<t_symbol *, t_jtoolbargroup *> *s_groups = nullptr;
std::unordered_map<t_symbol *, t_jcontrol *> *s_controls = nullptr;
std::unordered_map<t_symbol *, t_jcommandgroup *> *s_commandgroups = nullptr;

t_symbol *or_empty(t_symbol *s)
{
    return s ? s : gensym("");
}

// The caller reads the table pointer before jmenu_init runs in here, so the very first call may
// pass null even though the tables exist by the time it is tested. It then answers null, as an
// empty table would.
template <typename T> T *find_in(std::unordered_map<t_symbol *, T *> *table, t_symbol *id)
{
    jmenu_init();
    // Nothing is registered before the classes are made.
    if (!table)
        return nullptr;
    auto it = table->find(id);
    return it == table->end() ? nullptr : it->second;
}

// A toolbar owns its items, so they are freed with it. The list can be null if the object goes
// before jtoolbar_new has filled it in.
void toolbar_free(t_jtoolbar *x)
{
    if (!x->items)
        return;
    for (t_jtoolbaritem *item : *x->items)
        object_free(item);
    delete x->items;
    x->items = nullptr;
}

void commandgroup_free(t_jcommandgroup *x)
{
    delete x->names;
    x->names = nullptr;
}

// Message form of jtoolbaritem_getname: the answer goes through the out pointer, and the return
// value carries nothing.
void *item_getname(t_jtoolbaritem *x, t_symbol **name)
{
    jtoolbaritem_getname(x, name);
    return nullptr;
}

void *item_getlabel(t_jtoolbaritem *x, t_symbol **label)
{
    jtoolbaritem_getlabel(x, label);
    return nullptr;
}

}

void jtoolbar_initclasses()
{
    // The toolbar class pointer doubles as the mark that the setup has been done, so later calls
    // return at once and the tables are made a single time.
    if (s_toolbar_class)
        return;
    s_toolbars = new std::unordered_map<t_symbol *, t_jtoolbar *>;
    s_replaced_toolbars = new std::vector<t_jtoolbar *>;
    s_groups = new std::unordered_map<t_symbol *, t_jtoolbargroup *>;
    s_controls = new std::unordered_map<t_symbol *, t_jcontrol *>;
    s_commandgroups = new std::unordered_map<t_symbol *, t_jcommandgroup *>;
    // Lets the patcher code ask for a toolbar's flags by id without knowing the toolbar type. The
    // answer -1 means there is no such toolbar, as 0 can be a real value with no flag set.
    jpatcher_toolbarflags_set([](t_symbol *id) -> long {
        const t_jtoolbar *t = jtoolbar_lookup(id);
        return t ? static_cast<long>(t->flags) : -1;
    });

    s_toolbar_class = class_new("toolbar", nullptr, fn_cast<method>(toolbar_free), sizeof(t_jtoolbar), nullptr, 0, 0);
    class_register(_sym_nobox, s_toolbar_class);
    s_group_class = class_new("toolbargroup", nullptr, nullptr, sizeof(t_jtoolbargroup), nullptr, 0, 0);
    class_register(_sym_nobox, s_group_class);
    s_item_class = class_new("toolbaritem", nullptr, nullptr, sizeof(t_jtoolbaritem), nullptr, 0, 0);
    class_addmethod(s_item_class, fn_cast<method>(item_getname), "getname", ATOM_PRIVATE, 0);
    class_addmethod(s_item_class, fn_cast<method>(item_getlabel), "getlabel", ATOM_PRIVATE, 0);
    // The attribute reads and writes the dragrole field directly by its offset, so that field has
    // to remain a symbol pointer.
    class_addattr(s_item_class, attr_offset_new("dragrole", _sym_symbol, 0, nullptr, nullptr,
                                                offsetof(t_jtoolbaritem, dragrole)));
    class_register(_sym_nobox, s_item_class);
    s_control_class = class_new("jcontrol", nullptr, nullptr, sizeof(t_jcontrol), nullptr, 0, 0);
    class_register(_sym_nobox, s_control_class);
    s_commandgroup_class = class_new("jcommandgroup", nullptr, fn_cast<method>(commandgroup_free),
                                     sizeof(t_jcommandgroup), nullptr, 0, 0);
    class_register(_sym_nobox, s_commandgroup_class);
}

// Tries the name as a command, then as a menu, then as a control, and stops at the first that
// exists. A name that matches none still gives an item, which has only its name and an empty
// label.
t_jtoolbaritem *jtoolbaritem_new(t_symbol *name)
{
    jmenu_init();
    auto *x = static_cast<t_jtoolbaritem *>(object_alloc(s_item_class));
    if (!x)
        return nullptr;
    x->name = or_empty(name);
    x->dragrole = gensym("object");
    if ((x->command = jcommand_lookup(x->name)))
        return x;
    if ((x->menu = jmenu_lookup(x->name))) {
        // A menu item also takes on the menu's default command, so that a plain click can run it
        // while a popup click opens the menu.
        if (x->menu->defaultcommand)
            x->command = jcommand_lookup(x->menu->defaultcommand);
        return x;
    }
    x->control = jcontrol_lookup(x->name);
    return x;
}

void jtoolbaritem_free(t_jtoolbaritem *) {}

// An item with a menu answers with the menu's default command, which may be null, and not with its
// own name.
void jtoolbaritem_getname(t_jtoolbaritem *x, t_symbol **name)
{
    if (!x || !name)
        return;
    *name = x->menu ? x->menu->defaultcommand : x->name;
}

void jtoolbaritem_getlabel(t_jtoolbaritem *x, t_symbol **label)
{
    if (!x || !label)
        return;
    // The menu is asked before the command because a menu item can have both, and the menu's label
    // is the one wanted then.
    if (x->menu)
        *label = x->menu->label;
    else if (x->command)
        *label = x->command->label;
    else if (x->control && x->control->label)
        *label = x->control->label;
    else
        *label = gensym("");
}

// A popup click on an item with a menu opens that menu. Any other click, including a popup click
// on an item without a menu, goes to the command; an item with neither does nothing.
void jtoolbaritem_processclick(t_jtoolbaritem *x, t_object *window, t_object *owner, long popup, long h, long v)
{
    if (!x)
        return;
    if (popup && x->menu) {
        // The menu is invalidated for this owner before it is shown. With the NOPOPUP flag that
        // still happens and the click still ends here, but nothing opens.
        jmenu_invalidate(x->menu, owner);
        if (!(x->menu->flags & JMENU_FLAG_NOPOPUP))
            jmenu_popup(x->menu, window, h, v, x->name);
        return;
    }
    // An enumerated command run as it stands would send no item: its items
    // pop up, and the chosen one runs.
    if (x->command && jcommand_isenumerated(x->command))
        jmenu_command_popup(x->command, window, h, v);
    else if (x->command)
        jmenuitem_process(x->command, jmenuitem_fromid(x->command->cmdid), x->command->cmdid, window);
}

// Writes only what it can find out: without a command both outputs stay as they were, and the
// result is ERR_NONE either way. Callers should set their defaults beforehand.
t_zov_err jtoolbaritem_getstatus(t_jtoolbaritem *x, t_object *target, long *check, long *enabled)
{
    if (!x)
        return ERR_NONE;
    t_jcommand *c = x->command;
    if (!c && x->control) {
        t_jcontrol *ctl = x->control;
        // The enabling command is looked up on the first query rather than when the control is
        // made, so it may be defined later than the control. Once found it is kept; a failed
        // lookup is tried again next time.
        if (!ctl->enablercommand && ctl->enabler)
            ctl->enablercommand = jcommand_lookup(ctl->enabler);
        c = ctl->enablercommand;
    }
    if (!c)
        return ERR_NONE;
    if (enabled) {
        const long answer = jcommand_askupdate(jcommand_answerer(c, target), c->message);
        // An answer of -1 means the object has no "updatecommand" method, and the caller's value
        // is left alone. Any other nonzero answer counts as enabled.
        if (answer != -1)
            *enabled = answer != 0;
    }
    // Read after the query above, so a state changed while answering it is the one reported.
    if (check)
        *check = static_cast<long>(c->state);
    return ERR_NONE;
}

t_jtoolbar *jtoolbar_new(t_symbol *id, long count, t_atom *atoms)
{
    jmenu_init();
    auto *x = static_cast<t_jtoolbar *>(object_alloc(s_toolbar_class));
    if (!x)
        return nullptr;
    x->id = or_empty(id);
    x->items = new std::vector<t_jtoolbaritem *>;
    t_jtoolbar *&slot = (*s_toolbars)[x->id];
    // The older toolbar of this id moves to the replaced list before its slot is overwritten; from
    // here on a lookup finds the new one.
    if (slot)
        s_replaced_toolbars->push_back(slot);
    slot = x;
    // Atoms that aren't symbols are skipped, so the toolbar can end up with fewer items than
    // count.
    for (long i = 0; i < count && atoms; ++i)
        if (atom_gettype(atoms + i) == ATOM_SYMBOL)
            jtoolbar_appendcommand(x, atom_getsym(atoms + i));
    return x;
}

void jtoolbar_free(t_jtoolbar *x)
{
    if (x)
        object_free(x);
}

// Makes an item for the name and puts it before the one at index. In a toolbar of 3 items, index 1
// makes it the second, while 3, 7 and -1 all put it last.
t_zov_err jtoolbar_insertcommand(t_jtoolbar *x, t_symbol *name, long index)
{
    if (!x)
        return ERR_FAILED;
    t_jtoolbaritem *item = jtoolbaritem_new(name);
    if (!item)
        return ERR_FAILED;
    // Past the end (or before the start) the item is appended.
    auto &items = *x->items;
    if (index < 0 || index > static_cast<long>(items.size()))
        index = static_cast<long>(items.size());
    items.insert(items.begin() + index, item);
    return ERR_NONE;
}

t_zov_err jtoolbar_appendcommand(t_jtoolbar *x, t_symbol *name)
{
    if (!x)
        return ERR_FAILED;
    return jtoolbar_insertcommand(x, name, static_cast<long>(x->items->size()));
}

t_jtoolbar *jtoolbar_lookup(t_symbol *id)
{
    return find_in(s_toolbars, id);
}

void jtoolbar_funall(t_jtoolbar *x, void (*fn)(t_jtoolbaritem *item, void *arg), void *arg)
{
    if (!x || !fn)
        return;
    // Works on a copy of the list, so the function may insert or append items meanwhile; those
    // aren't visited in this round. The copy holds pointers only, so the function must not free
    // items still to come.
    const std::vector<t_jtoolbaritem *> items = *x->items;
    for (t_jtoolbaritem *item : items)
        fn(item, arg);
}

// The toolbars are stored by name and not looked up, so they may be defined after the group. A
// later group with the same id takes its place in the table.
t_jtoolbargroup *jtoolbargroup_new(t_symbol *id, t_symbol *toolbar, t_symbol *top, t_symbol *left, t_symbol *right)
{
    jmenu_init();
    auto *x = static_cast<t_jtoolbargroup *>(object_alloc(s_group_class));
    if (!x)
        return nullptr;
    x->id = or_empty(id);
    x->toolbar = toolbar;
    x->toptoolbar = top;
    x->lefttoolbar = left;
    x->righttoolbar = right;
    (*s_groups)[x->id] = x;
    return x;
}

void jtoolbargroup_free(t_jtoolbargroup *) {}

t_jtoolbargroup *jtoolbargroup_lookup(t_symbol *id)
{
    return find_in(s_groups, id);
}

t_jcontrol *jcontrol_new(t_symbol *id, t_symbol *label, t_symbol *classname, t_symbol *updatemessage, t_symbol *target,
                         t_atom_long length, double initial, double min, double max, t_atom_long minlength,
                         t_symbol *enabler, t_symbol *color, t_atom_long flags, t_symbol *extra, t_object *topics)
{
    jmenu_init();
    auto *x = static_cast<t_jcontrol *>(object_alloc(s_control_class));
    if (!x)
        return nullptr;
    x->id = or_empty(id);
    x->label = label;
    x->classname = classname;
    // A control without an update message or target of its own sends "update" to "owner". Label,
    // class name and color are stored as given and may be null, which is why jtoolbaritem_getlabel
    // tests the control's label.
    x->updatemessage = updatemessage ? updatemessage : gensym("update");
    x->target = target ? target : gensym("owner");
    x->length = length;
    x->initial = initial;
    x->min = min;
    x->max = max;
    x->minlength = minlength;
    x->enabler = or_empty(enabler);
    x->color = color;
    x->flags = flags;
    x->extra = or_empty(extra);
    x->topics = topics;
    (*s_controls)[x->id] = x;
    return x;
}

t_jcontrol *jcontrol_lookup(t_symbol *id)
{
    return find_in(s_controls, id);
}

t_object *jcommandgroup_new(t_symbol *id, long count, t_atom *atoms)
{
    jmenu_init();
    auto *x = static_cast<t_jcommandgroup *>(object_alloc(s_commandgroup_class));
    if (!x)
        return nullptr;
    x->id = or_empty(id);
    x->names = new std::vector<t_symbol *>;
    // Unlike jtoolbar_new, this doesn't filter by atom type: each atom adds one entry, so the
    // caller should pass symbols only.
    for (long i = 0; i < count && atoms; ++i)
        x->names->push_back(atom_getsym(atoms + i));
    (*s_commandgroups)[x->id] = x;
    return &x->ob;
}

// Answers 1 or 0, with 0 for an unknown group as well. Names are compared as symbol pointers, one
// after the other.
long jcommandgroup_contains(t_symbol *id, t_symbol *name)
{
    t_jcommandgroup *g = find_in(s_commandgroups, id);
    return g && std::find(g->names->begin(), g->names->end(), name) != g->names->end() ? 1 : 0;
}

void jcommandgroup_append(t_symbol *id, t_symbol *name)
{
    // An unknown group is ignored rather than created. A name already in the list is added again,
    // which makes no difference to jcommandgroup_contains.
    if (t_jcommandgroup *g = find_in(s_commandgroups, id))
        g->names->push_back(name);
}
