#include "platform/checker/checker_run.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

struct action_tool {
    const char *action;
    const char *tool;
};

constexpr action_tool kTools[] = {
    {"CopyFrameworks", "Contents/Resources/zovcheckertool"},
    {"DeactivateFrameworks", "Contents/Resources/deactivator"},
    {"ReactivateFrameworks", "Contents/Resources/reactivator"},
};

// Polls the child until it has ended; its status, or -1 when it is not a
// child of this process.
int wait_polling(pid_t pid)
{
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return status;
        if (r < 0 && errno != EINTR)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Reads until n bytes have come or the stream ends.
size_t read_full(int fd, void *buffer, size_t n)
{
    size_t got = 0;
    while (got < n) {
        const ssize_t r = read(fd, static_cast<char *>(buffer) + got, n - got);
        if (r > 0)
            got += static_cast<size_t>(r);
        else if (r < 0 && errno == EINTR)
            continue;
        else
            break;
    }
    return got;
}

void run_with_launcher(const std::string &launcher, const std::string &tool, const std::string &host,
                       const std::string &checker)
{
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return;
    const char *argv[] = {launcher.c_str(), tool.c_str(), host.c_str(), checker.c_str(), nullptr};
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        execvp(argv[0], const_cast<char *const *>(argv));
        _exit(127);
    }
    close(out[1]);
    if (child < 0) {
        close(out[0]);
        return;
    }
    // The launcher becomes the tool, so the id the tool writes first is the
    // child's own and waiting on the child is waiting on the tool. Any other
    // value (a short read when the tool never started, or a launcher that
    // forked) is never waited on: it could only name another child of the
    // host's. The child is reaped in every case.
    pid_t reported = 0;
    read_full(out[0], &reported, sizeof reported);
    close(out[0]);
    wait_polling(child);
}

}

const char *checker_tool_for_action(const char *action)
{
    if (!action)
        return nullptr;
    for (const action_tool &t : kTools)
        if (std::strcmp(t.action, action) == 0)
            return t.tool;
    return nullptr;
}

int checker_run_tool(const std::string &tool, const std::string &host, const std::string &checker,
                     const std::string &launcher)
{
    const char *argv[] = {tool.c_str(), host.c_str(), checker.c_str(), nullptr};
    const pid_t child = fork();
    if (child == 0) {
        execv(argv[0], const_cast<char *const *>(argv));
        _exit(127);
    }
    const int status = child > 0 ? wait_polling(child) : -1;
    // A tool killed by a signal failed as surely as one that exited non-zero.
    const bool succeeded = status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!succeeded)
        run_with_launcher(launcher, tool, host, checker);
    return status;
}

static_assert(sizeof(pid_t) == 4, "the tools write their id as 4 bytes");

void checker_write_pid()
{
    const pid_t pid = getpid();
    fwrite(&pid, sizeof pid, 1, stdout);
    fflush(stdout);
}
