#include "core/sched/system/rand.h"

#include <cstdint>
#include <mutex>

namespace {

constexpr int32_t kModulus = 2147483647;
constexpr int32_t kMultiplier = 16807;
constexpr int32_t kQuotient = 127773;  // modulus / multiplier
constexpr int32_t kRemainder = 2836;   // modulus % multiplier
constexpr int kTableSize = 32;
constexpr int32_t kSlotDivisor = 67108864; // 2^26: maps a value onto a slot

// Callers on several threads share one sequence, so the state has a lock.
std::mutex s_rand_mutex;
int32_t s_rand_seed = 1;
int32_t s_rand_table[kTableSize] = {};
int32_t s_rand_last = 0; // 0: the table is not filled

// Schrage's method: seed * 16807 mod (2^31 - 1) without overflow.
void rand_step()
{
    int32_t k = s_rand_seed / kQuotient;
    s_rand_seed = kMultiplier * (s_rand_seed - k * kQuotient) - kRemainder * k;
    if (s_rand_seed < 0)
        s_rand_seed += kModulus;
}

// A multiple of the modulus would keep the generator at 0 for ever, and the
// magnitude of the most negative seed does not fit: both are reduced first.
void rand_fill()
{
    int64_t mag = s_rand_seed < 0 ? -int64_t(s_rand_seed) : int64_t(s_rand_seed);
    mag %= kModulus;
    s_rand_seed = mag ? static_cast<int32_t>(mag) : 1;
    for (int i = 39; i >= 0; --i) {
        rand_step();
        if (i < kTableSize)
            s_rand_table[i] = s_rand_seed;
    }
}

} // namespace

int rand_getseed()
{
    std::lock_guard<std::mutex> lock(s_rand_mutex);
    return s_rand_seed;
}

extern "C" {

// The slot comes from table slot 0, not from the previous result.
long rerand(void)
{
    std::lock_guard<std::mutex> lock(s_rand_mutex);
    if (s_rand_seed <= 0 || s_rand_last == 0)
        rand_fill();
    int j = s_rand_table[0] / kSlotDivisor;
    rand_step();
    s_rand_last = s_rand_table[j];
    s_rand_table[j] = s_rand_seed;
    return s_rand_last;
}

// Only the seed changes: a positive seed leaves the table as it is, a
// negative one has it refilled at the next draw.
void rand_setseed(int seed)
{
    int32_t s = seed ? seed : static_cast<int32_t>(rand_make_seed());
    std::lock_guard<std::mutex> lock(s_rand_mutex);
    s_rand_seed = s;
}

}
