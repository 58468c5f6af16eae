// The xoshiro256+ generator with SplitMix64 seeding.
#include "zov/utils.h"

namespace {

uint64_t splitmix64_next(uint64_t &x)
{
    uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

uint64_t rotl(uint64_t x, int k)
{
    return (x << k) | (x >> (64 - k));
}

uint64_t next(random_xoshiro256_state *state)
{
    uint64_t *s = state->s;
    uint64_t result = s[0] + s[3];
    uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = rotl(s[3], 45);
    return result;
}

} // namespace

extern "C" {

uint64_t random_xoshiro256_seed(uint64_t seed, random_xoshiro256_state *state)
{
    if (!seed)
        seed = static_cast<uint64_t>(steadyclock_gettime() * 1000000.0);
    if (!state)
        return seed;
    uint64_t x = seed;
    for (uint64_t &word : state->s)
        word = splitmix64_next(x);
    return seed;
}

double random_xoshiro256_nextdouble_unipolar(random_xoshiro256_state *state)
{
    return static_cast<double>(next(state) >> 11) * 0x1.0p-53;
}

t_atom_long random_xoshiro256_nextint(random_xoshiro256_state *state)
{
    return static_cast<t_atom_long>(next(state) >> 4);
}

}
