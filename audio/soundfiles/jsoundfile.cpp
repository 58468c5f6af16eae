// The sound file object: choosing the file, readers, the header getters
// and reading floats. Writing, playback and rewrites have files of their own.
#include "audio/soundfiles/jsoundfile_record.h"

#include "audio/soundfiles/raw_format.h"
#include "audio/soundfiles/sound_formats.h"
#include "core/object/messages/dispatch.h"

#include "zov/attr.h"
#include "zov/class.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysfile.h"
#include "zov/sysmem.h"

#include <cstring>
#include <vector>

// Turns a file name into an open reader and serves samples and header values from it. An open goes
// through getreaderforfile, where jsoundfile_openfile closes whatever the object held and picks a
// system file or a memory copy; open_impl then stores the reader and fills in format, chunks and
// raw length. Getters such as getlength and the float reads work on that stored reader, so they
// depend on an open having succeeded. jsoundfile_close takes the same state down in dependency
// order, and jsoundfile_initclass binds the functions to message names.
const uint32_t jsoundfile_code_flac = soundformat_code("FLAC");
const uint32_t jsoundfile_code_unknown = soundformat_code("????");

namespace {

// Null until jsoundfile_initclass has run; jsoundfile_new allocates from it, so registration comes
// first.
t_class *s_class = nullptr;

const uint32_t k_code_aiff = soundformat_code("AIFF");
const uint32_t k_code_data = soundformat_code("DATA");

// A borrowed pointer, null when no file is open. The parts own the reader, and the next open or
// close destroys it.
juce::AudioFormatReader *reader_of(t_jsoundfile *x)
{
    return x->parts->reader.get();
}

// Makes a new stream on the chosen file at each call, separate from the one the reader holds, so
// open_impl can scan the chunks without moving the reader's position.
std::unique_ptr<juce::InputStream> stream_of(t_jsoundfile *x)
{
    if (x->parts->file)
        return x->parts->file->createInputStream();
    // The false flag makes the stream point into x->copy instead of duplicating it, so the copy
    // must outlive every reader made from it.
    if (x->copy)
        return std::make_unique<juce::MemoryInputStream>(x->copy, static_cast<size_t>(x->copysize), false);
    return nullptr;
}

// The format manager tries each format claiming the extension (a file) or
// each in turn (a memory copy, where the raw format, last, takes anything).
juce::AudioFormatReader *getreaderforfile(t_jsoundfile *x, short path, const char *name, bool raw)
{
    // The old file is closed here even when the new one then fails to open, so a failed open does
    // not bring the previous reader back.
    if (jsoundfile_openfile(x, path, name) != 0)
        return nullptr;
    juce::AudioFormatManager *manager = soundformats_manager();
    std::unique_ptr<juce::InputStream> stream = stream_of(x);
    if (!stream || !manager)
        return nullptr;
    // The reader takes over the released stream; the true flag has the format delete it if no
    // reader can be made.
    if (raw)
        return ORVRawAudioFormat().createReaderFor(stream.release(), true);
    if (x->parts->file)
        return manager->createReaderFor(*x->parts->file);
    return manager->createReaderFor(std::move(stream));
}

int64_t file_size(t_jsoundfile *x)
{
    if (x->parts->file)
        return x->parts->file->getSize();
    return static_cast<int64_t>(x->copysize);
}

void take_instrument(t_jsoundfile *x, const std::vector<unsigned char> &inst)
{
    // 8 leading bytes are skipped and the last value read is the 16-bit one at offset 18, so 8 +
    // 18 + 2 = 28 bytes are the least that can be decoded. Shorter data, including none, leaves
    // the fields as they were.
    if (inst.size() < 28)
        return;
    const unsigned char *b = inst.data() + 8;
    // Copies the two bytes because the address need not be aligned for int16_t; the value is taken
    // in the machine's own byte order and keeps its sign.
    auto s16 = [&](int at) {
        int16_t v;
        std::memcpy(&v, b + at, 2);
        return static_cast<int32_t>(v);
    };
    // sustain mode, start, end; release mode, start, end; base pitch,
    // detune (signed cents), low and high pitch, low and high velocity, gain.
    const int32_t values[13] = {s16(8), s16(10), s16(12), s16(14), s16(16), s16(18), b[0],
                                static_cast<int8_t>(b[1]), b[2], b[3], b[4], b[5], s16(6)};
    // The positions in this array are the template arguments of instrument<0> to instrument<12> in
    // jsoundfile_initclass: a change of order here has to be made there too.
    std::memcpy(x->instrument, values, sizeof values);
}

// The common end of "open" and "openraw". It takes ownership of the reader; a null one means the
// file could not be opened and gives -1. A buffersize of 0 builds no playback chain, and negative
// channels ask the chain for the reader's own count.
long open_impl(t_jsoundfile *x, juce::AudioFormatReader *reader, long channels, long buffersize)
{
    if (!reader)
        return -1;
    // Stored before the chain is built, since jsoundfile_buildchain takes the reader from the
    // parts.
    x->parts->reader.reset(reader);
    if (buffersize)
        jsoundfile_buildchain(x, channels, buffersize);
    const uint32_t code = soundformats_code_for_name(reader->getFormatName());
    x->format = code ? code : jsoundfile_code_unknown;
    if (auto *raw = dynamic_cast<ORVRawAudioFormatReader *>(reader); raw && x->format == k_code_data) {
        // A raw file has no stored frame count, so it follows from the size. With 1000 bytes, a
        // 40-byte header, 2 channels and 24 bits: 960 / 2 / 3 = 160 frames, cut to 100 by a limit
        // of 100. A header as long as the file gives 0, and a limit of 0 is no limit.
        const int64_t data = file_size(x) - raw->headerSize;
        const int64_t bytes = raw->bitsPerSample / 8;
        int64_t frames = data > 0 && raw->numChannels && bytes ? (data / raw->numChannels) / bytes : 0;
        if (raw->lengthLimit && frames > raw->lengthLimit)
            frames = raw->lengthLimit;
        raw->lengthInSamples = frames;
    }
    // The toolkit's reader is not asked for these chunks: a second stream scans the file for them.
    // They also supply getclmstring, while the instrument fields and markers are taken for AIFF
    // alone.
    if (x->format == k_code_aiff || reader->getFormatName() == "WAV file") {
        if (std::unique_ptr<juce::InputStream> s = stream_of(x))
            x->parts->chunks = soundchunks_read(*s);
        if (x->format == k_code_aiff) {
            take_instrument(x, x->parts->chunks.instrument);
            // Points into the chunks' own storage, so it holds only until the chunks are replaced;
            // jsoundfile_close resets both together.
            x->markers = x->parts->chunks.markers.empty() ? nullptr : x->parts->chunks.markers.data();
        }
    }
    x->open = 1;
    // Reached only on success, and the close at the start of each open has already released the
    // previous handle, so none is overwritten.
    asyncfile_create(nullptr, 0, PATH_READ_PERM, 0, &x->async, 0);
    return 0;
}

// Opens the file as headerless samples and replaces the reader's layout with the caller's. The
// fields must be set before open_impl, which computes the length from them.
long jsoundfile_openraw(t_jsoundfile *x, short path, const char *name, const t_jsoundfile_rwraw_data *data)
{
    if (!data)
        return -1;
    juce::AudioFormatReader *r = getreaderforfile(x, path, name, true);
    auto *raw = dynamic_cast<ORVRawAudioFormatReader *>(r);
    if (!raw) {
        // Until open_impl stores it, the reader belongs to nobody else, so each early return
        // deletes it.
        delete r;
        return -1;
    }
    // No frames without channels: the length computation divides by them.
    if (data->channels < 1) {
        delete raw;
        return -1;
    }
    const char *type = data->sampletype ? data->sampletype->s_name : "";
    // A missing or unknown type falls through to 32 bits and, not being "int32", counts as
    // floating point.
    const int bits = !std::strcmp(type, "int8") ? 8 : !std::strcmp(type, "int16") ? 16 : !std::strcmp(type, "int24") ? 24 : 32;
    raw->sampleRate = data->samplerate;
    raw->numChannels = static_cast<unsigned int>(data->channels);
    raw->bitsPerSample = static_cast<unsigned int>(bits);
    raw->usesFloatingPointData = bits == 32 && std::strcmp(type, "int32") != 0;
    raw->headerSize = data->headersize;
    raw->lengthLimit = data->length;
    raw->littleEndian = data->littleendian != 0;
    return open_impl(x, raw, data->channels, 0);
}

// Reads frames into separate channel buffers, then writes them interleaved to dest, which needs
// room for frames * channels floats. Asking for one channel of a file with several gives their
// average. If memory or the read fails, dest is left untouched, because it is filled only after
// all reads are done.
void readfloats(t_jsoundfile *x, float *dest, uint64_t start, uint64_t frames, long channels)
{
    juce::AudioFormatReader *r = reader_of(x);
    if (!r || !dest || channels < 1 || frames == 0)
        return;
    const int fileChannels = static_cast<int>(r->numChannels);
    const bool mix = channels == 1 && fileChannels >= 2;
    // A mixdown needs all the file's channels, not just the one requested.
    const int read = mix ? fileChannels : static_cast<int>(channels);
    // Every frame is written by the read: the buffers need no clearing.
    std::vector<std::unique_ptr<float[]>> buffers;
    std::vector<float *> pointers;
    try {
        for (int c = 0; c < read; ++c) {
            buffers.push_back(std::make_unique_for_overwrite<float[]>(static_cast<size_t>(frames)));
            pointers.push_back(buffers.back().get());
        }
    } catch (const std::bad_alloc &) {
        cpost("jsoundfile fail\n");
        return;
    }
    // The toolkit counts frames in ints: longer ranges go in pieces.
    constexpr uint64_t piece = 1u << 30;
    // 2,500,000,000 frames take three reads: two of 1,073,741,824 and one of 352,516,352.
    for (uint64_t done = 0; done < frames; done += piece) {
        const int n = static_cast<int>(std::min(piece, frames - done));
        // The advanced pointers are a copy, since the loops below need the buffers' starting
        // addresses.
        std::vector<float *> at(pointers);
        for (auto &p : at)
            p += done;
        if (!soundformats_read_some_if_not_all(*r, at.data(), read, static_cast<juce::int64>(start + done), n)) {
            cpost("jsoundfile fail\n");
            return;
        }
    }
    if (mix) {
        for (uint64_t i = 0; i < frames; ++i) {
            // Summed as double and divided by the channel count, so that channels all at full
            // scale still give 1.0 rather than exceeding it.
            double sum = 0;
            for (int c = 0; c < fileChannels; ++c)
                sum += pointers[static_cast<size_t>(c)][i];
            dest[i] = static_cast<float>(sum / fileChannels);
        }
        return;
    }
    for (long c = 0; c < channels; ++c) {
        const float *in = pointers[static_cast<size_t>(c)];
        // Sample i of channel c lands at dest[i * channels + c]: with 2 channels, frame 3 of
        // channel 1 goes to dest[7].
        float *out = dest + c;
        for (uint64_t i = 0; i < frames; ++i)
            out[i * static_cast<uint64_t>(channels)] = in[i];
    }
}

long readcallback(t_jsoundfile *x, t_asyncfile_params *request)
{
    if (!request)
        return 0;
    // Position and requested size count frames here, not bytes, and the low 32 bits of extra[0]
    // carry the channel count.
    readfloats(x, static_cast<float *>(request->buffer), static_cast<uint64_t>(request->position),
               request->requested, static_cast<long>(static_cast<int32_t>(request->extra[0])));
    request->actual = request->requested;
    request->result = 0;
    return 0;
}

long getlength(t_jsoundfile *x)
{
    juce::AudioFormatReader *r = reader_of(x);
    return r ? static_cast<long>(r->lengthInSamples) : 0;
}

long getlength64(t_jsoundfile *x, uint64_t *frames)
{
    long n = getlength(x);
    if (frames)
        *frames = static_cast<uint64_t>(n);
    return n;
}

long getchannelcount(t_jsoundfile *x)
{
    juce::AudioFormatReader *r = reader_of(x);
    return r ? static_cast<long>(r->numChannels) : 0;
}

long getbitspersample(t_jsoundfile *x)
{
    juce::AudioFormatReader *r = reader_of(x);
    return r ? static_cast<long>(r->bitsPerSample) : 0;
}

long getisfloatdata(t_jsoundfile *x)
{
    juce::AudioFormatReader *r = reader_of(x);
    return r && r->usesFloatingPointData ? 1 : 0;
}

// The reader's rate is cut to a whole number. Without a reader the answer is the record's rate,
// last set by "sr" or "preparetoplay".
long getsr(t_jsoundfile *x)
{
    juce::AudioFormatReader *r = reader_of(x);
    return r ? static_cast<long>(static_cast<int64_t>(r->sampleRate)) : x->samplerate;
}

// Relabels the open reader without converting any samples, and keeps the whole-number rate in the
// record for when there is no reader.
void setsr(t_jsoundfile *x, double rate)
{
    if (juce::AudioFormatReader *r = reader_of(x))
        r->sampleRate = rate;
    x->samplerate = static_cast<int32_t>(rate);
}

// Stored unchecked; the next successful open replaces it with the code of the file it finds.
void setformat(t_jsoundfile *x, uint32_t code)
{
    x->format = code;
}

long getformat(t_jsoundfile *x)
{
    return static_cast<long>(x->format);
}

// Like the two setters below, it alters the open reader's description only. Without a reader the
// value is dropped.
void setchannelcount(t_jsoundfile *x, long n)
{
    if (juce::AudioFormatReader *r = reader_of(x))
        r->numChannels = static_cast<unsigned int>(n);
}

void setbitspersample(t_jsoundfile *x, long bits)
{
    if (juce::AudioFormatReader *r = reader_of(x))
        r->bitsPerSample = static_cast<unsigned int>(bits);
}

void setisfloatdata(t_jsoundfile *x, char flag)
{
    if (juce::AudioFormatReader *r = reader_of(x))
        r->usesFloatingPointData = flag != 0;
}

template <int I>
long instrument(t_jsoundfile *x)
{
    return x->instrument[I];
}

// The id is narrowed to 16 bits before the search. The marker pointer is null unless an AIFF file
// with markers is open.
long searchmarkers(t_jsoundfile *x, long id)
{
    return static_cast<long>(soundchunks_find_marker(x->markers, static_cast<int16_t>(id)));
}

// Hands out a new zero-terminated copy that the caller owns; the object keeps no pointer to it. On
// failure *text is null, provided text itself is not.
long getclmstring(t_jsoundfile *x, char **text)
{
    if (!text)
        return -1;
    *text = nullptr;
    if (!reader_of(x) || x->parts->chunks.clm.empty())
        return -1;
    const std::string &clm = x->parts->chunks.clm;
    *text = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(clm.size() + 1)));
    if (!*text)
        return -1;
    std::memcpy(*text, clm.c_str(), clm.size() + 1);
    return 0;
}

long readcallback_method(t_jsoundfile *x, t_asyncfile_params *request)
{
    return readcallback(x, request);
}

void *jsoundfile_new()
{
    // The format manager is shared by all objects, so only a creation that finds none sets it up.
    if (!soundformats_manager())
        jsoundfile_initformats();
    auto *x = static_cast<t_jsoundfile *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    // The methods reach through parts without checking it, so it has to exist from creation until
    // jsoundfile_free.
    x->parts = new jsoundfile_parts;
    x->format = jsoundfile_code_flac;
    x->dither = 0;
    x->quantization = 0;
    return x;
}

void jsoundfile_free(t_jsoundfile *x)
{
    // Must precede the delete, because closing works on the parts.
    jsoundfile_close(x);
    delete x->parts;
    x->parts = nullptr;
}

// The cast drops the function's signature, so callers have to pass exactly its native argument
// types.
template <typename F>
void add(t_class *c, F f, const char *name)
{
    class_addmethod(c, fn_cast<method>(f), name, ATOM_PRIVATE, 0);
}

} // namespace

// Returns the object to having no file; pointers are nulled as they are released, so it can be
// called again.
long jsoundfile_close(t_jsoundfile *x)
{
    if (x->async)
        asyncfile_close(x->async);
    x->async = nullptr;
    jsoundfile_parts &p = *x->parts;
    // Each source holds a plain pointer to the next: resampler to transport, transport to reader
    // source, reader source to reader. Releasing them from the outside in keeps any from pointing
    // at a destroyed one.
    p.resampler.reset();
    p.transport.reset();
    p.readerSource.reset();
    p.reader.reset();
    p.writer.reset();
    p.file.reset();
    p.playBuffer.reset();
    p.channelInfo.reset();
    p.chunks = sound_chunks{};
    x->markers = nullptr;
    // Only after the reader is gone, since its stream reads straight from this memory.
    sysmem_freeptr(x->copy);
    x->copy = nullptr;
    x->copysize = 0;
    return 0;
}

long jsoundfile_openfile(t_jsoundfile *x, short path, const char *name)
{
    // Cleared before the transport stops: jsoundfile_playsamples takes a stopped transport on an
    // open object for the end of play and would call the callback.
    x->open = 0;
    if (x->parts->transport)
        x->parts->transport->stop();
    jsoundfile_close(x);
    if (!name || !*name)
        return -1;
    // A negative path marks a name resolved to a system path, which the toolkit opens itself.
    // Nothing is opened here, so a missing file shows up only when the reader is made.
    if (path < 0) {
        char full[MAX_PATH_CHARS];
        if (path_toabsolutesystempath(path, name, full) != 0)
            return -1;
        x->parts->file = std::make_unique<juce::File>(juce::String::fromUTF8(full));
        return 0;
    }
    t_filehandle f = nullptr;
    if (path_opensysfile(name, path, &f, PATH_READ_PERM) != 0)
        return -1;
    t_ptr_uint length = 0;
    char *bytes = nullptr;
    // Both the length and the bytes are needed; if either call fails, any buffer already handed
    // out is freed below.
    const bool read = sysfile_geteof(f, &length) == 0 && sysfile_readtoptr(f, &bytes) == 0;
    sysfile_close(f);
    if (!read) {
        sysmem_freeptr(bytes);
        return -1;
    }
    x->copy = bytes;
    x->copysize = length;
    return 0;
}

long jsoundfile_open(t_jsoundfile *x, short path, const char *name, long channels, long buffersize)
{
    return open_impl(x, getreaderforfile(x, path, name, false), channels, buffersize);
}

// Channels -1 and buffer size 0 open the file without a playback chain. The object still owns the
// returned reader.
juce::AudioFormatReader *jsoundfile_reopen(t_jsoundfile *x, const char *name, short path)
{
    return jsoundfile_open(x, path, name, -1, 0) == 0 ? reader_of(x) : nullptr;
}

extern "C" void jsoundfile_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("jsoundfile", fn_cast<method>(jsoundfile_new), fn_cast<method>(jsoundfile_free),
                           sizeof(t_jsoundfile), nullptr, 0);
    add(c, jsoundfile_open, "open");
    add(c, jsoundfile_openraw, "openraw");
    add(c, jsoundfile_close, "close");
    add(c, jsoundfile_preparetowrite, "preparetowrite");
    add(c, jsoundfile_finishwriting, "finishwriting");
    add(c, readfloats, "readfloats");
    add(c, jsoundfile_writeraw, "writeraw");
    add(c, jsoundfile_writefloats, "writefloats");
    add(c, jsoundfile_resetwriteposition, "resetwriteposition");
    add(c, setsr, "sr");
    add(c, getsr, "getsr");
    add(c, setformat, "format");
    add(c, getformat, "getformat");
    add(c, setchannelcount, "channelcount");
    add(c, getchannelcount, "getchannelcount");
    add(c, getlength, "getlength");
    add(c, getlength64, "getlength64");
    add(c, setbitspersample, "bitspersample");
    add(c, getbitspersample, "getbitspersample");
    add(c, setisfloatdata, "isfloatdata");
    add(c, getisfloatdata, "getisfloatdata");
    add(c, instrument<0>, "getsustainloopmode");
    add(c, instrument<1>, "getsustainloopstart");
    add(c, instrument<2>, "getsustainloopend");
    add(c, instrument<3>, "getreleaseloopmode");
    add(c, instrument<4>, "getreleaseloopstart");
    add(c, instrument<5>, "getreleaseloopend");
    add(c, instrument<6>, "getbasepitch");
    add(c, instrument<7>, "getdetune");
    add(c, instrument<8>, "getlowpitch");
    add(c, instrument<9>, "gethighpitch");
    add(c, instrument<10>, "getlowvelocity");
    add(c, instrument<11>, "gethighvelocity");
    add(c, instrument<12>, "getgain");
    add(c, searchmarkers, "searchmarkers");
    add(c, getclmstring, "getclmstring");
    add(c, jsoundfile_start, "start");
    add(c, jsoundfile_stop, "stop");
    add(c, jsoundfile_pause, "pause");
    add(c, jsoundfile_resume, "resume");
    add(c, jsoundfile_loop, "loop");
    add(c, jsoundfile_speed, "speed");
    add(c, jsoundfile_getposition, "getposition");
    add(c, jsoundfile_preparetoplay, "preparetoplay");
    add(c, jsoundfile_playsamples, "playsamples");
    add(c, jsoundfile_setcallback, "setcallback");
    add(c, readcallback_method, "readcallback");
    add(c, jsoundfile_writecallback, "writecallback");
    add(c, jsoundfile_writestatus, "writestatus");
    add(c, jsoundfile_writeformatcanloop, "writeformatcanloop");
    add(c, jsoundfile_getwriteabletypes, "getwriteabletypes");
    add(c, jsoundfile_rewriteloop, "rewriteloop");
    add(c, jsoundfile_applyramps, "applyramps");
    class_addattr(c, attr_offset_new("forcefloat", gensym("char"), 0, nullptr, nullptr, offsetof(t_jsoundfile, forcefloat)));
    class_addattr(c, attr_offset_new("dither", gensym("long"), 0, nullptr, nullptr, offsetof(t_jsoundfile, dither)));
    class_addattr(c, attr_offset_new("quantization", gensym("long"), 0, nullptr, nullptr,
                                     offsetof(t_jsoundfile, quantization)));
    class_register(gensym("nobox"), c);
    // Set last, as it is also the mark that makes later calls return at once.
    s_class = c;
}
