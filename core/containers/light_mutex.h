// Locks for the containers, each a few words inside the container's own
// block: nothing to allocate or free, and an uncontended lock or unlock is
// one atomic instruction.
#pragma once

#include <atomic>
#include <cstdint>

namespace zov_containers {

// A word: 0 free, 1 held, 2 held with threads waiting. A waiter sleeps on
// the word until the holder's release wakes one.
class light_mutex {
public:
    void lock()
    {
        uint32_t c = 0;
        if (m_state.compare_exchange_strong(c, 1, std::memory_order_acquire, std::memory_order_relaxed)) [[likely]]
            return;
        contended(c);
    }

    void unlock()
    {
        if (m_state.exchange(0, std::memory_order_release) == 2) [[unlikely]]
            m_state.notify_one();
    }

private:
    [[gnu::noinline]] void contended(uint32_t c)
    {
        if (c != 2)
            c = m_state.exchange(2, std::memory_order_acquire);
        while (c != 0) {
            m_state.wait(2, std::memory_order_relaxed);
            c = m_state.exchange(2, std::memory_order_acquire);
        }
    }

    std::atomic<uint32_t> m_state{0};
};

// The same, taken again by the thread that holds it; released when every
// lock has had its unlock.
class light_recursive_mutex {
public:
    void lock()
    {
        const void *me = self();
        // Only this thread can have stored its own tag here.
        if (m_owner.load(std::memory_order_relaxed) == me) {
            ++m_depth;
            return;
        }
        m_mutex.lock();
        m_owner.store(me, std::memory_order_relaxed);
        m_depth = 1;
    }

    // A thread that does not hold it releases nothing.
    void unlock()
    {
        if (m_owner.load(std::memory_order_relaxed) != self() || --m_depth != 0)
            return;
        m_owner.store(nullptr, std::memory_order_relaxed);
        m_mutex.unlock();
    }

private:
    static const void *self()
    {
        static thread_local char tag;
        return &tag;
    }

    // Two words: a dictionary with its lock stays within the object
    // system's small-object size.
    light_mutex m_mutex;
    uint32_t m_depth = 0;
    std::atomic<const void *> m_owner{nullptr};
};

}
