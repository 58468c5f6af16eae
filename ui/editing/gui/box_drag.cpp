// Drops onto a box: a control connected to it for a dragged attribute or
// message, a prototype applied, one of its colours set, or whatever the
// object in it offers.
#include "ui/editing/gui/patcher_drag.h"
#include "core/object/messages/dispatch.h"

#include "patcher/boxes/jbox_internal.h"
#include "ui/dragdrop/jdrag.h"
#include "ui/editing/prototypes/object_prototypes.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/linklist.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jdrag.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"
#include "zov/weakptr.h"
#include "patcher/documents/localize.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Decides what a drag may do to a box and carries out the action chosen. acceptsdrag sorts the
// drag by lock state and role and adds actions to it, each named after a message that
// jbox_register_drag puts on the box class. dragdrop then processes the drop, keeping the view in
// the box's obex under "dropview" for the handlers to read through drop_view. Handlers that make a
// new box go through connected, which wraps creation and connection in one transaction; the others
// change the box itself or send it messages.
t_symbol *S(const char *s)
{
    return gensym(s);
}

// The view a drop on the box is processed in; none outside a drop.
t_object *drop_view(t_object *box)
{
    t_object *view = nullptr;
    object_obex_lookup(box, S("dropview"), &view);
    return view;
}

// During a drop the view's lock state decides, and the patcher's own is not consulted. Outside a
// drop the patcher decides, and a box without a patcher counts as unlocked.
bool locked_context(t_object *box)
{
    if (t_object *view = drop_view(box))
        return object_attr_getlong(view, _sym_locked) != 0;
    t_object *patcher = jbox_get_patcher(box);
    return patcher && object_attr_getlong(patcher, _sym_locked) != 0;
}

t_zov_err droprole_get(t_object *box, t_object *, long *ac, t_atom **av)
{
    if (!ac || !av)
        return ERR_BAD_POINTER;
    t_object *o = jbox_get_object(box);
    std::vector<t_atom> atoms;
    const bool locked = locked_context(box);
    // An unlocked box answers "box" first, then the roles its object lists in "droprole_unlocked".
    // A locked one answers just the object's "droprole_locked" values, so the result can be empty.
    if (!locked) {
        t_atom a;
        atom_setsym(&a, _sym_box);
        atoms.push_back(a);
    }
    long n = 0;
    t_atom *values = nullptr;
    t_symbol *roles = S(locked ? "droprole_locked" : "droprole_unlocked");
    if (o && object_attr_get(o, roles) && object_attr_getvalueof(o, roles, &n, &values) == ERR_NONE)
        atoms.insert(atoms.end(), values, values + n);
    sysmem_freeptr(values);
    // This has to succeed before the copy, since *av is the destination. *ac is written last, from
    // the number of atoms gathered.
    if (jbox_answer_atoms(ac, av, static_cast<long>(atoms.size())) != ERR_NONE)
        return ERR_NO_MEMORY;
    std::copy(atoms.begin(), atoms.end(), *av);
    *ac = static_cast<long>(atoms.size());
    return ERR_NONE;
}

bool is_attr_of(t_object *o, t_symbol *name)
{
    return o && object_attr_get(o, name) != nullptr;
}

// Whether the name is documented for the target: one of its attributes.
bool documented(t_object *target, t_symbol *name)
{
    return is_attr_of(target, name);
}

const char *k_connect = "Connect a message box to this object";

// Picks one action for the whole set of dragged names. If all are attributes of the target, or
// failing that all are attributes of the box around it, the attribute action is offered; a mixed
// set falls through to the message test.
long attribute_or_message(t_object *box, t_object *drag, t_object *target)
{
    long count = 0;
    t_atom *names = nullptr;
    jdrag_attribute_getnames(drag, &count, &names);
    std::vector<t_symbol *> list;
    for (long i = 0; i < count; ++i)
        list.push_back(atom_getsym(names + i));
    sysmem_freeptr(names);
    if (list.empty())
        return 0;
    auto all = [&](auto pred) {
        for (t_symbol *s : list)
            if (!pred(s))
                return false;
        return true;
    };
    t_symbol *action = nullptr;
    if (all([&](t_symbol *s) { return documented(target, s); }))
        action = S("drag_attr_connectmessage");
    else if (target != box && all([&](t_symbol *s) { return is_attr_of(box, s); }))
        action = S("drag_attr_connectmessage");
    else {
        // The first name that is not an attribute stands for the set. For "size" and "bang" on a
        // box that is its own target and has the attribute "size", "bang" is tested, and the
        // message action is offered if the target has a method of that name.
        t_object *owner = target != box ? box : target;
        t_symbol *first = nullptr;
        for (t_symbol *s : list)
            if (!is_attr_of(owner, s)) {
                first = s;
                break;
            }
        if (first && zgetfn(target, first))
            action = S("drag_connectmessage");
    }
    if (!action)
        return 0;
    // The target travels with the action as its argument; drag_attr_connectmessage takes it as its
    // last parameter.
    jdrag_add(drag, box, action, str_tr(k_connect), target);
    return 1;
}

// Only a prototype of the target's class is offered. Once for all items: an
// applied prototype replaces the box, so a second item would find it gone.
long prototype_drag(t_object *box, t_object *drag, t_object *target)
{
    // Item 0 alone is checked, against the target's class, while the action is added for the box.
    t_symbol *name = jdrag_getitemsymbol(drag, 0);
    if (!name || !prototype_getnamed(object_classname(target), name))
        return 0;
    char text[2048];
    std::snprintf(text, sizeof text, str_tr("Apply the %s prototype to this object"), name->s_name);
    jdrag_add(drag, box, S("drag_applyprototype"), text, nullptr);
    return 1;
}

// Offers one action per visible colour attribute of the box, even when the drag target is the
// object inside it. Returns 1 if at least one was added, not how many.
long colour_drag(t_object *box, t_object *drag)
{
    linklist *names = nullptr;
    object_getattrlist(box, 0, &names);
    std::vector<t_symbol *> attrs;
    for (t_atom_long i = 0, n = names ? linklist_getsize(names) : 0; i < n; ++i)
        if (auto *name = static_cast<t_symbol *>(linklist_getindex(names, static_cast<long>(i))))
            attrs.push_back(name);
    if (names)
        linklist_chuck(names);
    t_object *item = jdrag_getobject(drag, 0);
    t_symbol *label = item ? object_attr_getsym(item, S("label")) : nullptr;
    bool found = false;
    // An attribute named like the dragged item's label is swapped to the front so that its action
    // is added first: a, b, bgcolor becomes bgcolor, b, a for the label "bgcolor". Symbols are
    // unique per name, so comparing pointers is enough.
    for (size_t i = 0; label && label->s_name[0] && i < attrs.size(); ++i)
        if (attrs[i] == label) {
            std::swap(attrs[0], attrs[i]);
            found = true;
            break;
        }
    // Without a matching name no attribute is the obvious choice, so the drag is told to show its
    // menu.
    if (!found)
        object_attr_setlong(drag, S("forcemenu"), 1);
    long added = 0;
    for (t_symbol *name : attrs) {
        t_object *attr = object_attr_get(box, name);
        // Attributes not styled "rgba", invisible ones and aliases are left out; an alias would
        // otherwise list the same colour twice.
        if (!attr || object_attr_getsym(attr, S("style")) != S("rgba") || object_attr_getlong(attr, S("invisible")) ||
            object_attr_get(attr, S("alias")))
            continue;
        t_symbol *shown = object_attr_getsym(attr, S("label"));
        char text[2048];
        std::snprintf(text, sizeof text, str_tr("Set %s"), shown && shown->s_name[0] ? shown->s_name : name->s_name);
        jdrag_add(drag, box, S("drag_applycolor"), text, name);
        ++added;
    }
    return added ? 1 : 0;
}

long acceptsdrag(t_object *box, t_object *drag, t_object *view)
{
    // The given view takes precedence; without one, the state comes from the drop in progress or
    // the patcher.
    const bool locked = view ? object_attr_getlong(view, _sym_locked) != 0 : locked_context(box);
    t_object *target = jbox_get_dragtarget(box, locked ? 1 : 0);
    if (!target)
        target = box;
    // In a locked view the target alone decides, and none of the editing actions below can be
    // added.
    if (locked) {
        if (zgetfn(target, S("acceptsdrag_locked")))
            return reinterpret_cast<t_ptr_int>(object_method(target, S("acceptsdrag_locked"), drag, view));
        return 0;
    }
    // The order matters: the first matching role settles the answer, even when it is 0. The
    // target's own "acceptsdrag_unlocked" is asked only for drags that match none of these roles.
    if (jdrag_matchdragrole(drag, S("attribute"), 1) || jdrag_matchdragrole(drag, S("message"), 1))
        return attribute_or_message(box, drag, target);
    if (jdrag_matchdragrole(drag, S("prototype"), 1))
        return prototype_drag(box, drag, target);
    if (jdrag_matchdragrole(drag, S("color"), 1))
        return colour_drag(box, drag);
    if (zgetfn(target, S("acceptsdrag_unlocked")))
        return reinterpret_cast<t_ptr_int>(object_method(target, S("acceptsdrag_unlocked"), drag, view));
    return 0;
}

void set_highlight(t_object *box, long on)
{
    object_obex_storelong(box, S("draghilite"), on);
    jbox_redraw(reinterpret_cast<t_jbox *>(box));
}

void dragenter(t_object *box)
{
    set_highlight(box, 1);
}

void dragexit(t_object *box)
{
    set_highlight(box, 0);
}

// Moving within the box changes nothing; the highlight was set on entry and stays until exit or
// drop.
void dragmove(t_object *) {}

void dragdrop(t_object *box, t_object *drag, t_object *view, void *, t_atom_long x, t_atom_long y)
{
    // Stored before the drop is processed, because the handlers run inside that call and find the
    // view through drop_view.
    object_obex_storeflags(box, S("dropview"), view, CONTAINER_FLAG_REF);
    // An action can delete the box, as applying a prototype replaces it. The watcher tells whether
    // the box may still be touched afterwards.
    t_objectdeletionwatcher *watch = objectdeletionwatcher_new(box);
    jdrag_process_drop(drag, box, view, S("dropaction"), nullptr, static_cast<double>(x), static_cast<double>(y));
    // A surviving box loses its highlight and its "dropview" entry, so drop_view answers null
    // again once the drop is over. A deleted box is left alone, and the watcher is freed in both
    // cases.
    if (!objectdeletionwatcher_wasobjectdeleted(watch)) {
        set_highlight(box, 0);
        object_obex_chuck(box, S("dropview"));
    }
    object_free(watch);
}

// Makes the box with `make` in one "insertobject" edit and connects its
// first outlet to the dropped-on box's first inlet.
template <typename Make>
void connected(t_object *box, t_object *drag, Make make)
{
    // Without a controller nothing is made. Past this check the patcher is not null, which the
    // make functions passed in rely on when they use it.
    t_object *patcher = jbox_get_patcher(box);
    t_object *controller = patcher ? jpatcher_get_controller(patcher) : nullptr;
    if (!controller)
        return;
    t_symbol *label = nullptr;
    localize_lookupstring(S("transactions"), S("insertobject"), &label);
    jpatchercontroller_begintransaction(controller, label ? label->s_name : "");
    // The drag is given its location from the box before make runs, so that it is known when the
    // new box is created.
    jdrag_setboxlocation(drag, box);
    t_object *made = make();
    // make may return either a box or an object inside one. An object's box is found under "#B";
    // when there is no such entry, what was made is taken to be the box itself.
    t_object *madebox = nullptr;
    if (made)
        object_obex_lookup(made, S("#B"), &madebox);
    if (!madebox)
        madebox = made;
    // When make returns null, the connection is skipped, but the transaction is still ended.
    if (madebox) {
        // The controller works with the drop's view just for this connection and is set back to
        // none right after.
        jpatchercontroller_setpatcherview(controller, drop_view(box));
        jpatchercontroller_connectobjects(controller, madebox, 0, box, 0, nullptr);
        jpatchercontroller_setpatcherview(controller, nullptr);
    }
    jpatchercontroller_endtransaction(controller);
}

t_object *last_made(t_object *patcher)
{
    return jpatcher_get_lastobject(patcher);
}

void drag_attr_connectmessage(t_object *box, t_object *drag, long i, t_object *view, t_object *target)
{
    t_object *patcher = jbox_get_patcher(box);
    // The target lives in the patcher's domain.
    t_symbol *space = target && patcher ? object_attr_getsym(patcher, S("classnamespace")) : nullptr;
    // With no target or no patcher the space is null, which selects "drag_attr_attrui".
    const char *handler = space == S("pexo") ? "drag_pexo_attrset" : "drag_attr_attrui";
    connected(box, drag, [&]() -> t_object * {
        // The patcher's last object is compared before and after, since the message's own answer
        // is not used. If it is unchanged, nothing was made, and null keeps connected from wiring
        // up a box that was already there.
        t_object *before = last_made(patcher);
        object_method(patcher, S(handler), drag, reinterpret_cast<void *>(i), view, nullptr);
        t_object *after = last_made(patcher);
        return after != before ? after : nullptr;
    });
}

void drag_connectmessage(t_object *box, t_object *drag, long i, t_object *view)
{
    t_object *patcher = jbox_get_patcher(box);
    connected(box, drag, [&]() -> t_object * {
        t_object *before = last_made(patcher);
        object_method(patcher, S("drag_message"), drag, reinterpret_cast<void *>(i), view, nullptr);
        t_object *after = last_made(patcher);
        return after != before ? after : nullptr;
    });
}

void drag_generic_connectmessage(t_object *box, t_object *drag, long i, t_object *view, t_symbol *selector,
                                 long ac, t_atom *av)
{
    // Makes a message from item i with the given selector and arguments; what jdrag_createmessage
    // returns goes straight to connected.
    connected(box, drag, [&] { return jdrag_createmessage(drag, view, selector, ac, av, i); });
}

// Works through all items whatever index it was called with: three dragged items run connected
// three times, each in its own transaction. An item's text becomes a single symbol argument,
// spaces included.
void drag_jbox_connect(t_object *box, t_object *drag, long, t_object *view, t_symbol *selector)
{
    for (long i = 0, n = jdrag_itemcount(drag); i < n; ++i) {
        t_atom a;
        atom_setsym(&a, S(jdrag_getitemstring(drag, i, 0, 0)));
        drag_generic_connectmessage(box, drag, i, view, selector, 1, &a);
    }
}

// Sends the selector to the box once per item; the answer is that of the last item, or null for an
// empty drag.
void *drag_jbox_message(t_object *box, t_object *drag, long, t_object *, t_symbol *selector)
{
    void *result = nullptr;
    for (long i = 0, n = jdrag_itemcount(drag); i < n; ++i)
        result = object_method(box, selector, S(jdrag_getitemstring(drag, i, 0, 0)));
    return result;
}

void drag_applyprototype(t_object *box, t_object *drag, long i)
{
    t_object *patcher = jbox_get_patcher(box);
    // The box may be gone after this call, so nothing here uses it again.
    if (t_object *controller = patcher ? jpatcher_get_controller(patcher) : nullptr)
        jpatchercontroller_applyboxprototype(controller, box, jdrag_getitemsymbol(drag, i), 0);
}

void drag_applycolor(t_object *box, t_object *drag, long, t_object *, t_symbol *attrname)
{
    t_object *item = jdrag_getobject(drag, 0);
    if (!item || !attrname)
        return;
    long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof(item, S("color"), &ac, &av) != ERR_NONE || ac <= 0) {
        sysmem_freeptr(av);
        return;
    }
    // The atoms are copied so that av can be freed at once and the list can grow below.
    std::vector<t_atom> value(av, av + ac);
    sysmem_freeptr(av);
    if (object_attr_getlong(item, S("dynamic_mode"))) {
        // A dynamic colour is sent as exactly six atoms: four components, then the name and the on
        // state. The resize fixes the first part at four, so the name lands at index 4 and the
        // state at index 5.
        value.resize(4);
        t_atom extra[2];
        atom_setsym(extra, object_attr_getsym(item, S("dynamic_name")));
        atom_setlong(extra + 1, object_attr_getlong(item, S("dynamic_on")));
        value.insert(value.end(), extra, extra + 2);
    }
    t_object *patcher = jbox_get_patcher(box);
    t_object *controller = patcher ? jpatcher_get_controller(patcher) : nullptr;
    // The change goes through the patcher's controller as a list of one target instead of being
    // set on the box directly.
    t_atom target;
    atom_setobj(&target, box);
    jpatchercontroller_setattr(controller, 1, &target, attrname, 0, static_cast<long>(value.size()), value.data());
}

}

extern "C" {

void jbox_register_drag(t_class *c)
{
    if (!c)
        return;
    // The strings for the drop handlers must match the action symbols given to jdrag_add above;
    // renaming one side alone would leave an offered action without its handler.
    class_addmethod(c, fn_cast<method>(acceptsdrag), "acceptsdrag", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(dragenter), "dragenter", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(dragexit), "dragexit", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(dragmove), "dragmove", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(dragdrop), "dragdrop", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(drag_attr_connectmessage), "drag_attr_connectmessage", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(drag_connectmessage), "drag_connectmessage", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(drag_generic_connectmessage), "drag_generic_connectmessage", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(drag_applyprototype), "drag_applyprototype", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(drag_jbox_message), "drag_jbox_message", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(drag_jbox_connect), "drag_jbox_connect", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(drag_applycolor), "drag_applycolor", ATOM_PRIVATE, 0);
    // Read-only: it has a getter and no setter, and its value is worked out by droprole_get at
    // each read. It must exist before the two calls below, which look it up by name.
    class_addattr(c, attribute_new("droprole", _sym_atom, ATTR_FLAG_NO_SET | ATTR_FLAG_NO_USER_SET,
                                   fn_cast<method>(droprole_get), nullptr));
    class_attr_addattr_parse(c, S("droprole"), "invisible", _sym_long, 0, "1");
    class_attr_addattr_parse(c, S("droprole"), "jboxattr", _sym_long, 0, "1");
}

}
