// The controller's recording messages, registered by its class.
#pragma once

#include "zov/types.h"

struct t_jpatchercontroller;

namespace zov_editing {

void *setboxrect_message(t_jpatchercontroller *x, t_symbol *s, long ac, t_atom *av);
void *setattr_message(t_jpatchercontroller *x, t_symbol *s, long ac, t_atom *av);
void *setpatcherattr_message(t_jpatchercontroller *x, t_symbol *s, long ac, t_atom *av);
void *removelines_message(t_jpatchercontroller *x, t_symbol *s, long ac, t_atom *av);
void *completeconnection_message(t_jpatchercontroller *x, t_symbol *s, long ac, t_atom *av);
// Least forms, applied at once: first, cords..., dx, dy; cord, first,
// segment, dx, dy; cord, corner; boxes....
void *movelines_message(t_jpatchercontroller *x, t_symbol *s, long ac, t_atom *av);
void *movesegment_message(t_jpatchercontroller *x, t_symbol *s, long ac, t_atom *av);
void *removesegment_message(t_jpatchercontroller *x, t_symbol *s, long ac, t_atom *av);
void *removeobjects_message(t_jpatchercontroller *x, t_symbol *s, long ac, t_atom *av);
// Connects the outlet to the inlet at once (least form): the new cord, or null.
void *connectobjects_least(t_jpatchercontroller *x, t_object *src, t_ptr_int outlet, t_object *dst, t_ptr_int inlet,
                           void *);
// A cord removed in a transaction made again from its dictionary (its undo).
void *remakeline_message(t_jpatchercontroller *x, t_symbol *s, long ac, t_atom *av);

}
