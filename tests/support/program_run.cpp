/*
 * Starts programs of the build tree as child processes, watches them through /proc and collects
 * their exit status and text. The start functions all end in one spawn helper and differ in the
 * program, the environment and where standard error goes. A caller that means to stop a program by
 * signal first waits until the program blocks that signal, then sends it, then reaps the child
 * with finish_program. No table of children is kept, so the process id is the only link between
 * these steps and each child is the caller's to reap.
 */
#include "support/program_run.h"
#include "support/wait_until.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

namespace zov_test {

std::string zov_program()
{
    const char *dir = std::getenv("ZOV_TEST_BINARY_DIR");
    return std::string(dir ? dir : ".") + "/app/bin/zov";
}

std::string zov_development_program()
{
    const char *dir = std::getenv("ZOV_TEST_BINARY_DIR");
    return std::string(dir ? dir : ".") + "/tests/fixtures/programs/development/zov";
}

std::string zov_editor_program()
{
    const char *dir = std::getenv("ZOV_TEST_BINARY_DIR");
    return std::string(dir ? dir : ".") + "/tests/fixtures/programs/editor/zov";
}

std::string zov_midiloop_program()
{
    const char *dir = std::getenv("ZOV_TEST_BINARY_DIR");
    return std::string(dir ? dir : ".") + "/tests/fixtures/programs/midiloop/zov";
}

namespace {

// Whether the entry NAME=VALUE names a variable that one of the given ones sets.
bool overridden(const char *entry, const std::vector<std::string> &given)
{
    // The comparison takes in the "=", so only whole names match: for "HOME=/tmp/a" five
    // characters are compared, which "HOME=/root" matches and "HOMEPATH=/x" does not. A given
    // entry without "=" replaces nothing.
    for (const std::string &g : given) {
        const size_t eq = g.find('=');
        if (eq != std::string::npos && std::strncmp(entry, g.c_str(), eq + 1) == 0)
            return true;
    }
    return false;
}

// Builds the argument list, file actions and environment for posix_spawn, and answers the child's
// id or -1. The program is taken as a path, with no search through PATH.
pid_t spawn(const std::string &program, const std::vector<std::string> &args, const std::string &cwd,
            const std::string &out, const std::string &err, bool display, std::vector<std::string> given = {})
{
    // argv points into these strings, so text has to be complete before the pointers are taken and
    // must live until posix_spawn returns. The program's path is also the child's argv[0].
    std::vector<std::string> text = {program};
    text.insert(text.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &s : text)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File actions run in the order they are added, so with a cwd given, relative out and err
    // names are resolved in that folder.
    if (!cwd.empty())
        posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, out.empty() ? "/dev/null" : out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.empty() ? "/dev/null" : err.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Headless runs: the child never sees a display.
    std::vector<char *> env;
    for (char **e = environ; *e; ++e)
        if ((display || std::strncmp(*e, "DISPLAY=", 8) != 0) && !overridden(*e, given))
            env.push_back(*e);
    // given is this function's own copy, which supplies the writable pointers that the environment
    // array needs.
    for (std::string &g : given)
        env.push_back(g.data());
    env.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn returns an error number rather than setting errno, and pid is meaningful only
    // when that number is 0.
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

} // namespace

pid_t start_program(const std::vector<std::string> &args, const std::string &cwd, const std::string &out,
                    const std::string &err)
{
    return spawn(zov_program(), args, cwd, out, err, false);
}

pid_t start_program_with_env(const std::vector<std::string> &args, const std::string &cwd, const std::string &out,
                             const std::vector<std::string> &env)
{
    return spawn(zov_program(), args, cwd, out, {}, false, env);
}

pid_t start_other_program_with_env(const std::string &program, const std::vector<std::string> &args,
                                   const std::string &cwd, const std::string &out, const std::vector<std::string> &env)
{
    return spawn(program, args, cwd, out, {}, false, env);
}

pid_t start_program_on_display(const std::vector<std::string> &args, const std::string &cwd, const std::string &out,
                               const std::string &err)
{
    return spawn(zov_program(), args, cwd, out, err, true);
}

pid_t start_other_program_on_display(const std::string &program, const std::vector<std::string> &args,
                                     const std::string &cwd, const std::string &out)
{
    return spawn(program, args, cwd, out, {}, true);
}

namespace {

// The blocked-signal mask of the process's main thread, from /proc.
bool blocked_mask(pid_t pid, unsigned long long *mask)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    // The value is hexadecimal and follows the seven characters of "SigBlk:"; strtoull skips the
    // tab between them.
    while (std::getline(status, line))
        if (line.rfind("SigBlk:", 0) == 0) {
            *mask = std::strtoull(line.c_str() + 7, nullptr, 16);
            return true;
        }
    return false;
}

bool runs_program(pid_t pid, const std::string &program)
{
    // readlink adds no terminating zero, so the array is cleared and its last byte held back. The
    // error_code form of equivalent gives false for a missing file instead of throwing.
    char exe[4096] = {};
    const ssize_t n = readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), exe, sizeof exe - 1);
    std::error_code failed;
    return n > 0 && std::filesystem::equivalent(exe, program, failed);
}

} // namespace

bool wait_for_blocked_signals(pid_t pid, const std::vector<int> &signals, std::chrono::milliseconds limit,
                              const std::string &program)
{
    unsigned long long wanted = 0;
    // Signal n is bit n - 1 of the mask: SIGTERM, 15, gives 1 << 14, or 0x4000.
    for (int sig : signals)
        wanted |= 1ull << (sig - 1);
    return wait_until(
        [&] {
            unsigned long long mask = 0;
            // The program is checked first, since a mask read before the child has become that
            // program would not be the program's own. Other blocked signals do no harm: only the
            // wanted bits are compared.
            return runs_program(pid, program) && blocked_mask(pid, &mask) && (mask & wanted) == wanted;
        },
        static_cast<int>(limit.count()), 5);
}

// pid has to be a started child's positive id, because waitpid and kill give -1 the meaning of
// many processes. Call it once per child: after the child is reaped, its id may be used again.
int finish_program(pid_t pid, std::chrono::milliseconds limit)
{
    using steady = std::chrono::steady_clock;
    auto until = steady::now() + limit;
    int status = 0;
    while (steady::now() < until) {
        pid_t done = waitpid(pid, &status, WNOHANG);
        // An end by signal has no exit status and gives -1, so a program stopped by SIGTERM's
        // default action differs from one that handles it and exits with 0.
        if (done == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // SIGKILL can't be blocked, so the waiting call after it returns and leaves no zombie behind.
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

std::string command_output(const std::string &command)
{
    std::string out;
    if (FILE *f = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        // Appending by count keeps zero bytes in the output. The command's exit status is dropped,
        // and a failed popen gives "".
        while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
            out.append(buffer, n);
        pclose(f);
    }
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

std::string without_refpage_notes(const std::string &console)
{
    static const std::string note = "Updating Reference Page for class ";
    std::string kept;
    size_t at = 0;
    while (at < console.size()) {
        // end lies just past the line feed, so a kept line keeps its own; a last line without one
        // ends at the text's end.
        size_t end = console.find('\n', at);
        end = end == std::string::npos ? console.size() : end + 1;
        // Only a line that starts with the note is dropped: "a\n", a note line and "b" leave
        // "a\nb".
        if (console.compare(at, note.size(), note) != 0)
            kept.append(console, at, end - at);
        at = end;
    }
    return kept;
}

}
