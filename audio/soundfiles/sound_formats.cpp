/*
 * Builds the process's JUCE format manager and two lookup tables, from format name to type code
 * and from type code to format, then answers queries and makes writers from them.
 * jsoundfile_initformats fills all three, and until it has run the lookups report nothing found.
 * The tables hold plain pointers to formats that the manager owns, so a format found by code lives
 * no longer than the manager. Nothing here locks, so initialisation has to finish before other
 * threads look anything up. FLAC and Ogg Vorbis are registered through wrappers that ask for their
 * codec library only when a stream or a writer needs it.
 */
#include "audio/soundfiles/sound_formats.h"

#include "audio/soundfiles/codec_library.h"
#include "audio/soundfiles/loop_writers.h"
#include "audio/soundfiles/raw_format.h"
#include "core/path/files/fileformat.h"

#include "zov/fileformat.h"
#include "zov/hashtab.h"
#include "zov/quittask.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstring>
#include <initializer_list>
#include <memory>

namespace {

// Whether the stream starts with one of the tags; the stream goes back to
// where it was. Streams of other formats then open no codec library.
bool starts_with(juce::InputStream *stream, std::initializer_list<const char *> tags)
{
    // A null stream and one with fewer than four bytes left match no tag.
    if (!stream)
        return false;
    const juce::int64 at = stream->getPosition();
    char head[4] = {};
    const int got = stream->read(head, 4);
    stream->setPosition(at);
    for (const char *tag : tags)
        if (got == 4 && std::memcmp(head, tag, 4) == 0)
            return true;
    return false;
}

// The codecs' formats offer nothing until their library opens.
class LateFlacAudioFormat : public juce::FlacAudioFormat {
public:
    juce::AudioFormatReader *createReaderFor(juce::InputStream *stream, bool deleteStream) override
    {
        // libFLAC skips an ID3 tag before the stream's own.
        if (starts_with(stream, {"fLaC", "ID3\x02", "ID3\x03", "ID3\x04"}) && codec_library_flac())
            return juce::FlacAudioFormat::createReaderFor(stream, deleteStream);
        // The base class is not called on this path, so the stream has to be deleted here when the
        // caller handed that duty over.
        if (deleteStream)
            delete stream;
        return nullptr;
    }

    juce::AudioFormatWriter *createWriterFor(juce::OutputStream *stream, double rate, unsigned int channels,
                                             int bits, const juce::StringPairArray &metadata, int quality) override
    {
        // A null result leaves the stream with the caller, as JUCE expects of a writer that could
        // not be made.
        return codec_library_flac()
                   ? juce::FlacAudioFormat::createWriterFor(stream, rate, channels, bits, metadata, quality)
                   : nullptr;
    }
};

class LateOggVorbisAudioFormat : public juce::OggVorbisAudioFormat {
public:
    juce::AudioFormatReader *createReaderFor(juce::InputStream *stream, bool deleteStream) override
    {
        // The tag test comes first, so a stream of another kind never triggers the library's
        // opening.
        if (starts_with(stream, {"OggS"}) && codec_library_vorbis())
            return juce::OggVorbisAudioFormat::createReaderFor(stream, deleteStream);
        if (deleteStream)
            delete stream;
        return nullptr;
    }

    juce::AudioFormatWriter *createWriterFor(juce::OutputStream *stream, double rate, unsigned int channels,
                                             int bits, const juce::StringPairArray &metadata, int quality) override
    {
        return codec_library_vorbis()
                   ? juce::OggVorbisAudioFormat::createWriterFor(stream, rate, channels, bits, metadata, quality)
                   : nullptr;
    }
};

std::unique_ptr<juce::AudioFormatManager> s_manager;
hashtab *s_name_to_code = nullptr;
hashtab *s_code_to_format = nullptr;

// Turns a code into a key for a table that is keyed by symbol pointers. The result is only a
// number in pointer form and must not be dereferenced; storing and looking up both have to go
// through here.
symbol *code_key(uint32_t code)
{
    return reinterpret_cast<symbol *>(static_cast<uintptr_t>(code));
}

void delete_formatmanager()
{
    s_manager.reset();
}

} // namespace

// The extensions' order decides, not that of the types: if the extensions map to A then B and the
// types list B then A, the code is A. An extension without a type gives 0 and is passed over.
// Without a match, *code keeps its old value.
extern "C" long jsoundfile_matchextension(const juce::StringArray *extensions, long count, const uint32_t *types,
                                          uint32_t *code)
{
    if (!extensions || !types || count <= 0)
        return 0;
    for (const juce::String &e : *extensions) {
        const uint32_t type = fileformat_suffixtotype(gensym(e.toRawUTF8()));
        for (long i = 0; i < count; ++i)
            if (type && type == types[i]) {
                if (code)
                    *code = type;
                return 1;
            }
    }
    return 0;
}

extern "C" void jsoundfile_initformats(void)
{
    // Tested before the assignment below, so that building again while a manager exists installs
    // no second quit task.
    if (!s_manager)
        quittask_install(reinterpret_cast<method>(delete_formatmanager), nullptr);
    s_manager = std::make_unique<juce::AudioFormatManager>();
    // The manager takes ownership of each format, and true makes WAV its default. The loop below
    // visits the formats in this order.
    s_manager->registerFormat(new LoopWavAudioFormat, true);
    s_manager->registerFormat(new LoopAiffAudioFormat, false);
    s_manager->registerFormat(new LateFlacAudioFormat, false);
    s_manager->registerFormat(new LateOggVorbisAudioFormat, false);
    s_manager->registerFormat(new ORVRawAudioFormat, false);

    s_name_to_code = hashtab_new(7);
    s_code_to_format = hashtab_new(7);
    long count = 0;
    uint32_t *types = nullptr;
    filekind_getfiletypes(gensym("audiofile"), &count, &types, nullptr);
    for (juce::AudioFormat *f : *s_manager) {
        uint32_t code = 0;
        const juce::StringArray extensions = f->getFileExtensions();
        // A format whose extensions match no audio file type stays in the manager but gets no
        // entry in either table.
        if (!jsoundfile_matchextension(&extensions, count, types, &code))
            continue;
        hashtab_storelong(s_name_to_code, gensym(f->getFormatName().toRawUTF8()), code);
        hashtab_storeflags(s_code_to_format, code_key(code), f, CONTAINER_FLAG_REF);
    }
    sysmem_freeptr(types);
}

juce::AudioFormatManager *soundformats_manager()
{
    return s_manager.get();
}

uint32_t soundformats_code_for_name(const juce::String &name)
{
    t_atom_long code = 0;
    // Zero can stand for "not found" because only nonzero types are ever stored.
    if (!s_name_to_code || hashtab_lookuplong(s_name_to_code, gensym(name.toRawUTF8()), &code) != 0)
        return 0;
    return static_cast<uint32_t>(code);
}

juce::AudioFormat *soundformats_format_for_code(uint32_t code)
{
    void *format = nullptr;
    if (!s_code_to_format || hashtab_lookup(s_code_to_format, code_key(code), &format) != 0)
        return nullptr;
    return static_cast<juce::AudioFormat *>(format);
}

// Raw and AIFF formats have their own entry point that accepts floatData; for the others the flag
// is not passed on. No metadata is written. With no format for the code, the stream is left
// untouched.
juce::AudioFormatWriter *soundformats_make_writer(uint32_t code, juce::OutputStream *stream, double rate,
                                                  unsigned int channels, int bits, bool floatData)
{
    juce::AudioFormat *format = soundformats_format_for_code(code);
    if (!format)
        return nullptr;
    const juce::StringPairArray none;
    if (code == soundformat_code("DATA"))
        if (auto *raw = dynamic_cast<ORVRawAudioFormat *>(format))
            return raw->createWriterForFloat(stream, rate, channels, bits, none, 0, floatData);
    if (code == soundformat_code("AIFF"))
        if (auto *aiff = dynamic_cast<LoopAiffAudioFormat *>(format))
            return aiff->createWriterForFloat(stream, rate, channels, bits, none, 0, floatData);
    // The quality index is 1 only for the code "WF64", which packs to 0x57463634.
    return format->createWriterFor(stream, rate, channels, bits, none, code == soundformat_code("WF64") ? 1 : 0);
}

bool soundformats_can_loop_record(const juce::AudioFormat *format)
{
    // A dynamic_cast of a null pointer gives null, so a null format answers false.
    return dynamic_cast<const LoopWavAudioFormat *>(format) || dynamic_cast<const LoopAiffAudioFormat *>(format);
}

bool soundformats_reset_write_position(juce::AudioFormatWriter *writer)
{
    auto *w = dynamic_cast<LoopRecordWriter *>(writer);
    return w && w->resetWritePosition();
}

bool soundformats_read_some_if_not_all(juce::AudioFormatReader &reader, float *const *dest, int channels,
                                       juce::int64 start, int count)
{
    // An empty request counts as success and leaves the destination as it was.
    if (count <= 0 || channels <= 0)
        return true;
    // JUCE reads through int pointers whatever the sample type, so the float buffers serve as
    // 32-bit storage for either kind.
    auto *const *words = reinterpret_cast<int *const *>(dest);
    if (!reader.read(words, channels, start, count, true))
        return false;
    // Integer readers have left full-scale 32-bit integers in the buffers, converted here in
    // place: 1073741824 becomes 0.5 and -2147483648 becomes -1. Floating-point readers have
    // already stored floats, which a conversion would ruin. Null channels are skipped.
    if (!reader.usesFloatingPointData)
        for (int c = 0; c < channels; ++c)
            if (dest[c])
                juce::FloatVectorOperations::convertFixedToFloat(dest[c], words[c], 1.0f / 2147483648.0f, count);
    return true;
}
