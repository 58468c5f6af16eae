// Writing: making writers, converting floats to the 32-bit words writers
// take (with the rounding, limiting and dither the attributes choose), and
// the writable types offered to the engine.
#include "audio/soundfiles/jsoundfile_record.h"

#include "audio/soundfiles/raw_format.h"
#include "audio/soundfiles/sound_formats.h"

#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Limits to ±2147483647, so -2147483648 never comes out and the range is symmetric. The choice of
// down shows on fractions: 0.5 scales to 1073741823.5, which floor makes 1073741823 and nearbyint,
// in the default rounding mode, 1073741824.
int32_t to_word(double x, bool down)
{
    if (x <= -1.0)
        return -2147483647;
    const double y = std::min(x, 1.0) * 2147483647.0;
    return static_cast<int32_t>(down ? std::floor(y) : std::nearbyint(y));
}

// Dither state of one call: the error terms carry on from one channel to
// the next.
struct ditherer {
    double scale; // S = 2^(b - 1)
    double shaping;
    double e1 = 0, e2 = 0;
    random_xoshiro256_state rng;

    // With 16 bits scale is 32768, so one step of the output is 1/32768. A dither value of 2 or
    // more turns on the error feedback; 1 gives plain noise.
    ditherer(unsigned int bits, t_atom_long dither)
        : scale(std::ldexp(1.0, static_cast<int>(bits) - 1)), shaping(dither >= 2 ? 0.5 : 0.0)
    {
        random_xoshiro256_seed(0, &rng);
    }

    double apply(double x)
    {
        const double r1 = random_xoshiro256_nextdouble_unipolar(&rng);
        const double r2 = random_xoshiro256_nextdouble_unipolar(&rng);
        // The difference of two random numbers gives noise that is densest around zero. The added
        // half step makes up for the writers dropping low bits: 16 bits with r1 = 0.75 and r2 =
        // 0.25 gives 0.5 + 0.5 steps, or 1/32768.
        const double noise = (r1 - r2) / scale + 0.5 / scale;
        if (shaping == 0)
            return x + noise;
        // Feeds back the last two errors, as x + e1 - 0.5 * e2, which moves the quantizing error
        // towards higher frequencies.
        const double v = x + shaping * (2 * e1 - e2);
        const double m = v + noise;
        const double t = std::trunc(scale * m);
        // Works out the value the writer will keep after cutting the low bits. That cut goes
        // downwards, while trunc goes towards zero, hence the extra step for negatives: -2.3 steps
        // becomes -3, not -2.
        const double q = (m < 0 ? t - 1 : t) / scale;
        e2 = e1;
        e1 = v - q;
        // Returns the unquantized m, because the cut to the sample size happens later, when the
        // writer packs the word.
        return m;
    }
};

juce::String file_name(t_jsoundfile *x)
{
    return x->parts->file ? x->parts->file->getFileName() : juce::String();
}

long preparetowrite_for(t_jsoundfile *x, long channels, long bits, char floatdata)
{
    return jsoundfile_preparetowrite_impl(x, x->samplerate, channels, bits, floatdata, 0);
}

} // namespace

// Replaces the object's file with an empty one and installs a writer for it; 0 means
// x->parts->writer is ready for jsoundfile_writemorefloats.
long jsoundfile_preparetowrite_impl(t_jsoundfile *x, double rate, long channels, long bits, char floatdata, char raw)
{
    if (!x->parts->file)
        return -1;
    // A writer still open is completed first: its file is then whole.
    x->parts->writer.reset();
    // juce::FileOutputStream opens an existing file at its end, so without the delete new data
    // would follow the old. A failure further down therefore leaves the earlier contents gone.
    x->parts->file->deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream>(*x->parts->file, 32768);
    if (!stream->openedOk()) {
        object_error(nullptr, "jsoundfile_writefloats: could not create output stream. check permissions of output directory.");
        return -1;
    }
    if (bits == 0)
        bits = 24;
    juce::AudioFormatWriter *writer = nullptr;
    // Zero or negative channels leave writer null and end in the error below.
    if (channels > 0) {
        const auto n = static_cast<unsigned int>(channels);
        if (raw) {
            writer = ORVRawAudioFormat().createWriterForFloat(stream.get(), rate, n, static_cast<int>(bits), {}, 0,
                                                              floatdata != 0);
            // The raw writer is not a LoopRecordWriter and has no way back to its first frame.
            x->writecanloop = 0;
        } else {
            writer = soundformats_make_writer(x->format, stream.get(), rate, n, static_cast<int>(bits), floatdata != 0);
            juce::AudioFormat *format = soundformats_format_for_code(x->format);
            x->writecanloop = format && soundformats_can_loop_record(format) ? 1 : 0;
        }
    }
    if (!writer) {
        object_error(nullptr, "jsoundfile_writefloats: bogus format specified");
        return -1;
    }
    // A JUCE writer deletes its stream, so the unique_ptr gives it up only once a writer exists.
    // On the failure path above, it still frees the stream itself.
    stream.release();
    x->parts->writer.reset(writer);
    return 0;
}

// Splits interleaved floats into one word array per channel. The count is of floats, not frames,
// and an incomplete last frame is dropped: 10 values in 4 channels make 2 frames.
long jsoundfile_writemorefloats(t_jsoundfile *x, const float *values, t_ptr_uint count, long channels)
{
    juce::AudioFormatWriter *w = x->parts->writer.get();
    if (!w)
        return -1;
    const t_ptr_uint frames = channels > 0 ? count / static_cast<t_ptr_uint>(channels) : 0;
    std::vector<std::vector<int32_t>> words(static_cast<size_t>(std::max(0L, channels)),
                                            std::vector<int32_t>(frames));
    // Float writers take the bit pattern of each float in an int, so here nothing is limited,
    // rounded or dithered.
    if (w->isFloatingPoint()) {
        for (long c = 0; c < channels; ++c)
            for (t_ptr_uint i = 0; i < frames; ++i)
                std::memcpy(&words[static_cast<size_t>(c)][i], values + i * static_cast<t_ptr_uint>(channels) + c, 4);
    } else {
        const bool down = x->quantization != 0;
        if (x->dither) {
            // Made anew for each call, so the error terms start from zero with every block.
            // Channels are run one after the other, which fixes the order in which random numbers
            // are used.
            ditherer d(w->getBitsPerSample(), x->dither);
            for (long c = 0; c < channels; ++c)
                for (t_ptr_uint i = 0; i < frames; ++i)
                    words[static_cast<size_t>(c)][i] =
                        to_word(d.apply(values[i * static_cast<t_ptr_uint>(channels) + c]), down);
        } else {
            for (long c = 0; c < channels; ++c)
                for (t_ptr_uint i = 0; i < frames; ++i)
                    words[static_cast<size_t>(c)][i] = to_word(values[i * static_cast<t_ptr_uint>(channels) + c], down);
        }
    }
    std::vector<const int *> pointers;
    for (auto &c : words)
        pointers.push_back(reinterpret_cast<const int *>(c.data()));
    // The writer's channel count decides how many it reads.
    while (pointers.size() < static_cast<size_t>(w->getNumChannels()))
        pointers.push_back(nullptr);
    // JUCE channel lists end in a null pointer. One channel given to a stereo writer becomes
    // {data, null, null}, and the missing channel is written as silence by the writers that check
    // for null.
    pointers.push_back(nullptr);
    if (!w->write(pointers.data(), static_cast<int>(frames))) {
        object_error(nullptr, "%s: error writing file", file_name(x).toRawUTF8());
        return -1;
    }
    return 0;
}

long jsoundfile_preparetowrite(t_jsoundfile *x, long channels, long bits, char floatdata)
{
    return preparetowrite_for(x, channels, bits, floatdata);
}

long jsoundfile_finishwriting(t_jsoundfile *x)
{
    x->parts->writer.reset();
    return 0;
}

// One-shot form of prepare, write and finish, with values holding frames * channels floats.
long jsoundfile_writefloats(t_jsoundfile *x, const float *values, uint64_t frames, long channels, long bits,
                            char floatdata)
{
    if (preparetowrite_for(x, channels, bits, floatdata) != 0)
        return 0;
    const uint64_t frameBytes = static_cast<uint64_t>((bits ? bits : 24) / 8) * static_cast<uint64_t>(channels);
    constexpr uint64_t k_piece = 16777216;
    // Splits long input so that the word arrays stay small. 24-bit stereo has 6 bytes a frame,
    // giving pieces of 16777216 / 6 = 2796202 frames. The test for zero guards the division.
    const uint64_t piece = frames * frameBytes <= k_piece || frameBytes == 0 ? frames : k_piece / frameBytes;
    for (uint64_t at = 0; at < frames && piece; at += piece) {
        const uint64_t n = std::min(piece, frames - at);
        jsoundfile_writemorefloats(x, values + at * static_cast<uint64_t>(channels), n * static_cast<uint64_t>(channels),
                                   channels);
    }
    x->parts->writer.reset();
    return 0;
}

long jsoundfile_writeraw(t_jsoundfile *x, short path, const char *name, const t_jsoundfile_rwraw_data *data)
{
    if (jsoundfile_openfile(x, path, name) != 0 || !data)
        return -1;
    const char *type = data->sampletype ? data->sampletype->s_name : "";
    // A missing or unknown type name falls through to 32 bits, and 32 bits means floats unless the
    // name is exactly "int32".
    const long bits = !std::strcmp(type, "int8") ? 8 : !std::strcmp(type, "int16") ? 16 : !std::strcmp(type, "int24") ? 24 : 32;
    const bool floatdata = bits == 32 && std::strcmp(type, "int32") != 0;
    if (jsoundfile_preparetowrite_impl(x, data->samplerate, data->channels, bits, floatdata, 1) == 0) {
        // Must come before the first write, since the writer looks at the flag each time it packs
        // a block.
        if (auto *raw = dynamic_cast<ORVRawAudioFormatWriter *>(x->parts->writer.get()))
            raw->littleEndian = data->littleendian != 0;
        if (data->samples && data->length > 0)
            jsoundfile_writemorefloats(x, data->samples, static_cast<t_ptr_uint>(data->length), data->channels);
    }
    jsoundfile_close(x);
    return 0;
}

void jsoundfile_resetwriteposition(t_jsoundfile *x)
{
    if (!soundformats_reset_write_position(x->parts->writer.get()))
        object_error(nullptr, "jsoundfile: could not reset write position");
}

long jsoundfile_writecallback(t_jsoundfile *x, t_asyncfile_params *request)
{
    if (!request)
        return 0;
    // The rewind comes before the write so that this block itself lands on the first frame.
    // extra[0] carries the channel count, extra[1] the wish to restart, and requested counts
    // floats.
    if (request->extra[1] && x->writecanloop)
        jsoundfile_resetwriteposition(x);
    jsoundfile_writemorefloats(x, static_cast<const float *>(request->buffer), request->requested,
                               static_cast<long>(static_cast<int32_t>(request->extra[0])));
    request->actual = request->requested;
    request->result = 0;
    return 0;
}

long jsoundfile_writestatus(t_jsoundfile *x)
{
    return x->parts->writer ? 1 : 0;
}

long jsoundfile_writeformatcanloop(t_jsoundfile *x)
{
    return x->writecanloop;
}

// Hands out two parallel arrays, where entry i of each describes the same format. They are
// allocated here with sysmem_newptr and not kept, so freeing them falls to the caller. Each output
// pointer may be null.
void jsoundfile_getwriteabletypes(t_jsoundfile *, uint32_t **codes, t_symbol ***extensions, long *count, char *flag)
{
    std::vector<uint32_t> found;
    std::vector<t_symbol *> suffixes;
    if (juce::AudioFormatManager *m = soundformats_manager())
        for (juce::AudioFormat *f : *m) {
            const juce::String name = f->getFormatName();
            if (name.containsIgnoreCase("MP3") || name.containsIgnoreCase("Core"))
                continue;
            if (found.size() == 100)
                break;
            found.push_back(soundformats_code_for_name(name));
            const juce::StringArray e = f->getFileExtensions();
            // Takes the first extension only; a format without any gets the empty symbol, which
            // keeps both lists the same length.
            suffixes.push_back(gensym(e.isEmpty() ? "" : e[0].toRawUTF8()));
        }
    const long n = static_cast<long>(found.size());
    if (flag)
        *flag = 1;
    if (count)
        *count = n;
    if (codes) {
        *codes = static_cast<uint32_t *>(sysmem_newptr(static_cast<t_ptr_size>(n * 4)));
        if (*codes && n)
            std::memcpy(*codes, found.data(), static_cast<size_t>(n) * 4);
    }
    if (extensions) {
        *extensions = static_cast<t_symbol **>(sysmem_newptr(static_cast<t_ptr_size>(n * 8)));
        if (*extensions && n)
            std::memcpy(*extensions, suffixes.data(), static_cast<size_t>(n) * 8);
    }
}
