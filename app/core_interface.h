// The application's core-to-application table: console rows go through the
// console's posting path, obtrusive errors to the patcher of the object.
// Every other entry is the built-in table's.
#pragma once

extern "C" {

// Registers the table once; call before the kernel starts.
void zov_core_interface_register(void);

}
