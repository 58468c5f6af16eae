// The hand-over of queued parameter values to the audio thread: each entry
// is a device setter and its value, run on the audio thread at the start
// of a vector. One block that never grows: 511 calls wait at most, a
// further call is dropped.
#pragma once

#include "externals/dsp/function.h"

#include <readerwriterqueue/readerwriterqueue.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <type_traits>
#include <variant>
#include <vector>

namespace orv::kel {

using list = std::vector<double>;

// A device setter: stored inline, so queuing one never allocates for it.
template <typename T> using setter = kelmara::dsp::Function<void(T), 32>;
using list_setter = kelmara::dsp::Function<void(const list &), 32>;

namespace detail {

template <typename T> struct setter_of {
    using type = setter<T>;
};
template <> struct setter_of<list> {
    using type = list_setter;
};

// One queued call: it runs only when the setter takes the value's type.
struct callable {
    using function = std::variant<setter<int32_t>, setter<bool>, setter<double>, list_setter>;
    using value = std::variant<int32_t, bool, double, list>;

    function fn;
    value v;

    void operator()() const
    {
        std::visit(
            [](const auto &f, const auto &x) {
                using V = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<std::decay_t<decltype(f)>, typename setter_of<V>::type>) {
                    if (f)
                        f(x);
                }
            },
            fn, v);
    }
};

} // namespace detail

class queue {
public:
    queue() = default;
    queue(const queue &) = delete;
    queue &operator=(const queue &) = delete;

    // Offers the call; a full queue drops it without a word. Producers on
    // several threads take turns on the producer side.
    template <typename T> void enqueue(const typename detail::setter_of<T>::type &fn, const T &value)
    {
        detail::callable c{detail::callable::function(fn), detail::callable::value(value)};
        while (m_producing.test_and_set(std::memory_order_acquire))
            std::this_thread::yield();
        m_calls.try_enqueue(std::move(c));
        m_producing.clear(std::memory_order_release);
    }

    // Runs every waiting call in order, those queued while it runs too.
    // The audio thread is the one consumer.
    void flush()
    {
        detail::callable c;
        while (m_calls.try_dequeue(c))
            c();
    }

    size_t waiting() const { return m_calls.size_approx(); }

private:
    // One block of 512 slots: the library keeps one free.
    moodycamel::ReaderWriterQueue<detail::callable, 512> m_calls{511};
    std::atomic_flag m_producing = ATOMIC_FLAG_INIT;
};

} // namespace orv::kel
