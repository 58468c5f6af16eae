// The host stand-in's checker run: zovhost --checker BUNDLE [--flags N]...
#pragma once

// True when the command line asks for a checker run.
bool zovhost_checker_wanted(int argc, char **argv);
// Loads the checker bundle's library with global binding, writes the
// host's and the checker's bundle paths as it finds them, calls
// VerifyInstallation, DeactivateFrameworks and CopyFrameworks by name and
// writes each result and gWantsRun as a line; then, for each --flags, starts
// the engine the checker loaded and stops it. The process's exit status.
int zovhost_checker_run(int argc, char **argv);
