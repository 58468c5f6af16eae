// The event reporter box and the global event notifier.
#pragma once

#include "zov/types.h"

// Start-up: makes the box class "eventreporter", then ends the start-up
// event context. Later calls make nothing again.
void eventreporter_init();

// Makes the single notifier and binds it to "##eventnotifier##"; 1 when it
// is ready, 0 when it could not be made. Key events reach its clients as
// the notifications "key" and "keyup".
long global_eventnotifier_init();

// The reporter's constructor and methods.
void *eventreporter_new(t_symbol *s, long ac, t_atom *av);
void eventreporter_anything(t_object *x, t_symbol *s, long ac, t_atom *av);
void eventreporter_printeventstack(t_object *x);

// The notifier class's constructor and free function.
void *global_eventnotifier_new();
void global_eventnotifier_free(t_object *x);
