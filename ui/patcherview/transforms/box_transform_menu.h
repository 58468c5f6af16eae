// The transform menu of the selected box and the command that runs a
// chosen transform on every selected box.
#pragma once

#include "zov/class.h"
#include "zov/hashtab.h"
#include "zov/jmenu.h"
#include "zov/types.h"

// What the label producer reads: label i is copied while i < count.
struct transform_labels {
    long count;
    t_symbol **labels;
};

extern "C" {

// Empties and frees *table, then refills the command's menu with the box's
// transform labels and makes a new table from label to transform name.
// -1 (and *table null) when the box has no transforms.
ZOV_API long jbox_transform_enumerate(t_object *box, t_jmenu *menu, t_symbol *command, hashtab **table);
// The menu producer: 1 when it copied label index (context: transform_labels).
ZOV_API long jbox_transform_copylabel(long index, void *labels, char *text, void **data);

}

namespace zov_view {

// The table the last listed transform menu left (label to name), or null.
hashtab *transform_table();
// Registers "listboxtransform" on the view class.
void add_transform_messages(t_class *c);
// "transform_object" (view, command, atoms): the transform the first atom
// names, run on each selected box; several boxes make one undoable step.
long transform_selected(t_object *view, t_symbol *command, long ac, t_atom *av);

}
