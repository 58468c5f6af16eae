// What the attribute edits' files share.
#pragma once

#include "zov/class.h"
#include "zov/types.h"

struct t_jpatchercontroller;

namespace zov_editing {

// "setattr" ATTR -1 1 VALUE followed by the references; its result.
void *send_flag_setattr(t_jpatchercontroller *x, t_symbol *attr, long value, long ac, t_atom *av);

// The attribute messages: "setattr" and its menu forms, "setpatcherattr",
// "setglobalattr", "setparameterattr", "applygrid", the defaults reset and
// the file pastes.
void register_attribute_messages(t_class *c);
void register_defaults_messages(t_class *c);
void register_filepaste_messages(t_class *c);

}
