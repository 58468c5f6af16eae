// The application's core-to-application table: console rows go through the
// console's posting path, obtrusive errors to the patcher of the object.
// Every other entry is the built-in table's.
#pragma once

#include "zov/types.h"

// The object popups of the toolkit; until they are installed the built-in
// table answers (no popup).
struct zov_popup_operations {
    t_object *(*create)();
    void (*free)(t_object *popup);
    void (*show)(t_object *popup, t_object *x, const char *text);
};

extern "C" {

// Registers the table once; call before the kernel starts.
void zov_core_interface_register(void);

// Installs the popups the table's popup slots call (null removes them).
void zov_core_interface_set_popups(const zov_popup_operations *operations);

}
