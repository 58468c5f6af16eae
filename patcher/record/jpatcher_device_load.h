// The construction steps of a patcher that only a device load takes: the
// collective and frozen mark from the load, the device's project, and the
// follow-up that names the patcher after its device and unfreezes it.
#pragma once

#include "patcher/record/jpatcher.h"
#include "zov/dictionary.h"
#include "zov/hashtab.h"

// What the file layer says of the load that is making a patcher. The first
// patcher to ask is the device's top patcher and claims the load.
struct jpatcher_device_load {
    bool device = false; // a device file of the host program
    bool plugin = false; // a plug-in device
};

jpatcher_device_load jpatcher_device_load_detect(t_jpatcher *x);

// Before the prototype is copied: attaches to the plug device, takes the
// prototype's collective (or, for a device load, the load's) as the
// patcher's own, and marks a frozen device load.
void jpatcher_device_load_prototype(t_jpatcher *x, hashtab *proto, const jpatcher_device_load &load);

// The patcher's project; true when one was set.
bool jpatcher_device_load_project(t_jpatcher *x, t_dictionary *d, const jpatcher_device_load &load);

// For a top patcher whose project was set: the device's name and kind, and
// the unfreeze deferred to the low-priority queue.
void jpatcher_device_load_followup(t_jpatcher *x, hashtab *proto, const jpatcher_device_load &load);
