// What file benchmarks share: the kernel started once and a scratch folder
// under /tmp, removed at exit.
#pragma once

#include "zov/kernel.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace zov_bench {

inline void init()
{
    static const bool started = (zov_core_init(ZOV_TARGET_RUNTIME), true);
    (void)started;
}

inline const std::string &scratch()
{
    // Never destroyed: the exit handler that removes it runs after the
    // statics' destructors.
    static const std::string &folder = *[] {
        char templ[] = "/tmp/zov-bench-XXXXXX";
        const bool ok = mkdtemp(templ) != nullptr;
        auto *made = new std::string(ok ? templ : "/tmp");
        // Only a folder of its own is removed, never /tmp itself.
        if (ok)
            std::atexit([] { std::filesystem::remove_all(scratch()); });
        return made;
    }();
    return folder;
}

}
