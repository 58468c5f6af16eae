// What the window's save and save-as ask the patcher view: the owner's own
// saving when it has one, else the patcher's, with the file types and the
// default suffix; and the views shown in the frame's side bar.
#include "ui/patcherview/patcherview_internal.h"

#include "core/object/messages/dispatch.h"
#include "core/path/files/fileformat.h"
#include "patcher/documents/jpatcher_file.h"
#include "patcher/record/jpatcher_internal.h"
#include "ui/sidebars/drawercontroller.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/sysmem.h"

#include <string_view>

namespace patcherview_detail {

namespace {

method owner_hook(view *x, const char *name)
{
    return x->owner ? zgetfn(x->owner, S(name)) : nullptr;
}

void *rawsave(view *x, long *done)
{
    if (!owner_hook(x, "rawsave"))
        return reinterpret_cast<void *>(-1);
    if (done)
        *done = 1;
    return object_method(x->owner, S("rawsave"), done);
}

// The window's save: a file name and folder; 0 when saved.
void *saveto(view *x, const char *name, long path, long flag)
{
    if (!editor_target() || !name)
        return reinterpret_cast<void *>(-1);
    patcherview_endtyping(x);
    if (method m = owner_hook(x, "saveto"))
        return fn_cast<void *(*)(t_object *, const char *, long, long)>(m)(x->owner, name, path, flag);
    if (!x->patcher)
        return reinterpret_cast<void *>(-1);
    if (frame(x))
        patcherview_storeunpinnedtoolbars(x);
    method m = zgetfn(x->patcher, S("saveto"));
    if (!m)
        return reinterpret_cast<void *>(-1);
    return reinterpret_cast<void *>(static_cast<t_atom_long>(fn_cast<t_zov_err (*)(t_object *, t_object *, t_symbol *, long, long)>(m)(
        x->patcher, &x->ob, gensym(name), path, flag)));
}

void *getfiletypelist(view *x, void *list)
{
    if (!owner_hook(x, "getfiletypelist"))
        return reinterpret_cast<void *>(-1);
    return object_method(x->owner, S("getfiletypelist"), list);
}

// A 16-bit count, as the window asks it, and an array the caller frees.
void gettypelist(view *x, short *count, uint32_t **types)
{
    if (owner_hook(x, "gettypelist")) {
        object_method(x->owner, S("gettypelist"), count, types);
        return;
    }
    if (!count || !types)
        return;
    *types = static_cast<uint32_t *>(sysmem_newptr(sizeof(uint32_t)));
    if (!*types) {
        *count = 0;
        return;
    }
    **types = x->patcher ? jpatcher_filetype(x->patcher) : 0;
    *count = 1;
}

bool copied_from_old_help(view *x)
{
    const t_jpatcher *p = jpatcher_cast(x->patcher);
    if (!p || !p->p_oldformat || !p->p_loadedfilename)
        return false;
    const std::string_view name = p->p_loadedfilename->s_name;
    constexpr std::string_view help = ".help";
    return name.size() > help.size() && name.substr(name.size() - help.size()) == help;
}

// The window takes the text by its address: the suffix symbols live on.
void getdefext(view *x, const char **ext)
{
    if (owner_hook(x, "getdefext")) {
        object_method(x->owner, S("getdefext"), ext);
        return;
    }
    if (!ext)
        return;
    t_symbol *suffix = x->patcher ? fileformat_typetofirstsuffix(jpatcher_filetype(x->patcher), nullptr) : nullptr;
    *ext = suffix && *suffix->s_name ? suffix->s_name : ".zovpat";
    // A copy of an old help file is saved as a help file of today's form.
    if (copied_from_old_help(x))
        *ext = ".zovhelp";
}

void getdeftype(view *x, uint32_t *type)
{
    if (owner_hook(x, "getdeftype")) {
        object_method(x->owner, S("getdeftype"), type);
        return;
    }
    if (type)
        *type = x->patcher ? jpatcher_filetype(x->patcher) : 0;
}

/* Side-bar views. */

view *active_drawer_view(view *x)
{
    t_object *v = x->drawercontroller ? object_attr_getobj(x->drawercontroller, S("activeview")) : nullptr;
    return is_view(v) ? reinterpret_cast<view *>(v) : nullptr;
}

void hide_drawer_view(view *v)
{
    object_method(&v->ob, S("activate"), reinterpret_cast<void *>(0));
    patcherview_invis(v);
}

void opendrawerwithpatcherview(view *x, t_object *given)
{
    PatcherFrameComponent *f = frame(x);
    if (!f)
        return;
    view *target = is_view(given) ? reinterpret_cast<view *>(given) : active_drawer_view(x);
    // Without a view, a help patcher opens its reference, others the default tab.
    if (!target && !given && x->drawercontroller) {
        if (x->patcher && object_attr_getlong(x->patcher, S("ishelpfile")))
            drawercontroller_reference(x->drawercontroller);
        else
            drawercontroller_clicked(x->drawercontroller, drawercontroller_defaulttab(x->drawercontroller));
        return;
    }
    if (!target)
        return;
    if (view *current = active_drawer_view(x); current && current != target && current->visible)
        hide_drawer_view(current);
    if (!target->patcherframe) {
        target->patcherframe = new PatcherFrameComponent(&target->ob);
        target->holder = x->holder;
        target->viewownswindow = 0;
        patcherview_dovisible(target, 0);
    }
    f->openDrawer(shown_component(target));
    if (x->drawercontroller)
        object_attr_setobj(x->drawercontroller, S("activeview"), &target->ob);
    // The class has no "patcherdraweropen" attribute to announce: a change
    // notice without one would hand clients a null attribute.
    object_notify(target, S("indrawer"), x->patcher);
}

void deactivatedrawerview(view *x)
{
    if (view *v = active_drawer_view(x); v && v->visible)
        hide_drawer_view(v);
}

}

void patcherview_addfiles(t_class *c)
{
    struct {
        const char *name;
        method fn;
    } methods[] = {
        {"rawsave", fn_cast<method>(rawsave)},
        {"saveto", fn_cast<method>(saveto)},
        {"getfiletypelist", fn_cast<method>(getfiletypelist)},
        {"gettypelist", fn_cast<method>(gettypelist)},
        {"getdefext", fn_cast<method>(getdefext)},
        {"getdeftype", fn_cast<method>(getdeftype)},
        {"opendrawerwithpatcherview", fn_cast<method>(opendrawerwithpatcherview)},
        {"deactivatedrawerview", fn_cast<method>(deactivatedrawerview)},
        {"closepatcherdrawer", fn_cast<method>(patcherview_closepatcherdrawer)},
    };
    for (const auto &m : methods)
        class_addmethod(c, m.fn, m.name, ATOM_PRIVATE, 0);
}

}
