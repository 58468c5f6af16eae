// The console's toolkit classes: the viewer box and the controller.
#pragma once

extern "C" {

// Registers both classes once; the console's own class registration calls it.
void zovviewer_initclasses(void);

}
