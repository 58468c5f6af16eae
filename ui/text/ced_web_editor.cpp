// The web code editor has no page here yet: "usewebeditor" still gets the
// code editor window, so its class registers nothing.
#include "ui/text/jed_window.h"

extern "C" void ced_web_editor_initclass(void) {}
