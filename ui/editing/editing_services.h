// What the editor asks of the application: menu-command and menu labels
// for transaction names, and whether the workspace is restoring patchers.
// The kernel alone answers no labels and never restoring.
#pragma once

#include "zov/types.h"

namespace zov_editing {

struct editing_services {
    // The label, or null when the command or menu is not defined.
    t_symbol *(*command_label)(t_symbol *command);
    t_symbol *(*menu_label)(t_symbol *menu);
    // Non-zero while the workspace restores patchers with its restore flag.
    long (*restoring)();
};

// Null restores the kernel's answers.
void editing_services_set(const editing_services *services);
const editing_services &editing_services_get();

}
