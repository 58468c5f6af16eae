// The popup menus key commands open: the key commands of the patcher's name
// space, run at the menu's place when chosen, and the recent objects and
// messages.
#include "ui/patcherview/viewcommands/view_commands.h"
#include "ui/patcherview/patcherview_internal.h"

#include "app/interface/key_commands.h"
#include "browsers/objects/objectcollection.h"
#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/jpopupmenu.h"
#include "zov/object.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cstdio>

// The collections are in the toolkit's library, above the patcher view.
#pragma weak objectcollection_itemsforkind

namespace patcherview_detail {

namespace {

// Runs the view's method of the key's command with its arguments at the point.
void run_key(view *x, t_symbol *key, t_pt pt)
{
    long ac = 0;
    t_atom *av = nullptr;
    // The argument count, a free atom, the selector, its arguments.
    if (!interface_lookupkeycommand(S("patcher"), key, &ac, &av))
        return;
    const long argc = std::clamp(static_cast<long>(atom_getlong(av)), 0L, ac - 3);
    if (method m = zgetfn(&x->ob, atom_getsym(av + 2)))
        fn_cast<void (*)(view *, long, t_atom *, t_pt)>(m)(x, argc, av + 3, pt);
}

}

t_pt patcherview_menuplace(view *x, t_pt pt)
{
    PatcherComponent *c = component(x);
    if (!c)
        return pt;
    const juce::Rectangle<double> visible = c->getVisibleCanvasRect();
    if (visible.contains(pt.x, pt.y))
        return pt;
    return {visible.getX() + 15, visible.getY() + 15};
}

t_pt patcherview_toscreen(view *x, t_pt at)
{
    long sx = 0, sy = 0;
    if (method m = zgetfn(&x->ob, S("canvastoscreen")))
        fn_cast<void (*)(view *, double, double, long *, long *)>(m)(x, at.x, at.y, &sx, &sy);
    return {static_cast<double>(sx), static_cast<double>(sy)};
}

namespace {

void keycommandmenu(view *x, long, t_atom *, t_pt pt)
{
    t_symbol *ns = x->patcher ? object_attr_getsym(x->patcher, S("classnamespace")) : nullptr;
    long count = 0;
    t_symbol **keys = nullptr, **texts = nullptr;
    interface_getkeycommands(ns && *ns->s_name ? ns : _sym_box, S("patcher"), &count, &keys, &texts);
    t_symbol *chosen = nullptr;
    const t_pt place = patcherview_menuplace(x, pt);
    if (count > 0 && keys) {
        t_jpopupmenu *menu = jpopupmenu_create();
        jpopupmenu_setstandardstyle(menu, 1, 0, 0);
        for (long i = 0; i < count; ++i) {
            if (i)
                jpopupmenu_addseparator(menu);
            char text[600];
            std::snprintf(text, sizeof text, "%s - %s", keys[i]->s_name,
                          texts && texts[i] ? texts[i]->s_name : "");
            jpopupmenu_additem(menu, static_cast<int>(i + 1), text, nullptr, 0, keys[i] == S("x"), nullptr);
        }
        const int id = jpopupmenu_popup(menu, patcherview_toscreen(x, place), 0);
        jpopupmenu_destroy(menu);
        if (id > 0 && id <= count)
            chosen = keys[id - 1];
    }
    sysmem_freeptr(keys);
    sysmem_freeptr(texts);
    if (chosen)
        run_key(x, chosen, place);
}

// The recent texts of one kind for the patcher's name space, newest first and
// apart as the key commands are; a chosen one is inserted at the menu's place.
void recentmenu_of(view *x, t_symbol *kind, t_pt pt)
{
    if (!objectcollection_itemsforkind)
        return;
    t_symbol *ns = x->patcher ? object_attr_getsym(x->patcher, S("classnamespace")) : nullptr;
    long count = 0;
    t_symbol **items = nullptr;
    objectcollection_itemsforkind(ns && *ns->s_name ? ns : _sym_box, kind, S("recent"), &count, &items);
    if (count <= 0 || !items)
        return;
    const t_pt place = patcherview_menuplace(x, pt);
    t_jpopupmenu *menu = jpopupmenu_create();
    jpopupmenu_setstandardstyle(menu, 1, 0, 0);
    for (long i = 0; i < count; ++i) {
        if (i)
            jpopupmenu_addseparator(menu);
        jpopupmenu_additem(menu, static_cast<int>(i + 1), items[i]->s_name, nullptr, 0, 0, nullptr);
    }
    const int id = jpopupmenu_popup(menu, patcherview_toscreen(x, place), 0);
    jpopupmenu_destroy(menu);
    t_symbol *chosen = id > 0 && id <= count ? items[id - 1] : nullptr;
    sysmem_freeptr(items);
    if (!chosen)
        return;
    t_atom a;
    atom_setsym(&a, chosen);
    if (kind == S("message"))
        patcherview_insertmessageat(x, 1, &a, place);
    else
        patcherview_insertobjectat(x, 1, &a, place);
}

void recentobjectmenu(view *x, long, t_atom *, t_pt pt)
{
    recentmenu_of(x, S("newobj"), pt);
}

void recentmessagemenu(view *x, long, t_atom *, t_pt pt)
{
    recentmenu_of(x, S("message"), pt);
}

}

void patcherview_addkeymenus(t_class *c)
{
    if (!editor_target())
        return;
    class_addmethod(c, fn_cast<method>(keycommandmenu), "keycommandmenu", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(recentobjectmenu), "recentobjectmenu", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(recentmessagemenu), "recentmessagemenu", ATOM_PRIVATE, 0);
}

}
