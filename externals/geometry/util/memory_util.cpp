#include "externals/geometry/util/memory_util.h"

#include <cstdio>

namespace jc::MemoryUtil {

// Linux counts free plus reclaimable memory itself, as MemAvailable (kB).
std::uint64_t availablePhysicalRam()
{
    std::FILE *f = std::fopen("/proc/meminfo", "r");
    if (!f)
        return 0;
    char line[256];
    std::uint64_t result = 0;
    while (std::fgets(line, sizeof line, f)) {
        unsigned long long kb = 0;
        if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1) {
            result = std::uint64_t(kb) * 1024u;
            break;
        }
    }
    std::fclose(f);
    return result;
}

} // namespace jc::MemoryUtil
