// The object popups of the toolkit, which the core table's popup slots call
// once installed; until then the kernel's built-in answers (no popup).
#pragma once

#include "zov/types.h"

struct zov_popup_operations {
    t_object *(*create)();
    void (*free)(t_object *popup);
    void (*show)(t_object *popup, t_object *x, const char *text);
};

extern "C" {

// Installs the popups the table's popup slots call (null removes them).
void zov_core_interface_set_popups(const zov_popup_operations *operations);

}
