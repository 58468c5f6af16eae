// The start-up step of the MIDI file class. The class reads and writes
// files through the toolkit, which the kernel does not link: the
// application installs the registration before the kernel starts.
#pragma once

extern "C" {

// Runs the installed registration; nothing until one is installed.
void jmidifile_initclass(void);

// Installs the registration (null removes it); before zov_core_init.
void jmidifile_set_initclass_hook(void (*registration)(void));

}
