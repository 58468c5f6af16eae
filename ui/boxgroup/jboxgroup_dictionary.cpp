// The saved form of box groups: "boxgroups", one {"boxes": [ids]} a group.
#include "ui/boxgroup/jboxgroup_internal.h"

#include "patcher/record/jpatcher_internal.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/symbol.h"

#include <algorithm>

using namespace zov_boxgroup;

namespace {

t_symbol *key_groups()
{
    static t_symbol *const s = gensym("boxgroups");
    return s;
}

t_symbol *key_boxes()
{
    static t_symbol *const s = gensym("boxes");
    return s;
}

// Boxes without an id are left out, and a group with no ids at all gives null and is not saved.
// The caller takes over the dictionary.
t_dictionary *group_dictionary(const t_jboxgroup *g)
{
    std::vector<t_atom> ids;
    for (t_object *b : g->boxes)
        if (t_symbol *id = jbox_get_id(b)) {
            ids.emplace_back();
            atom_setsym(&ids.back(), id);
        }
    if (ids.empty())
        return nullptr;
    t_dictionary *d = dictionary_new();
    if (d)
        dictionary_appendatoms(d, key_boxes(), static_cast<long>(ids.size()), ids.data());
    return d;
}

void write_groups(t_dictionary *d, const std::vector<t_jboxgroup *> &groups)
{
    if (!d)
        return;
    std::vector<t_atom> elements;
    for (t_jboxgroup *g : groups)
        if (t_dictionary *gd = group_dictionary(g)) {
            elements.emplace_back();
            atom_setobj(&elements.back(), gd);
        }
    // With nothing to save the key is not written at all, rather than as an empty array.
    if (elements.empty())
        return;
    // The array takes over the group dictionaries. If it can't be made they still belong to this
    // function, which frees them one by one.
    t_atomarray *a = atomarray_newflags(static_cast<long>(elements.size()), elements.data(), ATOMARRAY_FLAG_OWNED);
    if (!a) {
        for (t_atom &e : elements)
            object_free(atom_getobj(&e));
        return;
    }
    dictionary_appendatomarray(d, key_groups(), reinterpret_cast<t_object *>(a));
}

// The id array of an element: the element itself or its "boxes".
bool element_ids(t_atom *e, long *n, t_atom **ids)
{
    // Both forms are read, although write_groups() writes only the dictionary form. The ids remain
    // the element's own, so callers don't free them.
    if (atom_gettype(e) != ATOM_OBJECT || !atom_getobj(e))
        return false;
    auto *o = static_cast<t_object *>(atom_getobj(e));
    static t_symbol *const ps_atomarray = gensym("atomarray"), *const ps_dictionary = gensym("dictionary");
    if (object_classname_compare(o, ps_atomarray))
        return atomarray_getatoms(reinterpret_cast<t_atomarray *>(o), n, ids) == ERR_NONE;
    if (object_classname_compare(o, ps_dictionary))
        return dictionary_getatoms(reinterpret_cast<t_dictionary *>(o), key_boxes(), n, ids) == ERR_NONE;
    return false;
}

// Boxes may have been given new ids on the way in. If p_namechanges maps "obj-3" to "obj-12", a
// saved "obj-3" finds the box now called "obj-12"; an id with no entry is looked up as it is.
t_object *box_of_id(t_object *patcher, t_symbol *id)
{
    t_jpatcher *p = jpatcher_cast(patcher);
    t_symbol *renamed = nullptr;
    if (p && p->p_namechanges && dictionary_getsym(p->p_namechanges, id, &renamed) == ERR_NONE && renamed)
        id = renamed;
    return jpatcher_getboxfromid(patcher, id);
}

}

extern "C" {

void patcherview_appendgroupstodictionary(t_object *view, t_dictionary *d, long count, t_atom *atoms)
{
    std::vector<t_object *> boxes = boxes_of(count, atoms);
    std::vector<t_jboxgroup *> whole;
    // A group is saved only when all its members are among the given boxes: with A and B given, a
    // group of A, B and C is left out. The empty test is needed because all_of is true for an
    // empty group.
    for (t_jboxgroup *g : groups_of(view_patcher(view)))
        if (!g->boxes.empty() && std::all_of(g->boxes.begin(), g->boxes.end(), [&boxes](t_object *b) {
                return std::find(boxes.begin(), boxes.end(), b) != boxes.end();
            }))
            whole.push_back(g);
    write_groups(d, whole);
}

void jboxgroup_appendtodictionary(t_object *patcher, t_dictionary *d)
{
    write_groups(d, groups_of(patcher));
}

void jboxgroup_restorefromdictionary(t_object *patcher, t_dictionary *d)
{
    long n = 0;
    t_atom *elements = nullptr;
    if (!patcher || !d || dictionary_getatoms(d, key_groups(), &n, &elements) != ERR_NONE)
        return;
    // May be null when the patcher has no view yet. The groups are then made without outlines, and
    // jboxgroup_attach_patcherview() adds them later.
    t_object *view = jpatcher_get_firstview(patcher);
    t_linklist *list = nullptr;
    std::vector<t_atom> boxes; // one buffer for every group
    for (long i = 0; i < n; ++i) {
        long idcount = 0;
        t_atom *ids = nullptr;
        if (!element_ids(elements + i, &idcount, &ids))
            continue;
        // The buffer can be reused because each group copies its members into its own list.
        // Elements are taken in saved order and appended, so the groups keep their order.
        boxes.clear();
        for (long j = 0; j < idcount; ++j) {
            if (atom_gettype(ids + j) != ATOM_SYMBOL)
                continue;
            if (t_object *b = box_of_id(patcher, atom_getsym(ids + j))) {
                boxes.emplace_back();
                atom_setobj(&boxes.back(), b);
            }
        }
        // Ids that match no box are skipped one by one; the group is dropped only when none is
        // left.
        if (boxes.empty())
            continue;
        // Made with the first group that can be restored, so a patcher that gets no groups gets no
        // list either.
        if (!list)
            list = group_list(patcher, true);
        add_group(view, patcher, list, static_cast<long>(boxes.size()), boxes.data());
    }
}

}
