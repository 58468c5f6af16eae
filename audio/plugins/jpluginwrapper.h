// The "nobox" class "jpluginwrapper": one hosted audio plug-in, made by the
// audio engine by class name and driven by direct calls, and its editor
// view "jpluginwrapper_editorview".
#pragma once

extern "C" {

// Registers both classes, makes the shared format manager and the preset
// table; later calls do nothing. Main thread.
void jpluginwrapper_initclass(void);

}
