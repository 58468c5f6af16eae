// The records behind the one drag, its items and its drop actions; shared by
// the drag's own files only.
#pragma once

#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/weakptr.h"

struct t_jdrag {
    t_object ob;
    t_linklist *items;   // of t_dragitem, in the order added
    t_linklist *actions; // of t_dropaction; the first is the default
    int globalPoint[2];
    int dropLocation[2];
    t_atom_long selectDropped;
    // The box the next created box is placed by; weak, so that a box freed
    // since is never read.
    t_weakptr *boxLocation;
    t_symbol *contentKey;
    char forcemenu;
};

// Ownership bits of an item's object.
enum : t_atom_long { DRAGITEM_BORROWED = 0x3, DRAGITEM_MEMORY = 0x4 };

struct t_dragitem {
    t_object ob;
    t_object *object;
    void *extra;
    t_atom_long ownership;
};

struct t_dropaction {
    t_object ob;
    t_object *drag;
    char *label; // owned
    t_symbol *message;
    t_object *target;
    void *argument;
    char perItem;
};

namespace zov_dragdrop {

// The drag if it exists, without resetting it.
t_jdrag *drag_existing();
// The drag behind an object pointer, or null for anything else.
t_jdrag *drag_cast(t_object *drag);
t_dragitem *drag_item(t_jdrag *x, long index);
t_dropaction *drag_action(t_jdrag *x, long index);
// Appends an item holding the object.
void drag_append_item(t_jdrag *x, t_object *object, void *extra, t_atom_long ownership);
// The item object's name, the empty symbol when it has none.
t_symbol *item_name(t_object *object);
// Copies at most `size` - 1 bytes, never splitting a UTF-8 character.
void copy_utf8(char *dst, const char *src, size_t size);

}
