// The console's toolkit classes: the viewer box, the controller and the
// search rows.
#pragma once

extern "C" {

// Registers the classes once; the console's own class registration calls it.
void zovviewer_initclasses(void);

}
