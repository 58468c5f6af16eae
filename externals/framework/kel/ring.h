// A fixed ring of N values from one producer thread to one consumer
// thread: no lock, no allocation after construction; a full ring refuses.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>

namespace orv::kel {

template <typename T, std::size_t N> class ring {
public:
    /// False when N values wait already.
    bool push(const T &value) noexcept
    {
        const std::size_t tail = m_tail.load(std::memory_order_relaxed);
        if (tail - m_head.load(std::memory_order_acquire) == N)
            return false;
        m_slots[tail % N] = value;
        m_tail.store(tail + 1, std::memory_order_release);
        return true;
    }
    /// False when nothing waits.
    bool pop(T &value) noexcept
    {
        const std::size_t head = m_head.load(std::memory_order_relaxed);
        if (head == m_tail.load(std::memory_order_acquire))
            return false;
        value = m_slots[head % N];
        m_head.store(head + 1, std::memory_order_release);
        return true;
    }

private:
    std::array<T, N> m_slots{};
    alignas(64) std::atomic<std::size_t> m_head{0};
    alignas(64) std::atomic<std::size_t> m_tail{0};
};

} // namespace orv::kel
