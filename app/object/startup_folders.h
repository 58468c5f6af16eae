// Start-up steps of the application object's configuration.
#pragma once

extern "C" {

// Adds the stand-alone mark to the version when the program carries its
// own collective.
void get_zovversion(void);
// Runs the application's folder of that name ("init" leaves out the formats
// file, which ran earlier).
void startup_load(const char *folder);
// Runs the files (not the subfolders) of the packages' folders of that name.
void startup_load_from_packages(const char *folder);
void zovupdatechecker_init(void);
void onecopy_init(void);

}
