// The start-up file of file formats: "zov fileformat ..." lines that give a
// suffix to every type the program looks files up by.
#pragma once

extern "C" {

// The name of the file in the program's "init" folder.
extern const char *const zov_startup_formats_filename;

// Runs the message lines of a start-up text file; the symbol "//" reaches
// the application object while it runs. 0, or -1 when it cannot be read.
short zov_startup_runfile(const char *name, short path);

// Runs the formats file of the "init" folder; -1 when there is none.
short zov_startup_fileformats(void);

}
