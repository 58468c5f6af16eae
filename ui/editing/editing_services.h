// What the editor asks of the application: menu-command and menu labels
// for transaction names, whether the workspace is restoring patchers, and
// the editing preferences. The kernel alone answers no labels, never
// restoring and every preference off.
#pragma once

#include "zov/types.h"

namespace zov_editing {

struct editing_services {
    // The label, or null when the command or menu is not defined.
    t_symbol *(*command_label)(t_symbol *command);
    t_symbol *(*menu_label)(t_symbol *menu);
    // Non-zero while the workspace restores patchers with its restore flag.
    long (*restoring)();
    // A preference read as a long ("loadbangonpaste", "patchingmechanics",
    // "autoconnectusesmouseposition"); 0 when there are none.
    long (*preference)(const char *name);
};

// Null restores the kernel's answers.
void editing_services_set(const editing_services *services);
const editing_services &editing_services_get();

// The patcher's private clipboard context, opened around copy, cut and
// paste. The clipboard class gives it when it is set up; the kernel alone
// opens none.
struct editing_clipboard_context {
    void (*begin)(t_object *patcher);
    void (*end)(t_object *patcher);
};

// Null restores the kernel's (none).
void editing_clipboard_context_set(const editing_clipboard_context *context);
const editing_clipboard_context &editing_clipboard_context_get();

}
