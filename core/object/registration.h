// Object registration, attachment and notification.
#pragma once

#include "zov/registration.h"
#include "zov/systhread.h"

struct hashtab;

extern "C" {

// Guards every change of registrations and attachments (recursive).
extern t_systhread_mutex _reg_object_mutex;

}

// Start-up: the registry mutex, the name-space table and the pointer map.
// 0, or -1 after "couldn't make registered object namespace".
long reg_object_registry_init();
