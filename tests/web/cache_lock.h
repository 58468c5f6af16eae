// The file the toolkit's inter-process lock on the web cache folder leaves in
// /var/tmp: each test home names a new one, so the tests remove theirs.
#pragma once

#include "web/zov_cef_startup.h"

#include <filesystem>
#include <string>

namespace zov_test {

inline std::string web_cache_lock_file()
{
    std::string lock = "/var/tmp/";
    for (char c : zov_cef_getprefspath() + "/CEF 122")
        if (c != '/')
            lock += c;
    return lock;
}

inline void remove_web_cache_lock()
{
    std::error_code ignored;
    std::filesystem::remove(web_cache_lock_file(), ignored);
}

}
