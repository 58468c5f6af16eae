// Weak references: the kernel's side.
#pragma once

#include "zov/weakptr.h"

// Start-up: the class "weakptr" in "nobox". Later calls do nothing.
void weakptr_initclass();
// Start-up: the class "object_reference" in "nobox". Later calls do nothing.
void object_reference_initclass();
