// Linked lists.
#pragma once

#include "zov/class.h"
#include "zov/linklist.h"

// The class "linklist" made by linklist_initclass (null before), for the
// kernel start-up that registers it once the name spaces exist.
t_class *linklist_getclass();
