// Runs the built zov program as a child process: its path in the build
// tree, starting it with standard output going to a file (or nowhere), and
// waiting for its exit status with a time limit.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace zov_test {

// The program in the build tree (ZOV_TEST_BINARY_DIR).
std::string zov_program();
// The development program the test tree builds beside it.
std::string zov_development_program();
// The editing program (the editor's own flags), also in the test tree.
std::string zov_editor_program();
// The program over the loopback MIDI driver, also in the test tree.
std::string zov_midiloop_program();

// Starts the program with the arguments in the folder cwd (empty: this
// process's); standard output goes to the file out, standard error to the
// file err (each empty: /dev/null); DISPLAY is left out of its environment,
// so it runs headless. The child's id, or -1.
pid_t start_program(const std::vector<std::string> &args, const std::string &cwd = {},
                    const std::string &out = {}, const std::string &err = {});
// The same with the variables of env (NAME=VALUE) in place of this
// process's (a HOME of its own, say).
pid_t start_program_with_env(const std::vector<std::string> &args, const std::string &cwd, const std::string &out,
                             const std::vector<std::string> &env);
// The same for another program of the build tree.
pid_t start_other_program_with_env(const std::string &program, const std::vector<std::string> &args,
                                   const std::string &cwd, const std::string &out,
                                   const std::vector<std::string> &env);
// The same with this process's DISPLAY kept: the application's form;
// standard error goes to the file err (empty: /dev/null).
pid_t start_program_on_display(const std::vector<std::string> &args, const std::string &cwd,
                               const std::string &out, const std::string &err = {});
// The same for another program of the build tree.
pid_t start_other_program_on_display(const std::string &program, const std::vector<std::string> &args,
                                     const std::string &cwd, const std::string &out);

// Waits until the program (not the process still starting it) blocks the
// given signals, so that one sent now is its to take, not the default
// action's. False when that did not happen in time.
bool wait_for_blocked_signals(pid_t pid, const std::vector<int> &signals, std::chrono::milliseconds limit,
                              const std::string &program = zov_program());

// The exit status, or -1 when it did not end normally or in time (it is
// then killed).
int finish_program(pid_t pid, std::chrono::milliseconds limit);

// What a shell command writes to standard output, without its final line
// feeds (for the command-line peers: curl, jq, oscsend).
std::string command_output(const std::string &command);

// The program's console text without the notes an external class prints
// when it writes its reference page (the first run after its bundle is
// built, which under a parallel run may be any program's).
std::string without_refpage_notes(const std::string &console);

}
