#pragma once

// A fixed-capacity ring that is full of zero values from construction: the
// stages that read its oldest elements never see a partly filled history.

#include <cstddef>
#include <span>

#include <boost/circular_buffer.hpp>

namespace kelmara::blocks {

template <typename T> class RingBuffer {
  public:
    /// Allocates capacity elements, all value-initialised. A capacity beyond
    /// the allocator's limit throws std::length_error("circular_buffer").
    explicit RingBuffer(std::size_t capacity) : storage(capacity, T{}), capacity(capacity), length(capacity) {}

    /// Appends at the back; when full the oldest element leaves.
    void push(const T &value) noexcept
    {
        // Pop then push rather than the container's overwrite: its overwrite
        // stores the first and last pointers as one wide store that the next
        // sample's narrower load cannot forward from, a stall every sample.
        if (storage.full()) {
            if (storage.empty())
                return;
            storage.pop_front();
        }
        storage.push_back(value);
    }

    /// Appends count zero elements, dropping as many from the front when full.
    void pushZeros(std::size_t count) noexcept
    {
        for (std::size_t i = 0; i < count; ++i)
            storage.push_back(T{});
    }

    /// The oldest element; the ring must not be empty.
    const T &front() const noexcept { return storage.front(); }

    /// Reads and removes the oldest element.
    T pop() noexcept
    {
        T value = storage.front();
        storage.pop_front();
        return value;
    }

    /// Element i, counted from the oldest.
    T &operator[](std::size_t i) noexcept { return storage[i]; }
    const T &operator[](std::size_t i) const noexcept { return storage[i]; }

    std::size_t size() const noexcept { return storage.size(); }

    /// The elements, oldest first, as at most two contiguous runs.
    std::span<T> firstRun() noexcept
    {
        const auto run = storage.array_one();
        return {run.first, run.second};
    }
    std::span<T> secondRun() noexcept
    {
        const auto run = storage.array_two();
        return {run.first, run.second};
    }
    std::span<const T> firstRun() const noexcept
    {
        const auto run = storage.array_one();
        return {run.first, run.second};
    }
    std::span<const T> secondRun() const noexcept
    {
        const auto run = storage.array_two();
        return {run.first, run.second};
    }

    /// Empties the ring and refills it with length zero elements.
    void reset() noexcept
    {
        storage.clear();
        pushZeros(length);
    }

  private:
    boost::circular_buffer<T> storage;

  public:
    std::size_t capacity;
    std::size_t length;
};

} // namespace kelmara::blocks
