// Objects cabled to the preset box: the objects of outlets 0, 2 and 4, and
// the node and menu objects cabled into its inlet, which it keeps showing
// the stored slots.
#include "parameters/preset/jpreset_box.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <algorithm>
#include <cstdio>

namespace zov_preset {

namespace {

// Keeps lists of the objects cabled to the box and pushes the state of the slots to those that
// display it. patchline_update adds and removes list members as cords change, and attaches to node
// and menu objects so that their notifications arrive. refresh_peers then walks the node and menu
// lists and rebuilds each display from the bank. Node displays have one node per slot up to their
// own maximum, while menus have one item per slot of the bank.
t_symbol *sym(const char *s)
{
    return gensym(s);
}

void send(t_object *o, const char *selector, std::initializer_list<t_atom> args)
{
    object_method_typed(o, sym(selector), static_cast<long>(args.size()), const_cast<t_atom *>(args.begin()),
                        nullptr);
}

t_atom num(t_atom_long v)
{
    t_atom a;
    atom_setlong(&a, v);
    return a;
}

t_atom real(double v)
{
    t_atom a;
    atom_setfloat(&a, v);
    return a;
}

t_atom word(t_symbol *s)
{
    t_atom a;
    atom_setsym(&a, s);
    return a;
}

// A slot whose store is still pending counts as stored, so its menu item is enabled when the menu
// is rebuilt during the store.
bool stored_or_storing(t_jpreset *x, long n)
{
    slot *s = x->bank->at(n);
    return (s && s->stored) || (x->store_on_release && x->pressed == n);
}

// Node n on a circle: stored slots appear at their angles, slot 1 at 0.
void create_node(t_object *node, long n, long count)
{
    // The current filternodeschanges value is read before it is forced to 1, and put back once the
    // node is set up. silent is not saved: it ends as 0 whatever it was before.
    t_atom_long filter = object_attr_getlong(node, sym("filternodeschanges"));
    object_attr_setlong(node, sym("filternodeschanges"), 1);
    object_attr_setlong(node, sym("silent"), 1);
    // The node count is raised but not lowered here, so setting up a low slot keeps the nodes of
    // higher ones.
    if (object_attr_getlong(node, sym("nodenumber")) < n)
        object_attr_setlong(node, sym("nodenumber"), n);
    char name[32];
    std::snprintf(name, sizeof name, "%ld", n);
    // The circle is divided by the maximum count, not by the number of stored slots: with count 8,
    // slot 3 lies at (3 - 1) * 360 / 8 = 90 degrees. A slot's angle therefore stays put when other
    // slots are stored or cleared.
    send(node, "setnodead", {num(n), real(static_cast<double>(n - 1) * 360.0 / static_cast<double>(count)), real(0.75)});
    send(node, "setsize", {num(n), real(0.23)});
    send(node, "setnodename", {num(n), word(sym(name))});
    send(node, "active", {num(n), num(1)});
    object_attr_setlong(node, sym("filternodeschanges"), filter);
    object_attr_setlong(node, sym("displayknob"), 1);
    object_attr_setlong(node, sym("candycane"), 8);
    object_attr_setlong(node, sym("silent"), 0);
}

void update_node(t_jpreset *x, t_object *node)
{
    long count = static_cast<long>(object_attr_getlong(node, sym("maxdynamicnodes")));
    long shown = static_cast<long>(object_attr_getlong(node, sym("nodenumber")));
    for (long n = 1; n <= count; ++n) {
        // The node maximum may exceed the bank's size; at gives null there and the slot is treated
        // as empty.
        slot *s = x->bank->at(n);
        if (s && s->stored)
            create_node(node, n, count);
        else if (n <= shown)
            send(node, "active", {num(n), num(0)});
    }
}

void update_menu(t_jpreset *x, t_object *menu)
{
    send(menu, "clear", {});
    // The blank first item takes index 0, so that slot n is item n in the enableitem and set
    // messages.
    send(menu, "append", {word(gensym(""))});
    for (long n = 1; n <= x->bank->count(); ++n) {
        t_symbol *name = slot_name(x, n);
        // An unnamed slot 3 shows as 3, a named one as "3:" followed by its name.
        if (!name || !*name->s_name) {
            send(menu, "append", {num(n)});
        } else {
            char head[32];
            std::snprintf(head, sizeof head, "%ld:", n);
            send(menu, "append", {word(sym(head)), word(name)});
        }
        send(menu, "enableitem", {num(n), num(stored_or_storing(x, n) ? 1 : 0)});
    }
}

// Adding an object already listed or removing one that is not listed changes nothing, so the list
// holds no duplicates.
void track(std::vector<t_object *> *list, t_object *o, long change)
{
    auto it = std::find(list->begin(), list->end(), o);
    if (change && it == list->end())
        list->push_back(o);
    else if (!change && it != list->end())
        list->erase(it);
}

bool is_menu(t_object *o)
{
    t_symbol *c = object_classname(o);
    return c == sym("umenu") || c == sym("chooser");
}

}

void refresh_peers(t_jpreset *x)
{
    for (t_object *node : *x->nodes)
        update_node(x, node);
    for (t_object *menu : *x->menus)
        update_menu(x, menu);
    // Rebuilding began with "clear", so the menus are pointed at the current slot again. A current
    // of 0 means no slot, and the menus are left alone.
    if (x->bank->current != 0)
        menus_set(x, static_cast<long>(x->bank->current));
}

void menus_set(t_jpreset *x, long n)
{
    for (t_object *menu : *x->menus)
        send(menu, "set", {num(n)});
}

t_object *node_source(t_jpreset *x)
{
    auto *o = reinterpret_cast<t_object *>(sym("__nodesrc__")->s_thing);
    // The symbol may be bound to an object that is not cabled to this box; the pointer is only
    // compared with the node list, and null is returned when it is not found.
    return o && std::find(x->nodes->begin(), x->nodes->end(), o) != x->nodes->end() ? o : nullptr;
}

void patchline_update(t_jpreset *x, long change, t_object *src, long outlet, t_object *dst)
{
    if (src == &x->box.b_ob) {
        t_object *o = dst ? jbox_getobject(dst) : nullptr;
        if (!o)
            o = dst;
        // Cords from other outlets give a null list and are not tracked.
        std::vector<t_object *> *list = outlet == 0   ? x->include_objects
                                        : outlet == 2 ? x->exclude_objects
                                        : outlet == 4 ? x->capture_objects
                                                      : nullptr;
        if (list && o)
            track(list, o, change);
        return;
    }
    if (dst != &x->box.b_ob || !src)
        return;
    t_object *o = jbox_getobject(src);
    if (!o)
        o = src;
    bool listed_node = std::find(x->nodes->begin(), x->nodes->end(), o) != x->nodes->end();
    bool listed_menu = std::find(x->menus->begin(), x->menus->end(), o) != x->menus->end();
    if (object_classname(o) == sym("nodes")) {
        // Attaching and detaching go together with list membership, so a second cord from the same
        // object does not attach twice.
        if (change && !listed_node) {
            x->nodes->push_back(o);
            object_attach_byptr_register(x, o, _sym_box);
            if (object_attr_getlong(o, sym("dynamic")))
                update_node(x, o);
        } else if (!change && listed_node) {
            track(x->nodes, o, 0);
            object_detach_byptr(x, o);
        }
    } else if (is_menu(o)) {
        if (change && !listed_menu) {
            x->menus->push_back(o);
            object_attach_byptr_register(x, o, _sym_box);
            refresh_peers(x);
        } else if (!change && listed_menu) {
            track(x->menus, o, 0);
            object_detach_byptr(x, o);
        }
    }
}

void node_notify(t_jpreset *x, t_symbol *msg, void *sender, void *data)
{
    auto *node = static_cast<t_object *>(sender);
    if (msg != _sym_attr_modified || !data ||
        std::find(x->nodes->begin(), x->nodes->end(), node) == x->nodes->end())
        return;
    auto *name = static_cast<t_symbol *>(object_method(data, _sym_getname));
    if (name == sym("maxdynamicnodes") && object_attr_getlong(node, sym("dynamic"))) {
        // A new maximum moves the nodes, so they are cleared and placed afresh: slot 2 lies at 90
        // degrees with a maximum of 4, but at 45 with 8.
        send(node, "clear", {});
        update_node(x, node);
    }
}

}
