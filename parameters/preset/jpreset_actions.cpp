// Store, recall and clear of the preset box, and the binding of loaded
// entries to the objects of the patcher.
#include "parameters/preset/jpreset_box.h"

#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "patcher/record/jpatcher_traverse.h"
#include "zov/atom.h"
#include "zov/attr_args.h"
#include "zov/external.h"
#include "zov/attr.h"
#include "zov/jpatcher_api.h"
#include "zov/linklist.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>

namespace zov_preset {

namespace {

t_symbol *sym(const char *s)
{
    return gensym(s);
}

bool listed(const std::vector<t_object *> *v, t_object *o)
{
    return std::find(v->begin(), v->end(), o) != v->end();
}

// Old records: object number, three dropped atoms, selector, arguments,
// ended by ";". Each becomes a saved record naming the numbered box.
void convert_old(t_jpreset *x)
{
    if (!x->old_slots || x->old_slots->empty())
        return;
    t_object *patcher = patcher_of(x);
    for (auto &[number, atoms] : *x->old_slots) {
        std::vector<t_atom> records;
        size_t i = 0;
        while (i < atoms.size()) {
            size_t end = i;
            // A record may end in a ";" symbol or in an atom of the semicolon type, so both are
            // looked for; the last record may also end with the data.
            while (end < atoms.size() &&
                   !(atom_gettype(&atoms[end]) == ATOM_SYMBOL && atom_getsym(&atoms[end]) == sym(";")) &&
                   atoms[end].a_type != ATOM_SEMICOLON)
                ++end;
            // Five atoms are the least a record needs: object number, three dropped atoms and
            // selector. Shorter runs, such as the empty one between two separators, are skipped.
            if (end - i >= 5) {
                t_object *box = patcher ? jpatcher_getnthobject(patcher, static_cast<long>(atom_getlong(&atoms[i])))
                                        : nullptr;
                t_atom head[4];
                // The count covers the new record including itself: "3 a b c int 64" has six atoms
                // and becomes the count 5, the id, the class name, "int" and 64.
                atom_setlong(head, static_cast<t_atom_long>(end - i - 1));
                atom_setsym(head + 1, box ? jbox_get_id(box) : sym(""));
                t_object *o = box ? jbox_getobject(box) : nullptr;
                // The class is taken from the object inside the box when there is one, else from
                // the box. A number without a box still gives a record, marked "<invalid>".
                atom_setsym(head + 2, box ? object_classname(o ? o : box) : sym("<invalid>"));
                head[3] = atoms[i + 4];
                records.insert(records.end(), head, head + 4);
                records.insert(records.end(), atoms.begin() + static_cast<std::ptrdiff_t>(i + 5),
                               atoms.begin() + static_cast<std::ptrdiff_t>(end));
            }
            // Steps over the separator; after a last record without one, this goes past the end
            // and stops the loop.
            i = end + 1;
        }
        x->bank->load(number, static_cast<long>(records.size()), records.data(), nullptr);
    }
    // Emptied so that the conversion runs once; the flag then makes resolve bind the entries just
    // loaded.
    x->old_slots->clear();
    x->needs_resolve = 1;
}

// Binds saved entries to the boxes of their ids.
void resolve(t_jpreset *x)
{
    // Has to come before the flag is tested, because converting old slots is one of the things
    // that set it.
    convert_old(x);
    if (!x->needs_resolve)
        return;
    x->needs_resolve = 0;
    t_object *patcher = patcher_of(x);
    if (!patcher)
        return;
    // An id alone is not enough: the box found must also hold an object of the saved class, else
    // the entry gets no object.
    x->bank->resolve([patcher](t_symbol *id, t_symbol *classname) -> t_object * {
        if (!id || !*id->s_name)
            return nullptr;
        return matching_object(jpatcher_getboxfromid(patcher, id), classname);
    });
}

// The attributes of an object connected to outlet 4, as messages that set
// them again: one entry, or one "list" entry for several.
entry capture_attributes(t_jpreset *x, t_object *o)
{
    entry group;
    bind(group, o);
    group.classname = object_classname(o);
    t_object *box = nullptr;
    object_obex_lookup(o, sym("#B"), &box);
    group.id = box ? jbox_get_id(box) : sym("");
    linklist *names = nullptr;
    bool ui = zgetfn(o, sym("paint")) != nullptr;
    object_getattrlist(o, (x->paramonly ? 2 : 0) | (ui ? 0 : 1), &names);
    long n = names ? static_cast<long>(linklist_getsize(names)) : 0;
    for (long i = 0; i < n; ++i) {
        auto *attr = static_cast<t_symbol *>(linklist_getindex(names, i));
        long ac = 0;
        t_atom *av = nullptr;
        if (!attr || object_attr_getvalueof(o, attr, &ac, &av) != ERR_NONE)
            continue;
        // Attributes without a value are left out, as are those whose first atom is a unique
        // symbol, which cannot be found again by its name.
        if (ac > 0 && !(atom_gettype(av) == ATOM_SYMBOL && symbol_is_unique(atom_getsym(av)))) {
            entry e;
            bind(e, o);
            e.id = group.id;
            e.classname = group.classname;
            e.message = attr;
            e.args.assign(av, av + ac);
            group.list.push_back(std::move(e));
        }
        // The atoms were allocated for this call and are copied into the entry above, so they are
        // freed for skipped attributes too.
        if (av)
            sysmem_freeptr(av);
    }
    if (names)
        object_free(names);
    // A single attribute needs no "list" wrapper. With none, the group goes back with an empty
    // list and no message, and store leaves it out.
    if (group.list.size() == 1)
        return group.list.front();
    return group;
}

// The boxes of the patcher that take part when nothing is cabled to
// outlets 0 and 4: interface boxes answering "preset".
std::vector<t_object *> default_members(t_jpreset *x)
{
    std::vector<t_object *> objects;
    bool exclude = !x->exclude_objects->empty();
    t_object *patcher = patcher_of(x);
    for (t_object *b = patcher ? jpatcher_get_firstobject(patcher) : nullptr; b; b = jbox_get_nextobject(b)) {
        if (object_classname(b) == sym("newobj"))
            continue;
        t_object *o = jbox_getobject(b);
        if (!o)
            o = b;
        // Leaves out the preset box itself, which must not store its own state, along with
        // subpatchers and objects that have no "preset" method.
        if (o == &x->box.b_ob || object_classname(o) == sym("jpatcher") || !zgetfn(o, sym("preset")))
            continue;
        // Objects already cabled to the box in nodes or menus are left out as well, whether or not
        // an exclude list exists.
        if ((exclude && listed(x->exclude_objects, o)) || listed(x->nodes, o) || listed(x->menus, o))
            continue;
        objects.push_back(o);
    }
    return objects;
}

// Recalls slot n: to the storage object when linked, else every bound entry.
void execute(t_jpreset *x, long n)
{
    slot *s = x->bank->at(n);
    if (!s)
        return;
    // With a linked storage object the slot number is passed on and the bank's own entries are not
    // recalled.
    if (t_object *st = storage(x)) {
        object_method_long(st, sym("int"), n, nullptr);
    } else {
        x->bank->recall(n);
    }
    x->bank->current = n;
    // A plain recall ends the display of a mix, so the painting marks the current slot again
    // instead of drawing weight bars.
    x->bank->weights_shown = 0;
    menus_set(x, n);
    redraw(x);
}

}

// The object of a box that may hold a saved entry of the class: the box's
// own object, its inner object for an object box, or an object that
// answers the class as its "realclass".
t_object *matching_object(t_object *box, t_symbol *classname)
{
    if (!box)
        return nullptr;
    t_object *o = jbox_getobject(box);
    if (!o)
        o = box;
    if (object_classname(o) == classname)
        return o;
    // The attribute is looked up before it is read, since many objects have no "realclass".
    if (object_attr_get(o, sym("realclass")) && object_attr_getsym(o, sym("realclass")) == classname)
        return o;
    // The saved class may be that of the box itself; even then the object inside is returned, as
    // that is what the entry is bound to.
    if (object_classname(box) == classname)
        return o;
    return nullptr;
}

void settle(t_jpreset *x)
{
    resolve(x);
}

void drop_gone(t_jpreset *x, long n)
{
    // Pruning happens in any case; the debugging test affects just the messages about what was
    // removed.
    for (const bank::pruned &gone : x->bank->prune(n)) {
        if (!debugging())
            continue;
        if (gone.taken)
            object_post(&x->box.b_ob, "stored object is not registered object");
        else
            object_post(&x->box.b_ob, "registered object %s is gone", gone.name->s_name);
    }
}

// The patcher is marked as changed just when the box saves its data with it and its dirty setting
// is on; one of them at 0 is enough to leave the patcher alone.
void mark_dirty(t_jpreset *x)
{
    if (x->embed && x->dirty)
        if (t_object *p = patcher_of(x))
            jpatcher_set_dirty(p, 1);
}

void store(t_jpreset *x, long n, t_symbol *name)
{
    // Slot 0 stands for the current slot, so it passes here. A busy bank refuses the request,
    // which keeps a store from starting inside another bank operation.
    if (n < 0 || n > k_slot_limit || x->bank->busy)
        return;
    settle(x);
    // Without a current slot, slot 1 becomes the current one; a store with n = 0 on a fresh box
    // therefore goes to slot 1.
    if (n == 0) {
        if (x->bank->current <= 0)
            x->bank->current = 1;
        n = static_cast<long>(x->bank->current);
    }
    if (t_object *st = storage(x)) {
        // The bank gets the slot with no objects, so that it counts as stored and has its name
        // here, while the storage object is told to keep the contents.
        x->bank->store(n, {}, name);
        object_method_long(st, sym("store"), n, nullptr);
    } else {
        // Cabled objects replace the default choice: the slot is then stored with an empty list
        // and filled by the two steps below.
        bool include = !x->include_objects->empty() || !x->capture_objects->empty();
        if (!x->bank->store(n, include ? std::vector<t_object *>{} : default_members(x), name))
            return;
        // Sending "preset" out of the first outlet makes the cabled objects report their state,
        // and what is captured meanwhile is added to the slot. The slot has to exist by then,
        // hence the store before it.
        if (!x->include_objects->empty())
            x->bank->append(n, capture_with([x] { outlet_anything_exact(x->outlets[0], sym("preset"), 0, nullptr); }));
        for (t_object *o : *x->capture_objects) {
            entry e = capture_attributes(x, o);
            // An object that gave neither a message nor a list has nothing to recall, so no entry
            // is added for it.
            if (e.message || !e.list.empty()) {
                std::vector<entry> one;
                one.push_back(std::move(e));
                x->bank->append(n, std::move(one));
            }
        }
    }
    refresh_peers(x);
    mark_dirty(x);
    redraw(x);
}

bool recall_reported(t_jpreset *x, long n, bool report)
{
    // Old data has to be converted and bound before the slot is looked up, or a slot just loaded
    // would seem to be missing.
    settle(x);
    slot *s = x->bank->at(n);
    if (s)
        drop_gone(x, n);
    // An empty slot is refused unless it is being pressed with store_on_release set. The caller
    // learns of a refusal from the false result, and nothing is sent out.
    if (!s || !(s->stored || (x->store_on_release && x->pressed == n)) || x->bank->busy)
        return false;
    execute(x, n);
    // Sent after the recall, so that whatever hears the number finds the objects in their recalled
    // state.
    if (report)
        outlet_int(x->outlets[1], n);
    return true;
}

void clear(t_jpreset *x, long n)
{
    // -1 is let through as a request of its own, besides 0 for the current slot and the numbers of
    // single slots.
    if (n < -1 || n > k_slot_limit || x->bank->busy)
        return;
    if (n == 0) {
        if (x->bank->current <= 0)
            x->bank->current = 1;
        n = static_cast<long>(x->bank->current);
    }
    // The storage object gets the slot number for a single slot and "delete" without arguments for
    // -1.
    if (t_object *st = storage(x)) {
        if (n > 0)
            object_method_long(st, sym("delete"), n, nullptr);
        else
            object_method_typed(st, sym("delete"), 0, nullptr, nullptr);
    } else if (n > 0 && !x->bank->at(n)) {
        // Clearing a slot that does not exist changes nothing, so the peers are not refreshed and
        // the patcher is not marked as changed.
        return;
    }
    x->bank->clear(n);
    // The current slot is forgotten when it was the one cleared, and with -1 whichever it was.
    if (n == -1 || n == x->bank->current)
        x->bank->current = 0;
    refresh_peers(x);
    mark_dirty(x);
    redraw(x);
}

void clear_all(t_jpreset *x)
{
    if (x->bank->busy)
        return;
    if (t_object *st = storage(x))
        object_method_typed(st, sym("delete"), 0, nullptr, nullptr);
    // The 0 goes straight to the bank here; in clear a 0 would first be replaced by the number of
    // the current slot.
    x->bank->clear(0);
    x->bank->current = 0;
    refresh_peers(x);
    mark_dirty(x);
    redraw(x);
}

}
