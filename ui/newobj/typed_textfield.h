// The text field set-up shared by the boxes the user types into (object and
// message boxes).
#pragma once

#include "zov/jbox.h"

// Editable whenever the view is unlocked, its width fixed to the text, not
// started by a single click, Return ending the typing.
void typed_textfield_setup(t_jbox *box);

// The same settings on a field made (a jbox_field_setup).
void typed_textfield_apply(t_jbox *box, t_object *tf);
