// How menus, toolbars and keys reach a patcher view: the view a command acts
// on, its owner asked first, then the view's own command or enabler, and
// the update of toolbars and menus after every command.
#include "ui/patcherview/viewcommands/view_commands.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class_commands.h"
#include "zov/dispatch.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"
#include "zov/object.h"

namespace patcherview_detail {

namespace {

// Sets the owner's "activeview" for the length of one call.
struct ActiveView {
    ActiveView(t_object *owner, view *target) : owner(owner)
    {
        object_attr_setobj(owner, S("activeview"), &target->ob);
    }
    ~ActiveView() { object_attr_setobj(owner, S("activeview"), nullptr); }
    ActiveView(const ActiveView &) = delete;
    ActiveView &operator=(const ActiveView &) = delete;
    t_object *owner;
};

bool inside_transaction(view *x)
{
    t_object *controller = x->patcher ? jpatcher_get_controller(x->patcher) : nullptr;
    return controller && jpatchercontroller_insidetransaction(controller);
}

}

view *patcherview_commandtarget(view *x, t_symbol *cmd)
{
    const long flags = patcherview_commandflags(cmd);
    view *target = x;
    if (flags & 1)
        target = root_view(target);
    if (flags & 2)
        if (auto *tab = static_cast<t_object *>(object_method(&target->ob, S("currenttabpatcherview"))))
            if (is_view(tab))
                target = reinterpret_cast<view *>(tab);
    return target;
}

long patcherview_updatecommand(view *x, t_symbol *cmd)
{
    if (!x || !cmd)
        return 0;
    view *target = patcherview_commandtarget(x, cmd);
    if (t_object *owner = target->owner) {
        long handled = 0;
        long answer = 0;
        if (method m = zgetfn(owner, S("updatecommand"))) {
            ActiveView active(owner, target);
            answer = static_cast<long>(reinterpret_cast<t_atom_long>(
                fn_cast<void *(*)(t_object *, t_symbol *, long *)>(m)(owner, cmd, &handled)));
        }
        if (handled)
            return answer;
    }
    return object_commandenabled(target, cmd);
}

t_zov_err patcherview_command(view *x, t_symbol *s, long ac, t_atom *av, t_atom *rv)
{
    t_atom scratch;
    if (!rv)
        rv = &scratch;
    atom_setlong(rv, 0);
    if (!x || !s)
        return ERR_NONE;
    // Sent as "command", the command is the first atom.
    if (s == S("command")) {
        if (ac < 1 || atom_gettype(av) != ATOM_SYMBOL)
            return ERR_NONE;
        s = atom_getsym(av);
        ++av;
        --ac;
    }
    if (inside_transaction(x))
        return ERR_NONE;
    view *target = patcherview_commandtarget(x, s);
    t_object *owner = target->owner;
    if (owner && zgetfn(owner, s)) {
        t_zov_err err;
        {
            ActiveView active(owner, target);
            err = object_method_typed(owner, s, ac, av, rv);
        }
        if (err != ERR_NONE || atom_getlong(rv) == 0)
            object_handlecommand(target, s, ac, av, rv);
        patcherview_commandupdate(target);
        return ERR_NONE;
    }
    method own = nullptr;
    const bool known = object_getcommand(target, s, &own) == ERR_NONE;
    if (known)
        object_handlecommand(target, s, ac, av, rv);
    patcherview_commandupdate(target);
    // A message the view has no command for stays unknown to its sender.
    return known ? ERR_NONE : ERR_FAILED;
}

}
