// The nobox class "remotezovpathsync": the search path of the application
// and of its helper server kept in step.
#pragma once

extern "C" {

// Start-up step: makes the class once.
void remotezovpathsync_initclass(void);

}
