/*
 * Opens a checker library at run time, finds its functions and flags by name, and calls them in a
 * fixed order, writing one line per outcome. The three steps are watched through the library's own
 * gWantsRun byte, read again after each. A missing library or symbol ends the run with status 1;
 * what VerifyInstallation returns is only written out. The engine is touched only when flags were
 * given.
 */
#include "zovhost_checker.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Flushes each line, so what was written before a crash in the loaded code still reaches a reader
// on a pipe.
void say(const std::string &text)
{
    std::fprintf(stdout, "%s\n", text.c_str());
    std::fflush(stdout);
}

// F is the whole pointer type, for a function or a variable. A missing name is reported and comes
// back as null for the caller to test.
template <class F>
F find(void *lib, const char *name)
{
    void *p = dlsym(lib, name);
    if (!p)
        say(std::string("zovhost: no ") + name);
    return reinterpret_cast<F>(p);
}

}

bool zovhost_checker_wanted(int argc, char **argv)
{
    // The count guarantees the argv[2] that zovhost_checker_run reads unchecked.
    return argc > 2 && std::strcmp(argv[1], "--checker") == 0;
}

int zovhost_checker_run(int argc, char **argv)
{
    const std::string so = std::string(argv[2]) + "/Contents/Linux/zovchecker.so";
    std::vector<int> flags;
    // Walks name and value in pairs, so a last "--flags" without a value is ignored. Base 0 reads
    // "0x11" as 17.
    for (int i = 3; i + 1 < argc; i += 2)
        if (std::strcmp(argv[i], "--flags") == 0)
            flags.push_back(static_cast<int>(std::strtol(argv[i + 1], nullptr, 0)));
    // Global binding lets the RTLD_DEFAULT lookups further down find the engine that comes in with
    // the checker.
    void *checker = dlopen(so.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!checker) {
        say(std::string("zovhost: ") + dlerror());
        return 1;
    }
    auto verify = find<int (*)()>(checker, "VerifyInstallation");
    auto deactivate = find<void (*)()>(checker, "DeactivateFrameworks");
    auto copy = find<void (*)()>(checker, "CopyFrameworks");
    auto wants = find<unsigned char *>(checker, "gWantsRun");
    auto logging = find<unsigned char *>(checker, "gEnableLogging");
    // Tested after all five lookups, so every missing name gets its line.
    if (!verify || !deactivate || !copy || !wants || !logging)
        return 1;
    // The bundles the checker sees: the host's and its own.
    for (const char *name : {"GetDovaPath", "GetZovCheckerPath"}) {
        auto get = find<void (*)(char *, int)>(checker, name);
        if (!get)
            return 1;
        // Stays "(none)" in the output if the getter writes nothing.
        char path[2048] = "(none)";
        get(path, sizeof path);
        say(std::string(name) + " " + path);
    }
    auto wants_line = [&] { say("gWantsRun " + std::to_string(*wants)); };
    say("VerifyInstallation " + std::to_string(verify()));
    wants_line();
    deactivate();
    say("DeactivateFrameworks");
    wants_line();
    copy();
    say("CopyFrameworks");
    wants_line();
    say("gEnableLogging " + std::to_string(*logging));
    if (flags.empty())
        return 0;
    // The checker, not this program, loaded the engine.
    auto init = reinterpret_cast<void (*)(int)>(dlsym(RTLD_DEFAULT, "zfd_init"));
    auto stop = reinterpret_cast<void (*)()>(dlsym(RTLD_DEFAULT, "zfd_exit"));
    if (!init || !stop) {
        say("zovhost: no engine");
        return 1;
    }
    // Starts follow one another with no stop between them; the single stop comes after the last.
    for (int f : flags) {
        init(f);
        say("init " + std::to_string(f));
    }
    stop();
    say("exited");
    return 0;
}
