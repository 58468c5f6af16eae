// Walking a patcher and its subpatchers, temporary box marks, and the queries
// on cords, ports and neighbours that editing, saving and scripting use.
#pragma once

#include "patcher/record/jpatcher.h"
#include "patcher/cords/jpatchline.h"
#include "zov/atom.h"
#include "zov/jbox.h"
#include "zov/jpatcher_iterate.h"

// What the patcher writer collects box or cord dictionaries into.
struct t_jpatcher_collector {
    t_object *patcher;
    t_symbol *key;
    // Kept apart from capacity, so the array can have room for more atoms than it holds at the
    // moment.
    t_atom_long count;
    t_atom *atoms;
    t_atom_long capacity;
};

// Flags of jpatcher_traverse_flags.
enum e_jpatcher_traverse {
    // The values are single bits and can be or-ed: NOFILES with POSTORDER is 0x3, which leaves
    // SKIPONLY (0x4) clear.
    JPATCHER_TRAVERSE_NOFILES = 0x1,
    JPATCHER_TRAVERSE_POSTORDER = 0x2,
    JPATCHER_TRAVERSE_SKIPONLY = 0x4
};

extern "C" {

// Gets the patcher first and the caller's arg second. A callback that wants to see the whole tree
// returns 0 for each patcher, as set_noedit in jpatcher_views.cpp does.
typedef long (*t_jpatcher_traversefun)(t_object *patcher, void *arg);

// The callback type differs from t_jpatcher_traversefun: a t_jpatcher_iterfun takes arg first and
// the object second, as preview_object in jpatcher_views.cpp shows. Casting one kind to the other
// would swap the two pointers.
ZOV_API t_object *jpatcher_iterate(t_object *patcher, t_jpatcher_iterfun fn, void *arg, long flags, t_object **result);
// A caller with no use for the result still hands over the address of a local, as lockdown_method
// does.
ZOV_API long jpatcher_traverse(t_object *patcher, t_jpatcher_traversefun fn, void *arg, long *result);
ZOV_API long jpatcher_traverseunique(t_object *patcher, t_jpatcher_traversefun fn, void *arg, hashtab *visited,
                                     long *result);
// The flags come after result here, while jpatcher_iterate takes them before it. Both calls end in
// a long and a pointer, so check the order when changing one call into the other.
ZOV_API long jpatcher_traverse_flags(t_object *patcher, t_jpatcher_traversefun fn, void *arg, long *result,
                                     long flags);
ZOV_API long jpatcher_traverseclear(t_object *patcher);
ZOV_API long jpatcher_clearvisited(t_object *patcher, void *arg);
ZOV_API void jpatcher_dumpboxes(t_object *patcher);
ZOV_API long jpatcher_getboxes(t_object *patcher, long *count, t_atom **atoms);
ZOV_API t_object *jpatcher_getnthobject(t_object *patcher, long n);

// Push and pop belong together. A bulk update pushes, clears the marks for its own use, reads them
// in one pass over the cords and only then pops.
ZOV_API void jpatcher_box_pushtemp(t_object *patcher);
ZOV_API void jpatcher_box_poptemp(t_object *patcher);
ZOV_API void jpatcher_box_cleartemp(t_object *patcher);
ZOV_API void jpatcher_box_settemp(t_object *patcher, t_object *box, long flag);
ZOV_API long jpatcher_box_checktemp(t_object *patcher, t_object *box);
ZOV_API void jpatcher_box_marktemp(t_object *patcher, long count, t_atom *boxes);
ZOV_API long jbox_cleartemp(t_jbox *b, t_object *patcher);
ZOV_API long jbox_counttemp(t_jbox *b, t_object *patcher, t_atom_long *count);
ZOV_API long jpatchline_cleartemp(t_jpatchline *l);
ZOV_API long jpatchline_counttemp(t_jpatchline *l, t_atom_long *count);

ZOV_API long jpatcher_getsemiconnectedlines(t_object *patcher, long count, t_atom *boxes, long *outcount,
                                            t_atom **outatoms);
ZOV_API long jpatcher_getfullyconnectedlines(t_object *patcher, long count, t_atom *boxes, long *outcount,
                                             t_atom **outatoms);
ZOV_API long jpatcher_getinletlines(t_object *patcher, long count, t_atom *boxes, long *outcount, t_atom **outatoms);
ZOV_API long jpatcher_getoutletlines(t_object *patcher, long count, t_atom *boxes, long *outcount, t_atom **outatoms);
ZOV_API long jpatcher_getconnectedlines(t_object *patcher, t_object *box, long index, long fromoutlet, long *outcount,
                                        t_atom **outatoms);
ZOV_API long jpatcher_getboxconnectioncounts(t_object *patcher, t_object *box, long *into, long *outof);
// The count is read and written back, but the array is a plain pointer. The caller's pointer
// therefore stays as it was, and the result has to fit in the array passed in.
ZOV_API long jpatcher_excludeboxes(t_object *patcher, long count, t_atom *boxes, long *inoutcount, t_atom *atoms);
ZOV_API long jpatcher_excludemarkedboxes(t_object *patcher, long *inoutcount, t_atom *atoms);

ZOV_API long jpatcher_appendobjtoatomarray(t_object *obj, t_jpatcher_collector *c);
ZOV_API long jpatcher_maybeappendboxtoatomarray(t_object *box, t_jpatcher_collector *c);
ZOV_API long jpatcher_maybeappendlinetoatomarray(t_object *cord, t_jpatcher_collector *c);

// Here x and y stand before the boxes. In jpatcher_nearestinlet and jpatcher_nearestoutlet they
// come last, after the two out parameters.
ZOV_API long jpatcher_nearestconnectableio(t_object *patcher, t_object *view, t_object *frombox, long fromindex,
                                           long wantinlets, long count, double x, double y, t_atom *boxes,
                                           t_object **boxout, long *indexout);
ZOV_API long jpatcher_nearestinlet(t_object *patcher, t_object *view, long count, t_atom *boxes, t_object **boxout,
                                   long *indexout, double x, double y);
ZOV_API long jpatcher_nearestoutlet(t_object *patcher, t_object *view, long count, t_atom *boxes, t_object **boxout,
                                    long *indexout, double x, double y);
ZOV_API void jpatcher_getneighbors(t_object *patcher, t_object *box, long flags, long maximum, t_symbol **excluded,
                                   long *outcount, t_atom **outatoms);
ZOV_API void jpatcher_findconnected(t_object *patcher, long count, t_atom *boxes, long *outcount, t_atom **outatoms);
ZOV_API void jpatcher_markconnected(t_object *patcher, t_object *box);

}

// Adds the traversal and query messages to the patcher class.
void jpatcher_traversemethods_init(t_class *c);

// The rectangle of a box in a view: the presentation rectangle in a view in
// presentation mode, else the patching rectangle.
t_rect jpatcher_boxrect_for_view(t_jbox *b, t_object *view);
