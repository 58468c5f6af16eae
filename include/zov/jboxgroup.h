/* Box groups: sets of boxes of one patcher that are selected and moved
   together. A patcher keeps its groups in a list (owned), saved under
   "boxgroups"; each group keeps one outline per patcher view that shows it.
   Boxes are passed as object atoms. Main thread only. Valid C and C++. */
#ifndef ZOV_JBOXGROUP_H
#define ZOV_JBOXGROUP_H

#include "zov/dictionary.h"
#include "zov/linklist.h"
#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

typedef struct _jboxgroup t_jboxgroup;

/* Called for a group and one of the given boxes; non-zero moves on to the next group. */
typedef long (*t_jboxgroup_iterfn)(t_jboxgroup *group, t_object *box, t_object *view, void *data);

ZOV_API void jboxgroup_initclass(void);
/* A group of the boxes, in no patcher's list; null without boxes. */
ZOV_API t_jboxgroup *jboxgroup_new(t_symbol *s, long argc, t_atom *argv);
ZOV_API void jboxgroup_free(t_jboxgroup *x);
ZOV_API long jboxgroup_getindex(t_jboxgroup *x);
/* A new array of the members (caller frees); 0 and null for an empty group. */
ZOV_API void jboxgroup_getboxes(t_jboxgroup *x, long *count, t_atom **boxes);

/* Makes a group, appends it to the patcher's list and, with a view, shows it
   there selected. -1 when patcher, count or boxes are missing, else 0. */
ZOV_API long jboxgroup_newforpatcherview(t_object *view, t_object *patcher, long count, t_atom *boxes);
ZOV_API long patcherview_creategroup_withboxes(t_object *view, long count, t_atom *boxes);
ZOV_API long patcherview_appendtogroup_withboxes(t_object *view, long count, t_atom *boxes, long *addedcount,
                                                 t_atom **added);
ZOV_API long patcherview_appendtogroup(t_object *view);
ZOV_API long patcherview_newgroup_fromnewobjects(t_object *view);
ZOV_API long patcherview_removefromgroup_withboxes(t_object *view, long count, t_atom *boxes, long *countout,
                                                   t_atom **boxesout);
ZOV_API long patcherview_removalwoulddeletegroup(t_object *view, long count, t_atom *boxes, t_linklist **groups);
ZOV_API long patcherview_freegroup_withboxes(t_object *view, long count, t_atom *boxes);
ZOV_API void patcherview_iterategroupsforboxes(t_object *view, t_jboxgroup_iterfn fn, void *data, long count,
                                               t_atom *boxes);

/* 1 when the group was emptied to one member and deleted, else 0. */
ZOV_API long jboxgroup_removebox(t_jboxgroup *x, t_object *box, t_object *view);
/* The last group holding the box: 0 and, with outputs, a new array of its members. */
ZOV_API long jboxgroup_boxes_forbox(t_object *box, long *count, t_atom **boxes);
ZOV_API long jboxgroup_boxisgrouped(t_object *box);
ZOV_API long jboxgroup_intersects_selection(t_jboxgroup *x, t_object *view);
ZOV_API void jboxgroup_show(t_jboxgroup *x, t_object *view);
ZOV_API void jboxgroup_updaterect(t_jboxgroup *x, t_object *view);
ZOV_API void jboxgroup_attach_patcherview(t_object *view);

ZOV_API void patcherview_appendgroupstodictionary(t_object *view, t_dictionary *d, long count, t_atom *boxes);
ZOV_API void jboxgroup_appendtodictionary(t_object *patcher, t_dictionary *d);
ZOV_API void jboxgroup_restorefromdictionary(t_object *patcher, t_dictionary *d);

/* The log of groups made between begin and end (it does not own them). */
ZOV_API void jboxgroup_beginlognewgroups(void);
ZOV_API long jboxgroup_loggedgroupscount(void);
ZOV_API long jboxgroup_boxes_forloggedgroup(long index, long *count, t_atom **boxes);
ZOV_API void jboxgroup_endlognewgroups(void);

ZOV_EXTERN_C_END

#endif
