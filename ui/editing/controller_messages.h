// The controller's recording messages, registered by its class.
#pragma once

#include "zov/class.h"
#include "zov/types.h"

struct t_jpatchercontroller;

namespace zov_editing {

void *setboxrect_message(t_jpatchercontroller *x, t_symbol *s, long ac, t_atom *av);
void *setattr_message(t_jpatchercontroller *x, t_symbol *s, long ac, t_atom *av);
void *setpatcherattr_message(t_jpatchercontroller *x, t_symbol *s, long ac, t_atom *av);

// "fixwidth", "alignboxes", "alignboxes_specific", "distribute".
void register_geometry_messages(t_class *c);
// "setzorder" and the restacking messages, in their table's order.
void register_zorder_messages(t_class *c);

}
