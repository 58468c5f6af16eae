// The standalone application: the program NAME with the collective
// NAME.zvf (the first suffix of the collective type) in its resources
// folder, opened and loaded once start-up is done.
#include "core/path/collectives/xpcoll.h"

#include "core/path/files/fileformat.h"
#include "platform/files/files.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

namespace {

constexpr uint32_t TYPE_COLLECTIVE = xp_tag("zv@c");

std::once_flag s_checked;
std::atomic<long> s_standalone{0};
bool s_present = false;
t_xpcoll *s_collective = nullptr;

// The collective's file name, empty when the collective type has no suffix.
std::string collective_name()
{
    std::string exe = platform_files_executable();
    char name[MAX_PATH_CHARS];
    std::snprintf(name, sizeof name, "%s", exe.substr(exe.find_last_of('/') + 1).c_str());
    const uint32_t application = xp_tag("APPL");
    fileformat_stripsuffix(name, &application, 1);
    t_symbol *suffix = nullptr;
    if (!*name || !fileformat_typetofirstsuffix(TYPE_COLLECTIVE, &suffix) || !suffix || !*suffix->s_name)
        return {};
    return std::string(name) + suffix->s_name;
}

} // namespace

extern "C" {

long single_check(void)
{
    std::call_once(s_checked, [] {
        std::string name = collective_name();
        short resources = path_resourcespath();
        s_standalone.store(!name.empty() && resources && path_exists(resources, name.c_str()) ? 1 : 0);
    });
    return s_standalone.load();
}

void single_open(void)
{
    s_present = single_check() != 0;
}

void single_checkappforfiles(void)
{
    if (!s_present || s_collective)
        return;
    std::string name = collective_name();
    s_collective = xpcoll_open(name.c_str(), path_resourcespath(), TYPE_COLLECTIVE, 1, 0, nullptr);
    // Kept for the life of the process.
    if (s_collective)
        xpcoll_reference(s_collective);
}

long xpcoll_isstandalone(void)
{
    return single_check();
}

}
