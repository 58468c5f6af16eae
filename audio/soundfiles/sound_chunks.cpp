/*
 * Collects instrument and marker chunks from AIFF or AIFF-C files and "clm " text from WAV files.
 * soundchunks_read walks the chunk list and turns big-endian fields into the machine's own order,
 * while the 8 header bytes stay as they are in the file. soundchunks_find_marker later walks the
 * marker block, so its steps must match the layout markers_of builds.
 */
#include "audio/soundfiles/sound_chunks.h"

#include <cstring>

namespace {

uint32_t big32(const unsigned char *p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

uint32_t little32(const unsigned char *p)
{
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

void put16(unsigned char *p, uint16_t v)
{
    // memcpy allows any address, as the fields are not always aligned for their type.
    std::memcpy(p, &v, 2);
}

void put32(unsigned char *p, uint32_t v)
{
    std::memcpy(p, &v, 4);
}

std::vector<unsigned char> instrument_of(const unsigned char *header, const std::vector<unsigned char> &body)
{
    // Six single bytes and seven 16-bit values make 20 bytes; with the header the result has 28.
    if (body.size() < 20)
        return {};
    std::vector<unsigned char> out(28);
    std::memcpy(out.data(), header, 8);
    std::memcpy(out.data() + 8, body.data(), 6);
    for (int i = 0; i < 7; ++i)
        put16(out.data() + 14 + 2 * i, static_cast<uint16_t>(body[6 + 2 * i] << 8 | body[7 + 2 * i]));
    return out;
}

// Markers whose name runs past the chunk end the list there.
std::vector<unsigned char> markers_of(const unsigned char *header, const std::vector<unsigned char> &body)
{
    if (body.size() < 2)
        return {};
    std::vector<unsigned char> out(header, header + 8);
    out.resize(10);
    size_t at = 2;
    uint16_t kept = 0;
    const uint16_t count = static_cast<uint16_t>(body[0] << 8 | body[1]);
    for (uint16_t k = 0; k < count && at + 7 <= body.size(); ++k) {
        const size_t name = body[at + 6];
        // The length byte and the name together take an even number of bytes: a 3-letter name
        // makes a record of 10 bytes, a 4-letter name 12 with a pad.
        const size_t length = 7 + name + ((name & 1) ? 0 : 1);
        if (at + 7 + name > body.size())
            break;
        const size_t base = out.size();
        out.resize(base + length, 0);
        put16(out.data() + base, static_cast<uint16_t>(body[at] << 8 | body[at + 1]));
        put32(out.data() + base + 2, big32(body.data() + at + 2));
        std::memcpy(out.data() + base + 6, body.data() + at + 6, 1 + name);
        at += length;
        ++kept;
    }
    // Stores the number of markers kept, not the number the file claims, so that a later walk
    // stays inside the block.
    put16(out.data() + 8, kept);
    return out;
}

} // namespace

sound_chunks soundchunks_read(juce::InputStream &stream)
{
    sound_chunks found;
    unsigned char head[12];
    if (!stream.setPosition(0) || stream.read(head, 12) != 12)
        return found;
    const bool aiff = !std::memcmp(head, "FORM", 4) && (!std::memcmp(head + 8, "AIFF", 4) || !std::memcmp(head + 8, "AIFC", 4));
    const bool wav = !std::memcmp(head, "RIFF", 4) && !std::memcmp(head + 8, "WAVE", 4);
    if (!aiff && !wav)
        return found;
    const juce::int64 total = stream.getTotalLength();
    juce::int64 at = 12;
    unsigned char chunk[8];
    while (at + 8 <= total && stream.setPosition(at) && stream.read(chunk, 8) == 8) {
        const juce::int64 size = aiff ? big32(chunk + 4) : little32(chunk + 4);
        const bool inst = aiff && !std::memcmp(chunk, "INST", 4);
        const bool mark = aiff && !std::memcmp(chunk, "MARK", 4);
        const bool clm = wav && !std::memcmp(chunk, "clm ", 4);
        // A size reaching past the end of the stream is not believed, which also bounds the
        // allocation. If a chunk type occurs twice, the later one replaces the earlier.
        if ((inst || mark || clm) && size <= total - at - 8) {
            std::vector<unsigned char> body(static_cast<size_t>(size));
            if (stream.read(body.data(), static_cast<int>(size)) != static_cast<int>(size))
                break;
            if (inst)
                found.instrument = instrument_of(chunk, body);
            else if (mark)
                found.markers = markers_of(chunk, body);
            else
                found.clm.assign(reinterpret_cast<const char *>(body.data()), strnlen(reinterpret_cast<const char *>(body.data()), body.size()));
        }
        // Odd chunks are followed by a pad byte: size 5 moves on by 14.
        at += 8 + size + (size & 1);
    }
    return found;
}

// Gives 0 both for no match and for null, the same as for a marker at frame 0. A pointer that
// isn't null must lead to at least the 10 bytes of header and count.
uint32_t soundchunks_find_marker(const unsigned char *markers, int16_t id)
{
    if (!markers)
        return 0;
    uint16_t count;
    std::memcpy(&count, markers + 8, 2);
    const unsigned char *p = markers + 10;
    for (uint16_t k = 0; k < count; ++k) {
        int16_t mid;
        uint32_t position;
        std::memcpy(&mid, p, 2);
        std::memcpy(&position, p + 2, 4);
        if (mid == id)
            return position;
        const size_t name = p[6];
        p += 7 + name + ((name & 1) ? 0 : 1);
    }
    return 0;
}
