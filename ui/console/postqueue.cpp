/*
 * Passes console rows from any number of posting threads to one reader through a ring of pointers.
 * Writers take turns under a mutex, while the reader takes no lock and relies on the acquire and
 * release order of the two indices. Only one thread at a time may call dequeue.
 */
#include "ui/console/postqueue.h"

#include <algorithm>

// One slot stays empty to tell a full ring from an empty one, so two is the smallest usable size.
Postqueue::Postqueue(long size) : buffer(static_cast<size_t>(std::max(2L, size)), nullptr) {}

// With 8 slots, write at 2 and read at 6, (2 - 6 + 8) % 8 = 4 are used and 3 are free.
long Postqueue::freeSpaceLocked() const noexcept
{
    const long n = getSize();
    const long used = (writeIndex.load(std::memory_order_relaxed) - readIndex.load(std::memory_order_acquire) + n) % n;
    return n - 1 - used;
}

bool Postqueue::enqueue(Postrow *const *rows, long count)
{
    std::lock_guard<std::mutex> lock(writers);
    // All or nothing: on false no row was stored, and the rows remain the caller's.
    if (count > freeSpaceLocked())
        return false;
    const long n = getSize();
    long w = writeIndex.load(std::memory_order_relaxed);
    for (long i = 0; i < count; ++i) {
        buffer[static_cast<size_t>(w)] = rows[i];
        w = (w + 1) % n;
    }
    // Publishes the pointers to the reader.
    writeIndex.store(w, std::memory_order_release);
    return true;
}

long Postqueue::ready() const noexcept
{
    const long n = getSize();
    return (writeIndex.load(std::memory_order_acquire) - readIndex.load(std::memory_order_relaxed) + n) % n;
}

long Postqueue::dequeue(Postrow **rows, long most)
{
    const long n = getSize();
    const long count = std::min(most, ready());
    long r = readIndex.load(std::memory_order_relaxed);
    for (long i = 0; i < count; ++i) {
        rows[i] = buffer[static_cast<size_t>(r)];
        r = (r + 1) % n;
    }
    // Frees the slots for the writers only after they have been read.
    readIndex.store(r, std::memory_order_release);
    return count;
}

// Moves the read index, so it must not overlap a dequeue, which the lock does not hold off.
// Waiting rows are kept in order: 10 waiting and a requested size of 4 give 11 slots.
void Postqueue::setSize(long size)
{
    std::lock_guard<std::mutex> lock(writers);
    const long waiting = ready();
    std::vector<Postrow *> fresh(static_cast<size_t>(std::max({2L, size, waiting + 1})), nullptr);
    dequeue(fresh.data(), waiting);
    buffer.swap(fresh);
    readIndex.store(0, std::memory_order_relaxed);
    writeIndex.store(waiting, std::memory_order_release);
}
