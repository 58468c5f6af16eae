// The group operations of a patcher view: the editing controller's group
// commands and the patcher component's queries go through them.
#include "ui/boxgroup/jboxgroup_internal.h"

#include "patcher/documents/jpatcher_newobject.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>

using namespace zov_boxgroup;

namespace {

// The groups holding any of the boxes, in list order.
std::vector<t_jboxgroup *> groups_touching(t_object *patcher, const std::vector<t_object *> &boxes)
{
    // Going through the groups rather than the boxes puts a group in the result once, however many
    // of the boxes it holds.
    std::vector<t_jboxgroup *> out;
    for (t_jboxgroup *g : groups_of(patcher))
        if (std::any_of(boxes.begin(), boxes.end(), [g](t_object *b) { return has_member(g, b); }))
            out.push_back(g);
    return out;
}

// Counts without changing the group: from A, B and C with B and C leaving, 1 is left. Repeated or
// foreign boxes among those leaving make no difference.
size_t members_left(const t_jboxgroup *g, const std::vector<t_object *> &leaving)
{
    return static_cast<size_t>(std::count_if(g->boxes.begin(), g->boxes.end(), [&leaving](t_object *b) {
        return std::find(leaving.begin(), leaving.end(), b) == leaving.end();
    }));
}

t_object *controller_of(t_object *view)
{
    return jpatcher_get_controller(view_patcher(view));
}

}

namespace zov_boxgroup {

std::vector<t_jboxgroup *> removal_deletes(t_object *patcher, long count, t_atom *atoms)
{
    std::vector<t_jboxgroup *> out;
    if (count <= 0) {
        for (t_jboxgroup *g : groups_of(patcher))
            if (g->boxes.size() < 2)
                out.push_back(g);
        return out;
    }
    std::vector<t_object *> boxes = boxes_of(count, atoms);
    for (t_jboxgroup *g : groups_touching(patcher, boxes))
        if (members_left(g, boxes) < 2)
            out.push_back(g);
    return out;
}

long append_boxes(t_object *patcher, t_object *view, long count, t_atom *atoms, long *addedcount, t_atom **added)
{
    // Cleared before the first way out, so a failing call leaves 0 and null behind.
    if (addedcount)
        *addedcount = 0;
    if (added)
        *added = nullptr;
    std::vector<t_object *> boxes = boxes_of(count, atoms);
    if (boxes.empty())
        return -1;
    std::vector<t_jboxgroup *> touched = groups_touching(patcher, boxes);
    // With no group touched there is nowhere to add the boxes, and with two or more it is not
    // clear which one is meant.
    if (touched.size() != 1)
        return -1;
    t_jboxgroup *g = touched.front();
    std::vector<t_object *> fresh;
    for (t_object *b : boxes) {
        // Leaves out present members and repeats, so the added array names just the boxes that
        // really joined. The caller frees it.
        if (has_member(g, b) || std::find(fresh.begin(), fresh.end(), b) != fresh.end())
            continue;
        fresh.push_back(b);
    }
    if (fresh.empty())
        return -1;
    for (t_object *b : fresh)
        add_member(g, b);
    if (addedcount && added) {
        *addedcount = static_cast<long>(fresh.size());
        *added = new_atoms(fresh);
    }
    jboxgroup_show(g, view);
    return 0;
}

long remove_boxes(t_object *patcher, t_object *view, long count, t_atom *atoms, long *countout, t_atom **boxesout)
{
    std::vector<t_object *> boxes = boxes_of(count, atoms);
    // Taken before anything is removed, because the group may be freed below. The outputs
    // therefore hold all the members as they were, including those about to leave.
    if (countout && boxesout) {
        *countout = 0;
        *boxesout = nullptr;
        std::vector<t_jboxgroup *> touched = groups_touching(patcher, boxes);
        if (touched.size() == 1)
            jboxgroup_getboxes(touched.front(), countout, boxesout);
    }
    // groups_of() returns a copy, so freeing a group doesn't disturb the walk. With B and C
    // leaving a group of A, B and C, the first removal leaves two members and the second deletes
    // the group.
    for (t_jboxgroup *g : groups_of(patcher))
        for (t_object *b : boxes)
            if (jboxgroup_removebox(g, b, view))
                break; // the group is gone
    return 0;
}

long delete_groups(t_object *patcher, t_object *view, long count, t_atom *atoms)
{
    // When some groups are deleted, other groups holding the same boxes keep them; boxes are taken
    // out singly only when no group would fall below two.
    std::vector<t_jboxgroup *> doomed = removal_deletes(patcher, count, atoms);
    if (doomed.empty())
        return remove_boxes(patcher, view, count, atoms, nullptr, nullptr);
    for (t_jboxgroup *g : doomed)
        delete_group(g);
    return 0;
}

}

extern "C" {

long patcherview_creategroup_withboxes(t_object *view, long count, t_atom *boxes)
{
    return jboxgroup_newforpatcherview(view, view_patcher(view), count, boxes);
}

long patcherview_appendtogroup_withboxes(t_object *view, long count, t_atom *atoms, long *addedcount, t_atom **added)
{
    return zov_boxgroup::append_boxes(view_patcher(view), view, count, atoms, addedcount, added);
}

long patcherview_appendtogroup(t_object *view)
{
    long ac = 0;
    t_atom *av = nullptr;
    // The getter may have filled the array even on this path, so it is freed before leaving.
    if (!view || object_attr_getvalueof(view, gensym("selectedboxes"), &ac, &av) != ERR_NONE || ac <= 0) {
        if (av)
            sysmem_freeptr(av);
        return -1;
    }
    long r = jpatchercontroller_jboxgroup_append(controller_of(view), ac, av);
    sysmem_freeptr(av);
    return r;
}

long patcherview_newgroup_fromnewobjects(t_object *view)
{
    // Extending the one group the selection touches comes first; a new group is tried only when
    // that fails.
    if (patcherview_appendtogroup(view) == 0)
        return 0;
    long n = 0;
    t_atom *made = nullptr;
    if (jpatcher_getnewobjects(view_patcher(view), &n, &made) != 0)
        return -1;
    long r = -1;
    // A group needs two boxes, so none or one new object leaves the result at -1.
    if (n >= 2)
        r = jpatchercontroller_jboxgroup_create(controller_of(view), n, made);
    if (made)
        sysmem_freeptr(made);
    return r;
}

long patcherview_removefromgroup_withboxes(t_object *view, long count, t_atom *atoms, long *countout,
                                           t_atom **boxesout)
{
    return zov_boxgroup::remove_boxes(view_patcher(view), view, count, atoms, countout, boxesout);
}
// Only asks and deletes nothing: the result is the number of groups. A list made here is flagged
// as holding references, so the caller can free it without freeing the groups. A list the caller
// passes in keeps its own flags.
long patcherview_removalwoulddeletegroup(t_object *view, long count, t_atom *boxes, t_linklist **groups)
{
    std::vector<t_jboxgroup *> doomed = removal_deletes(view_patcher(view), count, boxes);
    if (groups && !doomed.empty()) {
        if (!*groups) {
            *groups = linklist_new();
            if (*groups)
                linklist_flags(*groups, CONTAINER_FLAG_REF);
        }
        for (t_jboxgroup *g : doomed)
            if (*groups)
                linklist_append(*groups, g);
    }
    return static_cast<long>(doomed.size());
}

long patcherview_freegroup_withboxes(t_object *view, long count, t_atom *boxes)
{
    t_object *patcher = view_patcher(view);
    t_object *controller = controller_of(view);
    std::vector<t_jboxgroup *> doomed = removal_deletes(patcher, count, boxes);
    long r = 0;
    if (doomed.size() == 1) {
        r = jpatchercontroller_jboxgroup_delete(controller, count, boxes);
    } else if (doomed.size() > 1) {
        // Several deletions are bracketed as one wrapped step. Each group is named by its full
        // member list, and a failure stops the loop but still reaches the closing call.
        jpatchercontroller_wrapper_begin(controller, gensym("boxgroup_delete_wrapper"));
        for (t_jboxgroup *g : doomed) {
            long n = 0;
            t_atom *members = nullptr;
            jboxgroup_getboxes(g, &n, &members);
            r = jpatchercontroller_jboxgroup_delete(controller, n, members);
            if (members)
                sysmem_freeptr(members);
            if (r)
                break;
        }
        jpatchercontroller_wrapper_end(controller, 0);
    } else {
        r = jpatchercontroller_jboxgroup_remove(controller, count, boxes);
    }
    // Comes last, when the list is settled, so the remaining groups are again numbered from 1
    // without gaps.
    renumber(patcher);
    return r;
}

void patcherview_iterategroupsforboxes(t_object *view, t_jboxgroup_iterfn fn, void *data, long count, t_atom *atoms)
{
    if (!fn)
        return;
    std::vector<t_jboxgroup *> groups = groups_of(view_patcher(view));
    // Groups added last come first. The function is called with the given boxes whether or not
    // they are members, so it must test that itself. A nonzero result skips the remaining boxes
    // for this group and goes on with the next; it doesn't end the walk.
    for (auto g = groups.rbegin(); g != groups.rend(); ++g) {
        for (long i = 0; atoms && i < count; ++i) {
            auto *b = atom_gettype(atoms + i) == ATOM_OBJECT ? static_cast<t_object *>(atom_getobj(atoms + i)) : nullptr;
            if (b && fn(*g, b, view, data))
                break;
        }
    }
}

}
