// The editor's additions to send and receive: a context-menu item that
// makes the partner box of the same name beside the box.
#pragma once

#include "zov/types.h"

extern "C" {

// Each replaces the class's menu methods, when the class is loaded.
ZOV_API void send_ui_initclass(void);
ZOV_API void receive_ui_initclass(void);

}
