// Start-up step of tempo and transport time.
#pragma once

extern "C" {

// Registers the transport classes and makes the global transport, once;
// until transports exist there is nothing to make.
void itm_initclass(void);

}
