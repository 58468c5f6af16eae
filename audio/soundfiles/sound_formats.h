// The one audio format manager of the process and the two tables between a
// format's name, its four-character type code and the format: made by the
// first sound file object, read from any thread afterwards.
#pragma once

#include "zov/types.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>

// Type codes, first character in the top byte.
constexpr uint32_t soundformat_code(const char (&c)[5])
{
    return static_cast<uint32_t>(static_cast<unsigned char>(c[0])) << 24 |
           static_cast<uint32_t>(static_cast<unsigned char>(c[1])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(c[2])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(c[3]));
}

extern "C" {
// Builds the manager and the tables, replacing earlier ones.
void jsoundfile_initformats(void);
// 1 with the code of the first extension whose type is among the kind's types.
long jsoundfile_matchextension(const juce::StringArray *extensions, long count, const uint32_t *types,
                               uint32_t *code);
}

// Null before the first sound file object.
juce::AudioFormatManager *soundformats_manager();
// 0 when the name has none.
uint32_t soundformats_code_for_name(const juce::String &name);
juce::AudioFormat *soundformats_format_for_code(uint32_t code);
// The writer for a code; it owns the stream when made, else the stream stays
// with the caller. Raw writers start big-endian.
juce::AudioFormatWriter *soundformats_make_writer(uint32_t code, juce::OutputStream *stream, double rate,
                                                  unsigned int channels, int bits, bool floatData);
bool soundformats_can_loop_record(const juce::AudioFormat *format);
// False for writers that cannot restart.
bool soundformats_reset_write_position(juce::AudioFormatWriter *writer);

// Frames as floats: integers scaled by 2^-31, silence outside the file,
// destination channels past the file's copies of its last one.
bool soundformats_read_some_if_not_all(juce::AudioFormatReader &reader, float *const *dest, int channels,
                                       juce::int64 start, int count);
