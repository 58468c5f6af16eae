/*
 * Starts a program on a link as a child process, with a detached thread waiting for its end; both
 * desktop functions go through program_open_error.
 */
#include "app/platform/desktop_opener.h"

#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

int desktop_open_error(const std::string &link)
{
    const char *opener = std::getenv("ZOV_DESKTOP_OPENER");
    // An empty variable counts as unset.
    return program_open_error(opener && *opener ? opener : "xdg-open", link);
}

int program_open_error(const std::string &name, const std::string &link)
{
    std::string program(name);
    // The argument array needs writable characters, so the name is copied.
    char *argv[] = {program.data(), const_cast<char *>(link.c_str()), nullptr};
    pid_t pid = 0;
    if (int err = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ))
        return err;
    // Reaped when it ends, so that no zombie is left behind.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return 0;
}

bool desktop_open(const std::string &link)
{
    return desktop_open_error(link) == 0;
}
