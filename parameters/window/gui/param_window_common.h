// What the two parameter windows share: their locked window patcher, and
// the window messages that answer from a record with "view" and
// "gridbox" fields.
#pragma once

#include "zov/class_commands.h"
#include "zov/types.h"

namespace param_window_gui {

// A locked window patcher without scroll bars from the attribute text
// (cut at 256 bytes), its menu bar left out; null when none is made.
t_object *make_patcher(char *text);

template <typename Window>
struct window_messages {
    static void *getviewer(Window *x, t_object **out)
    {
        if (out)
            *out = x->gridbox;
        return x->gridbox;
    }
    static void *getpatcherview(Window *x) { return x->view; }
    static long updatecommand(Window *x, t_symbol *command, long *handled)
    {
        if (handled)
            *handled = 1;
        return object_commandenabled(x, command);
    }
};

}
