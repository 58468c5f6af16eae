// The snapshots side bar: a small locked patcher holding one snapshot list
// box, following the selection of the patcher window it serves and carrying
// out the snapshot commands of its toolbar and menus.
#pragma once

#include "zov/types.h"

extern "C" {

/** Registers the list box class, then "snapshotwindow" in "nobox", once. */
ZOV_API void snapshotwindow_initclass(void);

}
