// The engine's start-up and shut-down order, shared by the zov program's two
// forms and the embedding entry points. No toolkit here: the program hands
// in the toolkit's start and stop, and the safe-mode key test.
#pragma once

#include "zov/types.h"

// What the form running the engine supplies; a null entry is skipped.
struct startup_hooks {
    void (*toolkit_start)();   // at its place inside jpatcher_api_init
    void (*toolkit_stop)();    // at its place in the shut-down
    long (*safemode_keys)();   // 1 when the safe-mode keys are held at launch
    void (*load_audio)();      // the audio engine's framework (ad_load_sonra)
};

// Before zov_early_startup; replaces what was set before.
void startup_set_hooks(const startup_hooks &hooks);
// Registers the program's MIDI driver classes right before the drivers
// load; unset, the toolkit's "coremidi" when the program links it.
void startup_set_mididrivers(void (*registration)());

extern "C" {

// Start-up state read by other modules.
ZOV_API extern t_atom_long g_plug_audiooptions;
ZOV_API extern t_atom_long g_plug_midioptions;
ZOV_API extern void *g_plug_extraoptions;
// The command line's words joined by one blank; set before zov_startup.
ZOV_API extern const char *g_zovapp_commandline;

void zov_early_startup(int flags);
long zov_startup(void);
void zov_startup_phase2(void);
void zov_shutdown(void);

// The built-in user-interface classes.
void internals_initclass(void);
// Whether command and shift are held now: a patcher loaded then sends its
// loadbang boxes nothing.
long startup_loadbang_keysheld(void);
// The toolkit's classes, the editor's and the file formats of patchers.
void jpatcher_api_init(void);
// The audio engine's framework, beside the executable.
void ad_load_sonra(void);
void ad_unload_sonra(void);

ZOV_API void plug_getoptions(t_atom_long *audio, t_atom_long *midi, void **extra);

// A host's road: flags must contain 0x10; the command line is not read.
// Phase 2 runs at the first zfd_idle. After zfd_exit, exit and idle do nothing.
ZOV_API void zfd_init(int flags);
ZOV_API void zfd_exit(void);
ZOV_API void zfd_idle(void);
ZOV_API void zfd_guiidle(void);

}
