// What boxes draw and show in the editor: the placeholder's paint, the
// locked-mode context menu and the hooks that add them to box classes.
#pragma once

#include "zov/class.h"
#include "zov/types.h"

extern "C" {

// One item of a box's locked context menu; the label "---" is a separator.
typedef struct _jbox_contextitem {
    t_symbol *label;
    t_symbol *shortcut; // null or empty: none
    long checked;
} t_jbox_contextitem;

// At most this many items, parameter items included.
enum { JBOX_CONTEXTMENU_MAXITEMS = 256 };

// Class-registration hooks: "jbox" for every box class, "juibogus" for the
// interface placeholder.
void jbox_register_gui(t_class *c);
void jbogus_register_editor(t_class *c);

// The placeholder box: frame, hatching and its class name as large as fits.
void juibogus_paint(t_object *box, t_object *view);

// The locked-mode context menu of a box: the parameter's items, then the
// box's own ("locked_contextmenu", asked with *count 0 and the array after
// the parameter items, told the chosen number counted from 1 in that array).
void jbox_boxcontextmenu(t_object *box, t_object *view);

}
