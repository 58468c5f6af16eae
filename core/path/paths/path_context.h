// What the calling thread's event records say about where files are.
#pragma once

#include "zov/eventcontext.h"

// The patcher a load record was opened for (the record's object, or the
// patcher it is a box of), or null for any other record.
t_object *path_eventcontext_loadingpatcher(const t_eventcontext *ec);
