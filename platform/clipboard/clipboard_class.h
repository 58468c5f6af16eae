// The "nobox" class "clipboard": the patcher's view of the system
// clipboard, made without arguments. It answers the direct call
// "datatypes" with the e_clipboard_datatype bits of the clipboard text.
#pragma once

extern "C" {

// Registers the class; later calls do nothing.
void clipboard_initclass(void);

}
