// Start-up step of the path table.
#pragma once

extern "C" {

// Starts the path system: the application's folders, the path table and
// the search list. Until the path system exists, folders get their
// identifiers on first use (core/path/locatefile.h).
void path_init(void);

}
