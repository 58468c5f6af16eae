// The frame's tabs as the console reaches them, without the toolkit: a
// window's own view names the frame that may hold other views as tabs.
#pragma once

#include "zov/types.h"

extern "C" {

// Makes current the tab of the frame around shown (a window's own view)
// that shows view: 0 when such a tab was selected, -1 otherwise.
long patcherframe_selecttab(t_object *shown, t_object *view);
}
