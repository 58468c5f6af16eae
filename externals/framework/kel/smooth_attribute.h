// Double parameters that ramp: a new value becomes a target the audio
// thread reaches in equal steps over the ramp length, giving the device
// setter every value on the way. A parameter with an inlet is driven by
// the signal there while one is connected, its attribute shown disabled.
#pragma once

#include "kel/info.h"
#include "kel/queue.h"
#include "min/argument.h"
#include "min/attribute.h"
#include "min/port.h"

#include "zov/attr_args.h"
#include "zov/qelem.h"

#include <atomic>
#include <bit>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>

namespace orv::kel {

using range = std::pair<double, double>;

// A double shared between threads, read and written whole with relaxed
// order: its bits in a 64-bit atomic, which loads and stores in one move.
class relaxed_double {
public:
    explicit relaxed_double(double v = 0.0) noexcept : m_bits(std::bit_cast<uint64_t>(v)) {}
    double load() const noexcept { return std::bit_cast<double>(m_bits.load(std::memory_order_relaxed)); }
    void store(double v) noexcept { m_bits.store(std::bit_cast<uint64_t>(v), std::memory_order_relaxed); }

private:
    std::atomic<uint64_t> m_bits;
};

// What both kinds share; the wrapper works on it through its lists.
class smooth_base {
public:
    enum state_kind : int32_t { signal_driven = 0, ramping = 1, settled = 2 };

    smooth_base(orv::min::object_base *owner, info i, double default_value, range r, setter<double> fn, bool inlet)
        : m_info(std::move(i)), m_current(default_value), m_target(default_value), m_reported(default_value),
          m_minimum(r.first), m_maximum(r.second), m_default(default_value),
          m_default_outside(default_value < r.first || default_value > r.second), m_setter(std::move(fn)),
          m_owner(owner), m_has_inlet(inlet)
    {
        namespace min = orv::min;
        m_attribute = std::make_unique<min::attribute<double, min::threadsafe::yes>>(
            owner, m_info.name, default_value, min::range{m_minimum, m_maximum}, min::title{m_info.title},
            min::description{m_info.description}, m_info.category,
            min::setter{[this](const min::atoms &as, int) {
                set_target(min::first_float(as));
                return as;
            }},
            min::getter{[this] { return min::atoms{min::make_atom(m_reported.load())}; }});
        m_replaying.store(false, std::memory_order_relaxed);
        if (inlet)
            m_qelem = qelem_new(this, orv::min::as_method(&smooth_base::show_disabled));
    }
    virtual ~smooth_base()
    {
        if (m_qelem)
            qelem_free(m_qelem);
    }
    smooth_base(const smooth_base &) = delete;
    smooth_base &operator=(const smooth_base &) = delete;

    // The attribute setter's and "number"'s step: clamped (not a number
    // gives the minimum), then ramped to or jumped to. A default outside
    // the range (a device silent until it is given a value) stays as given
    // while it is only being applied again, at construction or a set-up.
    void set_target(double x) noexcept
    {
        if (m_default_outside && x == m_default && m_replaying.load(std::memory_order_relaxed)) {
            m_target.store(x);
            m_current.store(x);
            m_steps_left.store(0, std::memory_order_relaxed);
            m_reported.store(x);
            return;
        }
        if (x > m_maximum)
            x = m_maximum;
        if (x < m_minimum || std::isnan(x))
            x = m_minimum;
        m_target.store(x);
        const uint64_t length = m_ramp_length.load(std::memory_order_relaxed);
        const double now = m_current.load();
        if (length >= 2 && x != now) {
            m_increment.store((x - now) / static_cast<double>(static_cast<int64_t>(length - 1)));
            m_steps_left.store(length - 1, std::memory_order_relaxed);
        } else {
            m_current.store(x);
            m_steps_left.store(0, std::memory_order_relaxed);
        }
        m_reported.store(x);
    }

    // Once per sample while ramping: the setter gets the value before the step.
    void tick() noexcept
    {
        const double v = m_current.load();
        uint64_t steps = m_steps_left.load(std::memory_order_relaxed);
        if (steps != 0) {
            --steps;
            m_steps_left.store(steps, std::memory_order_relaxed);
            // Through a signed count: one conversion instruction on the baseline.
            m_current.store(m_target.load() - static_cast<double>(static_cast<int64_t>(steps)) * m_increment.load());
        }
        m_setter(v);
    }

    // The ticks of a whole vector at once: values[0..n) are what the setter
    // gets sample by sample, and current value and steps left are left as
    // the n ticks leave them.
    void ramp_vector(double *values, long n) noexcept
    {
        const uint64_t steps = m_steps_left.load(std::memory_order_relaxed);
        const double target = m_target.load(), increment = m_increment.load();
        const double start = m_current.load();
        values[0] = start;
        // Value i is target - (steps - i) x increment while steps remain,
        // then where the ramp ended; the counts stay exact as doubles. Four
        // at a time on two independent pairs, then two, then one.
        const long stepped = static_cast<long>(std::min<uint64_t>(steps, static_cast<uint64_t>(n - 1)));
        using two = double __attribute__((vector_size(16)));
        const double first = static_cast<double>(static_cast<int64_t>(steps)) - 1.0;
        // t + left x (-inc) has the bits of t - left x inc, one register
        // copy fewer on two-operand SSE.
        const two t = {target, target}, down = {-increment, -increment};
        two left = {first, first - 1.0};
        two later = {first - 2.0, first - 3.0};
        long i = 1;
        for (; i + 3 <= stepped; i += 4) {
            const two v = left * down + t, w = later * down + t;
            __builtin_memcpy(values + i, &v, sizeof v);
            __builtin_memcpy(values + i + 2, &w, sizeof w);
            left -= 4.0;
            later -= 4.0;
        }
        for (; i + 1 <= stepped; i += 2) {
            const two v = left * down + t;
            __builtin_memcpy(values + i, &v, sizeof v);
            left -= 2.0;
        }
        for (; i <= stepped; ++i)
            values[i] = target - left[0] * increment;
        const double ended = steps ? target : start;
        for (; i < n; ++i)
            values[i] = ended;
        const uint64_t remaining = steps > static_cast<uint64_t>(n) ? steps - static_cast<uint64_t>(n) : 0;
        m_steps_left.store(remaining, std::memory_order_relaxed);
        m_current.store(remaining ? target - static_cast<double>(static_cast<int64_t>(remaining)) * increment
                                  : ended);
    }
    const setter<double> &device_setter() const noexcept { return m_setter; }

    // Once per sample while a signal drives it (not a number gives the maximum).
    void drive(double x) noexcept
    {
        if (x > m_maximum || std::isnan(x))
            x = m_maximum;
        else if (x < m_minimum)
            x = m_minimum;
        m_setter(x);
        m_current.store(x);
        m_target.store(x);
        m_steps_left.store(0, std::memory_order_relaxed);
        m_reported.store(x);
    }

    // The step at the start of each vector, on the audio thread.
    void update_state() noexcept
    {
        if (m_state != signal_driven) {
            ramp_step();
            if (m_has_inlet && m_inlet && m_inlet->has_signal_connection()) {
                m_state = signal_driven;
                request_disabled(true);
            }
        } else if (!m_inlet || !m_inlet->has_signal_connection()) {
            m_state = settled;
            request_disabled(false);
        }
        m_reported.store(m_target.load());
    }

    // Around the wrapper's applying of every attribute's value again.
    void set_replaying(bool flag) noexcept { m_replaying.store(flag, std::memory_order_relaxed); }

    // At a new rate: the ramp length, then the new block gets the value.
    void start_block(double samplerate)
    {
        m_ramp_length.store(static_cast<uint64_t>(samplerate * 0.005), std::memory_order_relaxed);
        m_setter(m_current.load());
    }

    const info &parameter_info() const noexcept { return m_info; }
    t_symbol *name() const noexcept { return m_attribute->name(); }
    int32_t state() const noexcept { return m_state; }
    bool has_inlet() const noexcept { return m_has_inlet; }
    unsigned input_channel() const noexcept { return m_input_channel; }
    void attach_inlet(orv::min::inlet_base *inlet, unsigned channel) noexcept
    {
        m_inlet = inlet;
        m_input_channel = channel;
    }
    double current() const noexcept { return m_current.load(); }
    uint64_t ramp_length() const noexcept { return m_ramp_length.load(std::memory_order_relaxed); }
    orv::min::attribute<double, orv::min::threadsafe::yes> &engine_attribute() noexcept { return *m_attribute; }

private:
    // A settling parameter gives the target once more: a ramp whose last
    // step fell on a vector's last sample would leave the block one short.
    void ramp_step() noexcept
    {
        const uint64_t steps = m_steps_left.load(std::memory_order_relaxed);
        if (m_state == settled && steps > 0) {
            m_state = ramping;
        } else if (m_state == ramping && steps == 0) {
            m_state = settled;
            m_setter(m_current.load());
        }
    }

    // The engine call is made on the main thread, not the audio thread.
    void request_disabled(bool flag) noexcept
    {
        m_disabled_wanted.store(flag, std::memory_order_release);
        qelem_set(m_qelem);
    }
    static void show_disabled(smooth_base *self)
    {
        if (t_object *host = self->m_owner->engine_object())
            object_attr_setdisabled(host, self->name(), self->m_disabled_wanted.load(std::memory_order_acquire));
    }

    info m_info;
    relaxed_double m_current;
    relaxed_double m_target;
    relaxed_double m_increment;
    std::atomic<uint64_t> m_steps_left{0};
    relaxed_double m_reported;
    std::atomic<uint64_t> m_ramp_length{0};
    double m_minimum;
    double m_maximum;
    double m_default;
    bool m_default_outside;
    // True while the attribute is built and while a set-up applies it again.
    std::atomic<bool> m_replaying{true};
    setter<double> m_setter;
    int32_t m_state = settled;
    orv::min::object_base *m_owner;
    bool m_has_inlet;
    std::unique_ptr<orv::min::attribute<double, orv::min::threadsafe::yes>> m_attribute;
    orv::min::inlet_base *m_inlet = nullptr;
    unsigned m_input_channel = 0;
    t_qelem *m_qelem = nullptr;
    std::atomic<bool> m_disabled_wanted{false};
};

// Inlet true: a signal inlet of its own (made by the wrapper's add_io) and
// a creation argument that sets the attribute.
template <bool Inlet> class smooth_attribute : public smooth_base {
public:
    smooth_attribute(orv::min::object_base *owner, info i, double default_value, range r, setter<double> fn)
        : smooth_base(owner, std::move(i), default_value, r, std::move(fn), Inlet)
    {
        if constexpr (Inlet)
            m_argument = std::make_unique<orv::min::argument<double>>(
                owner, parameter_info().name, orv::min::description{parameter_info().title}, false,
                [this](const orv::min::atom &a) { engine_attribute().set(orv::min::atoms{a}); });
    }

private:
    std::unique_ptr<orv::min::argument<double>> m_argument;
};

} // namespace orv::kel
