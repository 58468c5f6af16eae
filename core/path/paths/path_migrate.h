// Moving what older installations left in the shared folder
// ("Packages/Zov/NAME" inside it) into a folder of the user's.
#pragma once

// Moves every file of the old folder into destination under its own name,
// never over a file already there (that one stays behind, and with it the old
// folder), then removes the old folder once empty and the "Zov" folder once
// it holds nothing but hidden files and empty folders. Safe to run again.
void path_migrate_oldfolder(short destination, const char *oldname);
