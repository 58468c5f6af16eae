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
    static const std::string folder = [] {
        char templ[] = "/tmp/zov-bench-XXXXXX";
        std::string made = mkdtemp(templ) ? templ : "/tmp";
        std::atexit([] { std::filesystem::remove_all(scratch()); });
        return made;
    }();
    return folder;
}

}
