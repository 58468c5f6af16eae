// The sound file object against the toolkit it stands on: "readfloats" of
// 10 s of 16-bit stereo WAV against the reader's own read into float
// buffers plus the interleave, and "playsamples" of 256 frames against the
// resampler's block plus the widening to doubles. Fixed iteration counts,
// so that callgrind's counts of the pairs compare directly.
#include "audio/soundfiles/jsoundfile.h"

#include "zov/dispatch.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Compares a sound file object, called through its message methods, with JUCE classes doing the
// same job on the same file. The first case to run builds the shared fixture, which starts the
// kernel, writes a 10 s WAV into a new temporary folder and creates the object. Each object case
// opens the file itself before its loop, and each toolkit case builds its own reader, so the cases
// do not rely on running in order.
constexpr int kFrames = 441000;
constexpr int kBlock = 256;

struct fixture {
    std::string folder, name = "bench.wav";
    short path = 0;
    void *file = nullptr;

    fixture()
    {
        zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME);
        jsoundfile_initclass();
        // A writable array, because mkdtemp puts the folder's real name over the X characters.
        char temp[] = "/tmp/zov-soundfile-bench-XXXXXX";
        folder = mkdtemp(temp);
        juce::File wav(juce::String(folder + "/" + name));
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> w(
            format.createWriterFor(new juce::FileOutputStream(wav), 44100, 2, 16, {}, 0));
        juce::AudioBuffer<float> b(2, kFrames);
        // A ramp from -0.5 to just under 0.5 that repeats every 2000 frames, with the right
        // channel one step of 0.0005 ahead of the left.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < kFrames; ++i)
                b.setSample(c, i, float((i * 7 + c) % 2000) / 2000.f - 0.5f);
        w->writeFromAudioSampleBuffer(b, 0, kFrames);
        // Destroying the writer completes and closes the file, which must happen before anything
        // opens it.
        w.reset();
        char leaf[MAX_PATH_CHARS] = "";
        path_frompathname(folder.c_str(), &path, leaf);
        file = object_new(gensym("nobox"), gensym("jsoundfile"));
    }

    // Looks a method up by name and returns it as a plain function pointer, so that the timed
    // loops make direct calls without a lookup. Nothing checks F against the method's real
    // signature; the caller must spell it exactly and pass the object as first argument.
    template <typename F>
    F direct(const char *selector)
    {
        return reinterpret_cast<F>(reinterpret_cast<void (*)()>(object_method_direct_getmethod(file, gensym(selector))));
    }
};

fixture &shared()
{
    static fixture f;
    return f;
}

void BM_readfloats(benchmark::State &state)
{
    fixture &f = shared();
    // The length of -1 and the last argument differ from the call in BM_playsamples, which opens
    // the same object anew.
    f.direct<long (*)(void *, short, const char *, long, long)>("open")(f.file, f.path, f.name.c_str(), -1, 0);
    auto read = f.direct<void (*)(void *, float *, uint64_t, uint64_t, long)>("readfloats");
    // Interleaved stereo: 441,000 frames take 882,000 floats.
    std::vector<float> out(size_t(kFrames) * 2);
    for (auto _ : state) {
        read(f.file, out.data(), 0, kFrames, 2);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_readfloats)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_toolkit_read_and_interleave(benchmark::State &state)
{
    fixture &f = shared();
    juce::WavAudioFormat format;
    // The stream is released to the reader, which owns it from then on; the final true has it
    // deleted if no reader can be made.
    std::unique_ptr<juce::AudioFormatReader> r(format.createReaderFor(
        juce::File(juce::String(f.folder + "/" + f.name)).createInputStream().release(), true));
    std::vector<float> out(size_t(kFrames) * 2);
    for (auto _ : state) {
        // Made inside the loop, so its allocation is part of the measured time.
        juce::AudioBuffer<float> b(2, kFrames);
        r->read(&b, 0, kFrames, 0, true, true);
        for (int i = 0; i < kFrames; ++i)
            for (int c = 0; c < 2; ++c)
                out[size_t(i) * 2 + size_t(c)] = b.getSample(c, i);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_toolkit_read_and_interleave)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_playsamples(benchmark::State &state)
{
    fixture &f = shared();
    const double rate = 44100;
    f.direct<void (*)(void *, uint32_t, const double *)>("preparetoplay")(f.file, kBlock, &rate);
    f.direct<long (*)(void *, short, const char *, long, long)>("open")(f.file, f.path, f.name.c_str(), 2, 4 * kBlock);
    // The 20,000 blocks of 256 frames last about 116 s at 44.1 kHz, so the 10 s file has to loop
    // to keep giving sound.
    f.direct<void (*)(void *, long)>("loop")(f.file, 1);
    f.direct<void (*)(void *)>("start")(f.file);
    auto play = f.direct<void (*)(void *, uint32_t, uint32_t, double **)>("playsamples");
    std::vector<double> left(kBlock), right(kBlock);
    double *outs[] = {left.data(), right.data()};
    for (auto _ : state) {
        play(f.file, 2, kBlock, outs);
        benchmark::DoNotOptimize(left.data());
    }
}
BENCHMARK(BM_playsamples)->Iterations(20000);

void BM_toolkit_resampler_and_widening(benchmark::State &state)
{
    fixture &f = shared();
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> r(format.createReaderFor(
        juce::File(juce::String(f.folder + "/" + f.name)).createInputStream().release(), true));
    // Neither this source nor the resampler below owns what it is given, so the reader, source and
    // transport must all outlive their users.
    juce::AudioFormatReaderSource source(r.get(), false);
    source.setLooping(true);
    juce::AudioTransportSource transport;
    // With a read-ahead of 0 and no thread, the file is read on the calling thread and its cost
    // falls inside the timing.
    transport.setSource(&source, 0, nullptr, 0.0, 2);
    juce::ResamplingAudioSource resampler(&transport, false, 2);
    resampler.prepareToPlay(kBlock, 44100);
    transport.setLooping(true);
    transport.start();
    juce::AudioBuffer<float> b(2, kBlock);
    juce::AudioSourceChannelInfo info(&b, 0, kBlock);
    std::vector<double> left(kBlock), right(kBlock);
    double *outs[] = {left.data(), right.data()};
    for (auto _ : state) {
        resampler.getNextAudioBlock(info);
        for (int c = 0; c < 2; ++c) {
            const float *in = b.getReadPointer(c);
            // The toolkit delivers floats; this widening to doubles completes the work that
            // playsamples does.
            for (int i = 0; i < kBlock; ++i)
                outs[c][i] = in[i];
        }
        benchmark::DoNotOptimize(left.data());
    }
    // Detaches the source from the transport while both still exist.
    transport.setSource(nullptr);
}
BENCHMARK(BM_toolkit_resampler_and_widening)->Iterations(20000);

} // namespace
