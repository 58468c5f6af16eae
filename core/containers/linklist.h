// Linked lists.
#pragma once

#include "zov/class.h"
#include "zov/linklist.h"

// The class "linklist" made by linklist_initclass (null before), for the
// kernel start-up that registers it once the name spaces exist.
t_class *linklist_getclass();

// A list in the mutex kind whose holder's own lock covers every use of it
// (a dictionary's ordered list, the slots of its table): it makes no lock,
// whatever its readonly flag says, until linklist_readonly asks for one.
linklist *linklist_new_guarded(long readonly);
// Sets the readonly flag of such a list without making its lock.
void linklist_readonly_guarded(linklist *x, long readonly);
