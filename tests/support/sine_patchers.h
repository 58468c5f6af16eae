// Patchers written as text for the program's audio tests, and the amplitude
// of one frequency in what they played.
#pragma once

#include <cmath>
#include <complex>
#include <cstddef>
#include <numeric>
#include <string>
#include <vector>

namespace zov_test {

// The amplitude of the frequency hz in one channel of interleaved samples,
// by a direct transform over the first n frames.
inline double sine_amplitude_over(const std::vector<float> &frames, int channels, int channel, double hz, double sr,
                                  size_t n)
{
    std::complex<double> sum = 0;
    for (size_t i = 0; i < n; ++i)
        sum += static_cast<double>(frames[i * static_cast<size_t>(channels) + static_cast<size_t>(channel)]) *
               std::polar(1.0, -2.0 * M_PI * hz * static_cast<double>(i) / sr);
    return n ? 2.0 * std::abs(sum) / static_cast<double>(n) : 0.0;
}

// The amplitude of the frequency hz in one channel of interleaved samples,
// by a direct transform over whole periods (hz must divide the rate).
inline double sine_amplitude(const std::vector<float> &frames, int channels, int channel, double hz, double sr)
{
    const size_t period = static_cast<size_t>(std::lround(sr / hz));
    return sine_amplitude_over(frames, channels, channel, hz, sr,
                               frames.size() / static_cast<size_t>(channels) / period * period);
}

// The amplitude of hz over whole periods of hz and of the fundamental both
// (each must divide the rate): the fundamental's harmonics then add nothing
// to it, however many frames were played. Over whole periods of hz alone
// the fundamental leaks in by as much as the run is short.
inline double sine_amplitude_between_harmonics(const std::vector<float> &frames, int channels, int channel, double hz,
                                               double fundamental, double sr)
{
    const size_t period = std::lcm(static_cast<size_t>(std::lround(sr / hz)),
                                   static_cast<size_t>(std::lround(sr / fundamental)));
    return sine_amplitude_over(frames, channels, channel, hz, sr,
                               frames.size() / static_cast<size_t>(channels) / period * period);
}

inline std::string patcher_box(int id, const std::string &zovclass, const std::string &text, int y)
{
    return R"({"box": {"id": "obj-)" + std::to_string(id) + R"(", "zovclass": ")" + zovclass + R"(", "text": ")" +
           text + R"(", "patching_rect": [20.0, )" + std::to_string(y) + R"(.0, 200.0, 22.0]}})";
}

inline std::string patcher_line(int from, int outlet, int to, int inlet)
{
    return R"({"patchline": {"source": ["obj-)" + std::to_string(from) + R"(", )" + std::to_string(outlet) +
           R"(], "destination": ["obj-)" + std::to_string(to) + R"(", )" + std::to_string(inlet) + "]}}";
}

// loadbang into a message box of the given text, the sine external at hz
// into "dac~ CHANNEL".
inline std::string sine_patcher(const std::string &message, int hz, int channel)
{
    return R"({"patcher": {"fileversion": 1, "rect": [100.0, 100.0, 400.0, 300.0], "boxes": [)" +
           patcher_box(1, "newobj", "loadbang", 20) + ", " + patcher_box(2, "message", message, 60) + ", " +
           patcher_box(3, "newobj", "zovtest.osc~ " + std::to_string(hz), 100) + ", " +
           patcher_box(4, "newobj", "dac~ " + std::to_string(channel), 140) + R"(], "lines": [)" +
           patcher_line(1, 0, 2, 0) + ", " + patcher_line(3, 0, 4, 0) + "]}}";
}

} // namespace zov_test
