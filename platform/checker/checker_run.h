// Running the checker's helper tools as child processes, and again through
// the administrator launcher when a run fails.
#pragma once

#include <string>

// The tool of an action, relative to the checker bundle, or null for any
// other name.
const char *checker_tool_for_action(const char *action);

// Runs TOOL HOST CHECKER and waits for it. When it does not exit with 0 (a
// non-zero status, a signal, or it could not start), runs
// LAUNCHER TOOL HOST CHECKER with its standard output on a pipe, reads the
// tool's process id from the first 4 bytes and waits for the launcher child,
// which has become the tool. Answers the first run's status as waitpid gave
// it, or -1 when it could not be started or waited on.
int checker_run_tool(const std::string &tool, const std::string &host, const std::string &checker,
                     const std::string &launcher);

// Writes this process's id as 4 bytes in native order on standard output,
// and flushes: what every tool does first.
void checker_write_pid();
