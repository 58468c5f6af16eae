// What the controller's object and cord edits share.
#pragma once

#include "ui/editing/undo_records.h"

#include "zov/class.h"

#include <vector>

namespace zov_editing {

// Into the open command: at the front of its undo list, or at the end of its
// do list (freed when no command is open).
void record_removal_first(t_jpatchercontroller *x, t_invocation *inv);
void record_do(t_jpatchercontroller *x, t_invocation *inv);

// The view's selection kept for auto-connecting, and its freeing.
void save_view_selection(t_jpatchercontroller *x);
void free_saved_selection(t_jpatchercontroller *x);

// The objects the atoms name that resolve, in order.
std::vector<t_object *> resolved_objects(t_jpatchercontroller *x, long count, t_atom *refs);
std::vector<t_atom> object_atoms(const std::vector<t_object *> &objects);

// The message registrations, called in the class's table order.
void register_newobject_messages(t_class *c);    // "newobjects"
void register_retype_messages(t_class *c);       // "removeobjects", "entertext", "settext"
void register_clipboard_messages(t_class *c);    // "copy", "cut", "paste", "pastereplace"
void register_replace_message(t_class *c);       // "replace"
void register_duplicate_message(t_class *c);     // "duplicate"
void register_createobject_message(t_class *c);  // "createobject"
void register_line_messages(t_class *c);         // "newlines" ... "route"
void register_connectobjects_method(t_class *c); // "connectobjects"

}
