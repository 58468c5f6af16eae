// What the group files share: the record, the patcher's list and atom arrays.
#pragma once

#include "ui/boxgroup/boxgroup_target.h"
#include "zov/jboxgroup.h"
#include "zov/object.h"

#include <vector>

struct _jboxgroup {
    t_object ob;
    long index;
    t_object *patcher;                         // the members' patcher
    // Made in place with the group: three allocations a group less on load.
    std::vector<t_object *> boxes;            // unique, in the order given
    std::vector<BoxGroupTarget *> components; // one per view, owned
    std::vector<t_object *> views;            // the views it is attached to
    bool made;                                // the lists above are constructed
};

namespace zov_boxgroup {

/** The patcher's group list, made when asked to; null without one. */
t_linklist *group_list(t_object *patcher, bool make);
/** The groups of a patcher in list order (a copy: callers may free groups). */
std::vector<t_jboxgroup *> groups_of(t_object *patcher);
bool has_member(const t_jboxgroup *x, t_object *box);
/** The first box of object atoms; null when there is none. */
t_object *first_box(long count, const t_atom *atoms);
/** The boxes of object atoms, null ones left out. */
std::vector<t_object *> boxes_of(long count, const t_atom *atoms);
/** A new sysmem array of object atoms (caller frees); null when empty. */
t_atom *new_atoms(const std::vector<t_object *> &boxes);
/** Deletes the group from its patcher's list, freeing it. */
void delete_group(t_jboxgroup *x);
/** Renumbers the patcher's groups 1, 2, 3 ... and repaints their outlines. */
void renumber(t_object *patcher);
t_object *view_patcher(t_object *view);
/** Adds a box that is not yet a member, attached to the group. */
void add_member(t_jboxgroup *x, t_object *box);
/** Attaches the group to a view once. */
void attach_view(t_jboxgroup *x, t_object *view);
/** Makes a group of the boxes at the end of the patcher's list, shown in the view; -1 when none is made. */
long add_group(t_object *view, t_object *patcher, t_linklist *list, long count, t_atom *boxes);
/** Adds the boxes to the one group they touch; -1 when none were added. */
long append_boxes(t_object *patcher, t_object *view, long count, t_atom *atoms, long *addedcount, t_atom **added);
/** The groups holding any of the boxes that would keep fewer than two
    members without them; count 0: the groups that already have. */
std::vector<t_jboxgroup *> removal_deletes(t_object *patcher, long count, t_atom *atoms);
/** Deletes those groups, or, when there are none, takes the boxes out of theirs. */
long delete_groups(t_object *patcher, t_object *view, long count, t_atom *atoms);
/** Takes the boxes out of every group; with outputs, the members of the one group they touched. */
long remove_boxes(t_object *patcher, t_object *view, long count, t_atom *atoms, long *countout, t_atom **boxesout);

}
