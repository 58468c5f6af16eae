// The preset box's record and the functions its files share. Private to
// parameters/preset/: other modules reach the box by its messages.
#pragma once

#include "parameters/preset/preset_slots.h"
#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/jbox.h"
#include "zov/jgraphics.h"

#include <utility>
#include <vector>

struct t_jpreset {
    t_jbox box;
    zov_preset::bank *bank; // slots, `current`, `busy`, `weights_shown`
    char embed;
    char store_on_release; // a shift-click stores into `pressed` at mouse-up
    char needs_resolve;
    char paramonly;
    char dirty;
    t_atom_long pressed;
    t_atom_long modifiers;
    t_atom_long hovered;
    t_symbol *file_type;
    void *outlets[5];
    long spacing;
    long bubblesize;
    long margin;
    t_jrgba bgcolor, textcolor, emptycolor, stored1, active1;
    t_symbol *storage_name; // empty when not linked
    t_object *storage;      // the linked storage object
    t_object *storage_box;  // its box, which the box is attached to
    long single_slot;       // while a file of one slot is read or written
    std::vector<t_object *> *include_objects; // connected to outlet 0
    std::vector<t_object *> *exclude_objects; // connected to outlet 2
    std::vector<t_object *> *capture_objects; // connected to outlet 4
    std::vector<t_object *> *nodes;           // node objects cabled into the inlet
    std::vector<t_object *> *menus;           // menus cabled into the inlet
    t_object *observed;                       // the patcher, attached for "name_changed"
    // Old-format slot atoms adopted from the loader, converted once the
    // patcher's boxes exist: slot number to atoms.
    std::vector<std::pair<long, std::vector<t_atom>>> *old_slots;
};

namespace zov_preset {

constexpr t_atom_long k_command = 1, k_shift = 2, k_control = 4, k_option = 8;

t_object *patcher_of(t_jpreset *x);
// Runs the pending conversion and binding of loaded entries.
void settle(t_jpreset *x);
// Lets go of the objects that are gone from slot n (n <= 0: every slot).
void drop_gone(t_jpreset *x, long n);
// The object of the box that a saved entry of the class names, or null.
t_object *matching_object(t_object *box, t_symbol *classname);
void redraw(t_jpreset *x);
void mark_dirty(t_jpreset *x);
// Whether "debug" is on for every preset box of the program.
bool debugging();

// Store, recall and clear as the messages and the mouse reach them.
void store(t_jpreset *x, long n, t_symbol *name);
// Recalls slot n when it exists and is stored (or is being stored by a
// shift-click) and reports it out of outlet 1 when asked; false otherwise.
bool recall_reported(t_jpreset *x, long n, bool report);
void clear(t_jpreset *x, long n);
void clear_all(t_jpreset *x);

// Saved data: "preset_data" written into d; read from dictionaries.
void save_slots(t_jpreset *x, t_dictionary *d);
void load_preset_data(t_jpreset *x, long ac, t_atom *av);

// The storage link.
void link_set(t_jpreset *x, t_symbol *name);
void unlink(t_jpreset *x);
// The linked storage object, linking first when it is named but not found
// yet; null when the box works on its own slots.
t_object *storage(t_jpreset *x);
// The slot's name, from the storage object when linked.
t_symbol *slot_name(t_jpreset *x, long n);
void storage_notify(t_jpreset *x, t_symbol *msg, void *sender);

// Node and menu objects cabled into the inlet.
void refresh_peers(t_jpreset *x);
void menus_set(t_jpreset *x, long n);
void patchline_update(t_jpreset *x, long change, t_object *src, long outlet, t_object *dst);
void node_notify(t_jpreset *x, t_symbol *msg, void *sender, void *data);
// The node object that is sending its weights into the box, or null.
t_object *node_source(t_jpreset *x);

}
