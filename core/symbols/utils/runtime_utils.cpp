// The seed source, the infinite-or-undefined test and the sanitizer note.
#include "zov/logging.h"
#include "zov/rand.h"
#include "zov/utils.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <random>

namespace {

uint32_t device_seed()
{
    uint32_t v = 0;
    if (FILE *f = std::fopen("/dev/urandom", "rb")) {
        size_t n = std::fread(&v, sizeof v, 1, f);
        std::fclose(f);
        if (n == 1)
            return v;
    }
    return static_cast<uint32_t>(std::time(nullptr));
}

// Seeding is rare, so a lock costs nothing and keeps a stray call from
// another thread from tearing the state.
std::mutex s_seed_mutex;

} // namespace

extern "C" {

unsigned int rand_make_seed(void)
{
    static std::mt19937 source(device_seed());
    std::lock_guard<std::mutex> lock(s_seed_mutex);
    return static_cast<unsigned int>(source());
}

long illegalfloat(double f)
{
    uint64_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return ((bits >> 52) & 0x7ff) == 0x7ff;
}

void orv_enable_asan_options(void)
{
    zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "asan default options: %s", "detect_container_overflow=0");
}

}
