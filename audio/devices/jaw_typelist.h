// The "nobox" class "jaw_typelist": the names of the shared device types.
#pragma once

// Registers the class; later calls do nothing.
void jaw_typelist_initclass();
