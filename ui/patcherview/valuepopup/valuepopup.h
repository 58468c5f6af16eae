// The object behind a value bubble: attached to a box, it gives the text of
// the box's value (with the label the box asks for) and refreshes the
// bubble once per pass of the main-thread queue after the box changes.
#pragma once

#include "zov/types.h"

class MyBubbleMessageComponent;

extern "C" {

/* Registers the "valuepopup" class (name space "nobox"). */
void valuepopup_initclass(void);
void *valuepopup_new(t_object *box, MyBubbleMessageComponent *bubble);
void valuepopup_free(t_object *x);
t_zov_err valuepopup_notify(t_object *x, t_symbol *s, t_symbol *msg, void *sender, void *data);
/* A new text (sysmem) in *text, or null when the value gives none. */
void valuepopup_gettext(t_object *x, char **text);
void valuepopup_doupdate(t_object *x);
/* The label the box's "valuepopuplabel" chooses, or null. */
t_symbol *valuepopup_getlabel(t_object *box);

}
