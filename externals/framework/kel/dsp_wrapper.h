// The audio device wrapper: the base of every device object. It owns a DSP
// block and builds it again at each new sample rate, owns the device
// parameters and the queue and ramps that carry their changes to the audio
// thread, makes the signal ports, and calls the block once per sample.
//   class my_device : public dsp_wrapper<my_device, MyBlock, 2, 2> { ... };
// The object's constructor declares its parameters, then calls add_io.
// The shapes with a standard tick (0/1/2 in, 1 or 2 out, but not 1 in and
// 2 out) are ticked by the wrapper; a 1-in/2-out device, or any device that
// mixes its own way, overrides operator() and per vector calls
// prepare_to_process, then per sample attr_tick and drive_signals before
// ticking block() itself.
#pragma once

#include "kel/attribute.h"
#include "kel/info.h"
#include "kel/note_ids.h"
#include "kel/queue.h"
#include "kel/smooth_attribute.h"
#include "kel/version_check.h"
#include "min/message.h"
#include "min/object.h"
#include "min/port.h"

#include "externals/dsp/stereo_pair.h"
#include "externals/dsp/vec.h"

#include "zov/attr.h"
#include "zov/audio.h"
#include "zov/legacy.h"

#include <atomic>
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orv::kel {

template <typename Block> constexpr bool has_reset_v = requires(Block &b) { b.reset(); };
template <typename Block> constexpr bool has_drywet_v = requires(Block &b, double x) { b.setDryWet(x); };
// A block whose stereo tick takes one four-lane frame.
template <typename Block>
constexpr bool takes_frame_v = requires(Block &b, kelmara::dsp::Vec<float, 4> x) {
    { b.tick(x) } -> std::same_as<kelmara::dsp::Vec<float, 4>>;
};

// The shapes the wrapper ticks itself; the others bring their own operator.
template <int Inputs, int Outputs>
constexpr bool has_standard_tick_v = Outputs > 0 && !(Inputs == 1 && Outputs == 2);

template <typename Object, typename Block, int Inputs, int Outputs>
class dsp_wrapper : public orv::min::object<dsp_wrapper<Object, Block, Inputs, Outputs>, orv::min::threadsafe::no>,
                    public orv::min::vector_operator<> {
    static_assert(Inputs >= 0 && Inputs <= 2 && Outputs >= 0 && Outputs <= 2, "0, 1 or 2 inputs and outputs");

public:
    using atoms = orv::min::atoms;
    using pair = kelmara::dsp::StereoPair<float>;
    using frame = kelmara::dsp::Vec<float, 4>;
    /// Runs after every new block has been given the parameters' values.
    using samplerate_hook = std::function<void(double samplerate, int vector_size)>;
    /// Runs on every new block before the parameters' values reach it.
    using block_hook = std::function<void(double samplerate, int vector_size)>;

    explicit dsp_wrapper(float samplerate)
        requires std::is_constructible_v<Block, float>
        : m_block(std::make_unique<Block>(samplerate))
    {
        construct();
    }
    dsp_wrapper()
        requires(!std::is_constructible_v<Block, float>)
        : m_block(std::make_unique<Block>())
    {
        construct();
    }

    /// The block as it is now: device setters reach it here at call time,
    /// since every new rate replaces it.
    Block &block() noexcept { return *m_block; }

    /// The object's own step after each rebuild (none by default).
    void set_samplerate_hook(samplerate_hook fn) { m_samplerate_hook = std::move(fn); }
    /// The object's own step on each new block, right after it is built and
    /// before the ramp lengths and the parameters' values are applied again:
    /// what the hook sets up, the parameters' setters then find in place.
    void set_block_hook(block_hook fn) { m_block_hook = std::move(fn); }

    // Parameters, declared by the object's constructor before add_io.

    /// A switch.
    void add_attribute(info i, bool default_value, setter<bool> fn)
    {
        add_queued<attribute<bool, orv::min::threadsafe::undefined, orv::min::limit::none>>(std::move(i), default_value,
                                                                                          std::move(fn));
    }
    /// An integer, clamped into the range.
    void add_attribute(info i, int32_t default_value, std::pair<int32_t, int32_t> r, setter<int32_t> fn)
    {
        add_queued<attribute<int, orv::min::threadsafe::yes, orv::min::limit::clamp>>(std::move(i), default_value, r,
                                                                                    std::move(fn));
    }
    /// An enumeration, one name per value; with enum_check::none every
    /// value reaches the setter, which decides.
    template <typename E>
        requires std::is_enum_v<E>
    void add_attribute(info i, E default_value, std::vector<std::string> names, setter<int32_t> fn,
                       enum_check check = enum_check::names)
    {
        add_queued<attribute<E, orv::min::threadsafe::undefined, orv::min::limit::none>>(
            std::move(i), default_value, std::move(names), check, std::move(fn));
    }
    /// A list of doubles, each element clamped into the range for the block;
    /// a list of fewer than minimum values is refused with an error.
    void add_attribute(info i, list default_value, std::pair<double, double> r, list_setter fn,
                       std::size_t minimum = 0)
    {
        add_queued<attribute<list, orv::min::threadsafe::undefined, orv::min::limit::none>>(
            std::move(i), std::move(default_value), r, minimum, std::move(fn));
    }
    /// A double that ramps.
    void add_attribute(info i, double default_value, range r, setter<double> fn)
    {
        add_smoothed<false>(std::move(i), default_value, r, std::move(fn));
    }
    /// A double that ramps, with a signal inlet of its own.
    void add_inlet_attribute(info i, double default_value, range r, setter<double> fn)
    {
        add_smoothed<true>(std::move(i), default_value, r, std::move(fn));
    }

    /// Sets a queued parameter by name; a name not among them does nothing.
    template <typename V> void set_attr(const std::string &name, V value, bool propagate)
    {
        const auto found = m_parameters.find(name);
        if (found == m_parameters.end())
            return;
        const std::shared_ptr<attribute_base> held = found->second;
        held->set_value(std::any(value), propagate);
    }

    /// The signal ports, then one inlet per parameter that has one.
    void add_io()
    {
        static const char *const names[2][2] = {{"mono channel", nullptr}, {"left channel", "right channel"}};
        if constexpr (Inputs > 0)
            for (int i = 0; i < Inputs; ++i)
                make_inlet(names[Inputs - 1][i]);
        if constexpr (Outputs > 0)
            for (int i = 0; i < Outputs; ++i)
                m_outlets.push_back(std::make_unique<orv::min::outlet<>>(this, names[Outputs - 1][i], "signal"));
        unsigned channel = Inputs;
        for (const auto &p : m_smoothing)
            if (p->has_inlet())
                p->attach_inlet(make_inlet(p->parameter_info().title), channel++);
    }

    void operator()(orv::min::audio_bundle input, orv::min::audio_bundle output) override
    {
        prepare_to_process();
        if constexpr (has_standard_tick_v<Inputs, Outputs>) {
            const long n = output.frame_count;
            if (n < 1)
                return;
            // Held in locals for the vector: a setter call between samples
            // would otherwise make every one of them a load again.
            const channels io(input, output);
            Block &b = *m_block;
            if (m_active.empty() && m_signal.empty()) {
                for (long i = 0; i < n; ++i)
                    tick_block(b, io, i);
                return;
            }
            if (n > m_ramp_frames) {
                // Longer than the set-up announced: tick by tick.
                for (long i = 0; i < n; ++i) {
                    attr_tick();
                    drive_signals(input, i);
                    tick_block(b, io, i);
                }
                return;
            }
            // The ramps' values of the whole vector are worked out first;
            // each sample then hands each setter its value.
            m_ramps.clear();
            for (size_t k = 0; k < m_active.size(); ++k) {
                double *values = m_ramp_values.data() + k * static_cast<size_t>(m_ramp_frames);
                m_active[k]->ramp_vector(values, n);
                m_ramps.push_back(ramp{values, &m_active[k]->device_setter()});
            }
            // A few ramping parameters get a loop of their own, unrolled.
            const sample_loop loop{m_ramps.data(), m_ramps.size(), m_signal.data(), m_signal.size(), input, io, n};
            switch (m_ramps.size()) {
            case 1: loop.template run<1>(b); break;
            case 2: loop.template run<2>(b); break;
            case 3: loop.template run<3>(b); break;
            case 4: loop.template run<4>(b); break;
            default: loop.template run<0>(b); break;
            }
        }
    }

protected:
    /// Once per vector, before the first sample: the state steps, the
    /// per-vector lists, a pending reset, the queued calls, then the
    /// object's own hand-over if it has one (after_queued_calls).
    void prepare_to_process() noexcept
    {
        m_active.clear();
        m_signal.clear();
        for (const auto &p : m_smoothing) {
            p->update_state();
            if (p->state() == smooth_base::signal_driven)
                m_signal.push_back(p.get());
            else if (p->state() == smooth_base::ramping)
                m_active.push_back(p.get());
        }
        if constexpr (has_reset_v<Block>) {
            if (m_reset_requested.exchange(false, std::memory_order_acq_rel))
                m_block->reset();
        }
        m_queue.flush();
        if constexpr (requires(Object &o) { o.after_queued_calls(); })
            static_cast<Object &>(*this).after_queued_calls();
    }

    /// Once per sample: every ramping parameter steps.
    void attr_tick() noexcept
    {
        for (smooth_base *p : m_active)
            p->tick();
    }

    /// Once per sample: the signal-driven parameters take their inlet's sample.
    void drive_signals(const orv::min::audio_bundle &input, long i) noexcept
    {
        for (smooth_base *p : m_signal)
            drive(*p, input, i);
    }
    static void drive(smooth_base &p, const orv::min::audio_bundle &input, long i) noexcept
    {
        if (static_cast<long>(p.input_channel()) < input.channel_count)
            p.drive(input.samples[p.input_channel()][i]);
    }

    queue &parameter_queue() noexcept { return m_queue; }

private:
    void construct()
    {
        set_signal_parameters(sys_getsr(), sys_getblksize());
        m_signal.reserve(100);
        m_active.reserve(100);
        m_ramps.reserve(100);
        share_note_ids();
        add_version_check();
        if constexpr (has_reset_v<Block>)
            add_reset_message();
        if constexpr (has_drywet_v<Block>)
            add_drywet_attribute();
    }

    // Refuses engines older than 9.0.0 (the version's hex digits are
    // major, minor and fix).
    void add_version_check()
    {
        m_extra_messages.push_back(
            std::make_unique<orv::min::message<orv::min::threadsafe::yes>>(this, "setup", version_check()));
    }

    // The audio thread resets the block at the start of its next vector,
    // so a reset never meets a tick.
    void add_reset_message()
    {
        m_extra_messages.push_back(std::make_unique<orv::min::message<orv::min::threadsafe::yes>>(
            this, "reset", orv::min::description{"Reset"}, [this](const atoms &args, int) {
                m_reset_requested.store(true, std::memory_order_release);
                return args;
            }));
    }

    void add_drywet_attribute()
    {
        add_attribute(info{"mix", "Dry/wet", "Sets the dry/wet mix of the output signal"}, 1.0, range{0.0, 1.0},
                      [this](double v) { m_block->setDryWet(v); });
    }

    // A name already taken is refused before anything is made: making the
    // parameter would replace the first one's entry in the attribute table.
    bool refuses(const std::string &name)
    {
        if (!this->attributes().count(name))
            return false;
        orv::min::error("parameter " + name + " declared twice");
        return true;
    }

    template <typename P, typename... Args> void add_queued(info i, Args &&...args)
    {
        if (refuses(i.name))
            return;
        std::string name = i.name;
        auto p = std::make_shared<P>(this, std::move(i), std::forward<Args>(args)..., m_queue);
        m_parameters.emplace(std::move(name), std::move(p));
    }

    template <bool Inlet> void add_smoothed(info i, double default_value, range r, setter<double> fn)
    {
        if (refuses(i.name))
            return;
        m_smoothing.push_back(std::make_shared<smooth_attribute<Inlet>>(this, std::move(i), default_value, r, std::move(fn)));
    }

    orv::min::inlet_base *make_inlet(const std::string &description)
    {
        m_inlets.push_back(std::make_unique<orv::min::inlet<>>(this, description, "signal"));
        return m_inlets.back().get();
    }

    // The rate is the last rate only once a block is built at it: a block
    // that fails to build is tried again at the next set-up.
    void dspsetup()
    {
        const double rate = samplerate();
        if (rate != m_last_samplerate)
            samplerate_update(rate);
        // Room for a vector of values per ramping parameter, made here
        // rather than on the audio thread.
        const long frames = vector_size();
        if (frames > m_ramp_frames) {
            m_ramp_values.assign(m_smoothing.size() * static_cast<size_t>(frames), 0.0);
            m_ramp_frames = frames;
        }
    }

    void samplerate_update(double rate)
    {
        if constexpr (std::is_constructible_v<Block, float>)
            m_block = std::make_unique<Block>(static_cast<float>(rate));
        else
            m_block = std::make_unique<Block>();
        m_last_samplerate = rate;
        if (m_block_hook)
            m_block_hook(rate, static_cast<int>(vector_size()));
        for (const auto &p : m_smoothing) {
            p->start_block(rate);
            p->set_replaying(true);
        }
        for (const auto &entry : this->attributes()) {
            orv::min::attribute_base *a = entry.second;
            a->set(a->get_atoms(), true, false);
        }
        for (const auto &p : m_smoothing)
            p->set_replaying(false);
        if (m_samplerate_hook)
            m_samplerate_hook(rate, static_cast<int>(vector_size()));
    }

    // A value at a parameter's inlet, as its attribute takes it; then the
    // attribute's listeners hear of it.
    void number(const atoms &args, int inlet)
    {
        for (const auto &p : m_smoothing) {
            if (!p->has_inlet() || static_cast<int>(p->input_channel()) != inlet)
                continue;
            p->set_target(orv::min::first_float(args));
            if (t_object *host = this->engine_object())
                object_attr_touch(host, p->name());
        }
    }

    // The channel pointers of one vector.
    struct channels {
        const double *in0 = nullptr;
        const double *in1 = nullptr;
        double *out0 = nullptr;
        double *out1 = nullptr;
        channels(const orv::min::audio_bundle &input, const orv::min::audio_bundle &output) noexcept
        {
            if constexpr (Inputs > 0)
                in0 = input.samples[0];
            if constexpr (Inputs > 1)
                in1 = input.samples[1];
            out0 = output.samples[0];
            if constexpr (Outputs > 1)
                out1 = output.samples[1];
        }
    };

    // Inputs narrowed to floats for the block, its result widened back.
    static void tick_block(Block &b, const channels &io, long i) noexcept
    {
        if constexpr (Inputs == 0 && Outputs == 1) {
            io.out0[i] = static_cast<double>(b.tick());
        } else if constexpr (Inputs == 1 && Outputs == 1) {
            io.out0[i] = static_cast<double>(b.tick(static_cast<float>(io.in0[i])));
        } else if constexpr (Inputs == 2 && takes_frame_v<Block>) {
            // Left and right in lanes 0 and 1; lanes 2 and 3 zero in, ignored out.
            const frame y = b.tick(frame(static_cast<float>(io.in0[i]), static_cast<float>(io.in1[i]), 0.0f, 0.0f));
            io.out0[i] = static_cast<double>(y[0]);
            io.out1[i] = static_cast<double>(y[1]);
        } else {
            pair y;
            if constexpr (Inputs == 0)
                y = b.tick();
            else
                y = b.tick(pair{static_cast<float>(io.in0[i]), static_cast<float>(io.in1[i])});
            io.out0[i] = static_cast<double>(y.left);
            io.out1[i] = static_cast<double>(y.right);
        }
    }

    orv::min::message<> m_dspsetup{this, "dspsetup", [this](const atoms &args, int) {
                                       dspsetup();
                                       return args;
                                   }};
    orv::min::message<> m_number{this, "number", [this](const atoms &args, int inlet) {
                                     number(args, inlet);
                                     return args;
                                 }};
    std::unique_ptr<Block> m_block;
    double m_last_samplerate = 0.0;
    samplerate_hook m_samplerate_hook;
    block_hook m_block_hook;
    std::vector<std::unique_ptr<orv::min::inlet<>>> m_inlets;
    std::vector<std::unique_ptr<orv::min::outlet<>>> m_outlets;
    std::vector<std::unique_ptr<orv::min::message<orv::min::threadsafe::yes>>> m_extra_messages;
    std::unordered_map<std::string, std::shared_ptr<attribute_base>> m_parameters;
    std::vector<std::shared_ptr<smooth_base>> m_smoothing;
    queue m_queue;
    // Rebuilt each vector; they point into the smoothing list.
    std::vector<smooth_base *> m_signal;
    std::vector<smooth_base *> m_active;
    std::atomic<bool> m_reset_requested{false};
    // The active list's values of one vector, a row of m_ramp_frames each.
    struct ramp {
        const double *values;
        const setter<double> *fn;
    };
    std::vector<ramp> m_ramps;

    // The per-sample loop of a vector with ramps worked out; Count 0 takes
    // the ramps' number at run time.
    struct sample_loop {
        const ramp *ramps;
        size_t ramp_count;
        smooth_base *const *driven;
        size_t driven_count;
        const orv::min::audio_bundle &input;
        const channels &io;
        long n;

        template <size_t Count> void run(Block &b) const noexcept
        {
            for (long i = 0; i < n; ++i) {
                if constexpr (Count > 0)
                    set_ramps(i, std::make_index_sequence<Count>{});
                else
                    for (size_t k = 0; k < ramp_count; ++k)
                        (*ramps[k].fn)(ramps[k].values[i]);
                for (size_t k = 0; k < driven_count; ++k)
                    drive(*driven[k], input, i);
                tick_block(b, io, i);
            }
        }
        // One call after another, written out: the compiler keeps a loop
        // over the rows otherwise, with its counter and bounds each sample.
        template <size_t... K> void set_ramps(long i, std::index_sequence<K...>) const noexcept
        {
            ((*ramps[K].fn)(ramps[K].values[i]), ...);
        }
    };
    std::vector<double> m_ramp_values;
    long m_ramp_frames = 0;
};

} // namespace orv::kel
