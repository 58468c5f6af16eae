// Sound files for tests, written with libsndfile: a ramp of frames in the
// given format.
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

}
