// Whole-file rewrites through a temporary copy: a loop recording rotated to
// start at a given frame, and linear fades at both ends. The named file is
// replaced only once the copy is complete.
#include "audio/soundfiles/jsoundfile_record.h"

#include "audio/soundfiles/sound_formats.h"

#include "zov/path.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Rewrites a file by reading it block by block through the object's reader and writing a temporary
// copy that takes its place. Both operations start with prepare, which opens the source and
// creates the writer, and end with finish, which closes both before the move. The loop rotation
// passes sample words through unchanged, while the ramps go through floats and back. This constant
// is the block length in frames, and it also sizes the buffers, so no read may ask for more.
constexpr int k_block = 4096;

// The named file's reader and a writer on the temporary file of the same
// name, for the object's format code.
struct rewrite {
    // Borrowed from the object, so it is dead once finish or any other close has run; the writer
    // belongs to this struct.
    juce::AudioFormatReader *reader = nullptr;
    std::unique_ptr<juce::AudioFormatWriter> writer;
};

// The temporary copy takes the file's last name only: a name reaching into
// other folders must not place (or first delete) a file outside the
// temporary folder.
const char *temp_name(const char *name)
{
    const char *slash = std::strrchr(name, '/');
    return slash ? slash + 1 : name;
}

// Opening the source through the object closes whatever it had open and sets x->format to the
// source's format, which the writer then uses. On false the named file has not been touched.
bool prepare(t_jsoundfile *x, const char *name, short path, rewrite &r)
{
    r.reader = jsoundfile_reopen(x, name, path);
    if (!r.reader)
        return false;
    char full[MAX_PATH_CHARS];
    // A name such as "loops/" leaves an empty last part and is refused; "loops/a.wav" becomes
    // "a.wav".
    if (!*temp_name(name) || path_toabsolutesystempath(path_tempfolder(), temp_name(name), full) != 0)
        return false;
    const juce::File temp(juce::String::fromUTF8(full));
    // FileOutputStream continues at the end of an existing file, so a leftover copy would
    // otherwise stay in front of the new data.
    temp.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream>(temp, 32768);
    if (!stream->openedOk())
        return false;
    r.writer.reset(soundformats_make_writer(x->format, stream.get(), r.reader->sampleRate, r.reader->numChannels,
                                            static_cast<int>(r.reader->bitsPerSample),
                                            r.reader->usesFloatingPointData));
    if (!r.writer)
        return false;
    // Given up only now: until a writer exists, the stream is still ours to close on failure. From
    // here the writer deletes it.
    stream.release();
    return true;
}

// Completes the copy, closes the object and moves the copy over the file.
long finish(t_jsoundfile *x, const char *name, short path, rewrite &r)
{
    // Destroying the writer flushes its data and completes the header, so it has to happen before
    // the move. The object is closed next so that its reader no longer holds the file being
    // replaced.
    r.writer.reset();
    jsoundfile_close(x);
    path_movefile(path_tempfolder(), temp_name(name), path, name);
    return 0;
}

// One block of 32-bit words per channel, in the form the toolkit's integer read and write take.
// The pointers aim into words, so a copied struct would still point at the original's buffers.
struct channel_buffers {
    std::vector<std::vector<int32_t>> words;
    std::vector<int *> pointers;

    explicit channel_buffers(unsigned int channels) : words(channels, std::vector<int32_t>(k_block))
    {
        for (auto &w : words)
            pointers.push_back(reinterpret_cast<int *>(w.data()));
    }
};

} // namespace

long jsoundfile_rewriteloop(t_jsoundfile *x, const char *name, short path, int64_t position)
{
    rewrite r;
    if (!prepare(x, name, path, r))
        return -1;
    const int64_t length = r.reader->lengthInSamples;
    // Out-of-range positions are pulled to the ends; both 0 and length give a plain copy in the
    // original order.
    position = std::clamp<int64_t>(position, 0, length);
    channel_buffers b(r.reader->numChannels);
    const int channels = static_cast<int>(r.reader->numChannels);
    // The file is written as [position, length) and then [0, position). With 10000 frames and
    // position 6000, that is one block of 4000, then blocks of 4096 and 1904.
    const int64_t parts[2][2] = {{position, length}, {0, position}};
    for (const auto &part : parts)
        for (int64_t at = part[0]; at < part[1]; at += k_block) {
            const int n = static_cast<int>(std::min<int64_t>(k_block, part[1] - at));
            // For floating-point files the words hold float bits, otherwise full-range integers.
            // They are passed on as they are, so neither case needs converting.
            r.reader->read(b.pointers.data(), channels, at, n, false);
            r.writer->write(const_cast<const int **>(b.pointers.data()), n);
        }
    return finish(x, name, path, r);
}

long jsoundfile_applyramps(t_jsoundfile *x, const char *name, short path, double fadein, double fadeout)
{
    rewrite r;
    if (!prepare(x, name, path, r))
        return -1;
    const int64_t length = r.reader->lengthInSamples;
    // There is nothing to fade in an empty file: the writer and the object are closed, and the
    // named file stays in place.
    if (length == 0) {
        r.writer.reset();
        jsoundfile_close(x);
        return -1;
    }
    const double rate = r.reader->sampleRate;
    // Negative lengths are no fade; the fade-in ends before the fade-out starts.
    const double in = std::max(0.0, fadein) * rate * 0.001;
    const double out = std::max(0.0, fadeout) * rate * 0.001;
    const int64_t inEnd = std::min<int64_t>(static_cast<int64_t>(in), length);
    // For 1000 frames with fades of 800 and 500, the fade-in ends at 800 and the fade-out, due at
    // 500, is pushed back to 800.
    const int64_t plainEnd = std::max<int64_t>(length - std::min<int64_t>(static_cast<int64_t>(out), length), inEnd);
    const bool floats = r.reader->usesFloatingPointData;
    const bool down = x->quantization != 0;
    const int channels = static_cast<int>(r.reader->numChannels);

    std::vector<std::vector<float>> samples(static_cast<size_t>(channels), std::vector<float>(k_block));
    std::vector<float *> sp;
    for (auto &s : samples)
        sp.push_back(s.data());
    channel_buffers b(r.reader->numChannels);

    // A zero fade-in skips its phase, which also avoids dividing by zero for the step.
    enum { fade_in, plain, fade_out, done } phase = in != 0 ? fade_in : plain;
    double gain = 0, step = in != 0 ? 1.0 / in : 0;
    int64_t at = 0;
    while (phase != done) {
        const int64_t end = phase == fade_in ? inEnd : phase == plain ? plainEnd : length;
        // Phases change only here, and the loop then looks at the new end, so a phase of no frames
        // passes without a read. Blocks stop at a phase's end and thus never mix two gains.
        if (at >= end) {
            if (phase == fade_in) {
                phase = plain;
            } else if (phase == plain && out != 0) {
                phase = fade_out;
                gain = 1;
                step = -1.0 / out;
            } else {
                phase = done;
            }
            continue;
        }
        const int n = static_cast<int>(std::min<int64_t>(k_block, end - at));
        soundformats_read_some_if_not_all(*r.reader, sp.data(), channels, at, n);
        if (phase != plain) {
            double g = gain;
            for (int c = 0; c < channels; ++c) {
                // Every channel restarts from the block's first gain so that all follow the same
                // ramp; the value reached at the end carries over to the next block.
                g = gain;
                for (int i = 0; i < n; ++i, g += step)
                    samples[static_cast<size_t>(c)][static_cast<size_t>(i)] =
                        static_cast<float>(samples[static_cast<size_t>(c)][static_cast<size_t>(i)] * g);
            }
            gain = g;
        }
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < n; ++i) {
                const float v = samples[static_cast<size_t>(c)][static_cast<size_t>(i)];
                int32_t &w = b.words[static_cast<size_t>(c)][static_cast<size_t>(i)];
                if (floats) {
                    // A floating-point writer expects the float's bits in the word, not a
                    // converted number.
                    std::memcpy(&w, &v, 4);
                } else {
                    // Integer writers take full-range 32-bit words. A sample of 0.5 gives
                    // 1073741823.5, which becomes 1073741823 with quantization set and 1073741824
                    // when rounded to nearest.
                    const double y = v * 2147483647.0;
                    w = static_cast<int32_t>(down ? std::floor(y) : std::nearbyint(y));
                }
            }
        r.writer->write(const_cast<const int **>(b.pointers.data()), n);
        at += n;
    }
    return finish(x, name, path, r);
}
