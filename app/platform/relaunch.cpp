// Starting the application again: a helper beside the program waits for
// this process to end and runs the program anew.
#include "app/platform/relaunch.h"

#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <climits>
#include <spawn.h>
#include <string>
#include <unistd.h>

namespace {

std::string program_path()
{
    char path[PATH_MAX];
    // readlink does not end the text with a zero, so one byte is held back for it.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return {};
    path[n] = 0;
    return path;
}

}

long relaunch_start(const char *program)
{
    const std::string exe = program ? program : program_path();
    if (exe.empty())
        return -1;
    // The helper is looked for beside the running program even when another program is to be
    // started: /opt/bin/zov gives /opt/bin/relaunch.
    const std::string helper = program_path().substr(0, program_path().find_last_of('/') + 1) + "relaunch";
    if (access(helper.c_str(), X_OK) != 0)
        return -1;
    const std::string pid = std::to_string(getpid());
    // The helper gets the program to run and the process to wait for, as text. The array points
    // into local strings that must last until posix_spawn returns.
    char *args[] = {const_cast<char *>(helper.c_str()), const_cast<char *>(exe.c_str()),
                    const_cast<char *>(pid.c_str()), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, helper.c_str(), nullptr, nullptr, args, environ) != 0)
        return -1;
    return 0;
}

extern "C" {

long cocoa_utils_relaunchzov(void)
{
    // Quitting comes only after the helper has started, so a failure leaves the application
    // running.
    if (relaunch_start(nullptr) != 0)
        return -1;
    if (auto *app = static_cast<t_object *>(gensym("zov")->s_thing))
        object_method_typed(app, gensym("quit"), 0, nullptr, nullptr);
    return 0;
}

}
