// The base every framework class T derives from: object<T> answers the
// class's queries from what T declares at compile time and gives it three
// loggers. Audio classes also derive from vector_operator.
#pragma once

#include "min/object_base.h"

#include <cstddef>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace orv::min {

// Channel sample pointers, channel count, frame count.
struct audio_bundle {
    double **samples;
    long channel_count;
    long frame_count;
    double *channel(long i) const noexcept { return samples[i]; }
};

// The audio operator base: the rate and vector size of the last set-up
// and the call that processes one vector.
template <int placeholder = 0> class vector_operator {
public:
    virtual ~vector_operator() = default;
    virtual void operator()(audio_bundle input, audio_bundle output) = 0;
    double samplerate() const noexcept { return m_samplerate; }
    int vector_size() const noexcept { return m_vector_size; }
    void set_signal_parameters(double sr, int vs) noexcept
    {
        m_samplerate = sr;
        m_vector_size = vs;
    }

private:
    double m_samplerate = 44100.0;
    int m_vector_size = 64;
};

template <typename T> constexpr bool is_audio_class_v = std::is_base_of_v<vector_operator<>, T>;

class attribute_base;

// The per-sample operator base: the class's call operator takes one sample
// of each input and returns one sample (or an array of them). The
// framework's routine runs it frame by frame (trampolines.h); the vector
// call is never used. The attribute map lists the signal-connected inlets
// bound to an attribute, rebuilt at every set-up.
class sample_operator_base : public vector_operator<> {
public:
    void operator()(audio_bundle, audio_bundle) final {}
    std::vector<std::pair<int, attribute_base *>> &attribute_map() noexcept { return m_attribute_map; }

private:
    std::vector<std::pair<int, attribute_base *>> m_attribute_map;
};

template <size_t Inputs, size_t Outputs> class sample_operator : public sample_operator_base {
    static_assert(Inputs >= 1 && (Outputs == 1 || Outputs == 2), "one or more inputs, one or two outputs");

public:
    static constexpr size_t sample_inputs = Inputs;
    static constexpr size_t sample_outputs = Outputs;
};

template <typename T> constexpr bool is_sample_operator_v = std::is_base_of_v<sample_operator_base, T>;

// Classes derived from the user-interface operator are boxes (ui.h).
class ui_operator_base {
public:
    virtual void add_color_attribute(std::pair<t_symbol *, attribute_base *> attr) = 0;
    virtual void update_colors() = 0;
    virtual ~ui_operator_base() = default;
};
template <typename T> constexpr bool is_ui_class_v = std::is_base_of_v<ui_operator_base, T>;

// Compile-time declarations a class may make: class_tags (comma-separated
// run-time tags), class_flags, mousedragdelta, focusable.
template <typename T> constexpr flags class_flags_of()
{
    if constexpr (requires { T::class_flags; })
        return T::class_flags;
    else
        return flags{};
}
template <typename T> constexpr bool declares_mousedragdelta()
{
    if constexpr (requires { T::mousedragdelta; })
        return T::mousedragdelta;
    else
        return false;
}
template <typename T> constexpr bool declares_focusable()
{
    if constexpr (requires { T::focusable; })
        return T::focusable;
    else
        return false;
}
template <typename T> std::vector<std::string> class_tags_of()
{
    std::vector<std::string> out;
    if constexpr (requires { T::class_tags; }) {
        std::istringstream in{std::string(T::class_tags)};
        for (std::string tag; std::getline(in, tag, ',');)
            out.push_back(trim(tag));
    }
    return out;
}

template <typename T, threadsafe ts = threadsafe::no> class object : public object_base {
public:
    object() : cout(this, logger::post), cwarn(this, logger::warning), cerr(this, logger::error) {}

    bool is_vidra_class() const override { return false; }
    bool is_ui_class() const override { return is_ui_class_v<T>; }
    bool has_mousedragdelta() const override { return declares_mousedragdelta<T>(); }
    bool is_focusable() const override { return declares_focusable<T>(); }
    bool is_assumed_threadsafe() const override { return ts == threadsafe::yes; }
    std::vector<std::string> tags() const override { return class_tags_of<T>(); }

protected:
    logger cout;
    logger cwarn;
    logger cerr;
};

} // namespace orv::min
