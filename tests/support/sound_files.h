// Sound files for tests, written and read with libsndfile, the side
// independent of the code under test.
#pragma once

#include <sndfile.h>

#include <string>
#include <vector>

namespace zov_test {

// false when libsndfile refuses the format.
inline bool write_sound_file(const std::string &path, int format, int channels, int rate, long frames)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE *f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f)
        return false;
    std::vector<float> samples(static_cast<size_t>(frames * channels));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float>(i % 200) / 400.f;
    bool ok = sf_writef_float(f, samples.data(), frames) == frames;
    return sf_close(f) == 0 && ok;
}

// The frames of a ramp file: frame i, channel c.
inline float ramp_sample(long frame, int channel, int channels)
{
    return static_cast<float>((frame * channels + channel) % 200) / 400.f;
}

// Given interleaved floats, in the given format; false when refused.
inline bool write_sound_samples(const std::string &path, int format, int channels, int rate,
                                const std::vector<float> &samples)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE *f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f)
        return false;
    const sf_count_t frames = static_cast<sf_count_t>(samples.size()) / channels;
    bool ok = sf_writef_float(f, samples.data(), frames) == frames;
    return sf_close(f) == 0 && ok;
}

struct sound_file {
    SF_INFO info{};
    std::vector<float> samples; // interleaved
};

// info.frames is 0 when libsndfile cannot read the file.
inline sound_file read_sound_file(const std::string &path)
{
    sound_file out;
    SNDFILE *f = sf_open(path.c_str(), SFM_READ, &out.info);
    if (!f) {
        out.info = SF_INFO{};
        return out;
    }
    out.samples.resize(static_cast<size_t>(out.info.frames * out.info.channels));
    out.info.frames = sf_readf_float(f, out.samples.data(), out.info.frames);
    sf_close(f);
    return out;
}

// A stereo recording a program wrote, without the silent blocks a quitting
// program may leave at its end; info.frames is 0 when it cannot be read.
inline sound_file read_played_stereo(const std::string &path)
{
    sound_file out = read_sound_file(path);
    std::vector<float> &s = out.samples;
    while (out.info.channels == 2 && s.size() >= 2 && s[s.size() - 1] == 0.0f && s[s.size() - 2] == 0.0f)
        s.resize(s.size() - 2);
    return out;
}

}
