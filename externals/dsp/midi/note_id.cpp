/*
 * Hands out note ids from a counter reached through a replaceable pointer.
 */
#include "externals/dsp/midi/messages.h"

namespace kelmara::midi {

namespace {

std::atomic<std::uint64_t> nextNoteId{1000};
std::atomic<std::atomic<std::uint64_t> *> counter{&nextNoteId};

} // namespace

std::uint64_t generateNoteId() noexcept
{
    // Atomicity alone keeps ids unique; acquire pairs with the release store below.
    return counter.load(std::memory_order_acquire)->fetch_add(1, std::memory_order_relaxed);
}

void detail::useNoteIdCounter(std::atomic<std::uint64_t> &shared) noexcept
{
    counter.store(&shared, std::memory_order_release);
}

} // namespace kelmara::midi
