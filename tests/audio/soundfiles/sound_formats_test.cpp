/*
 * Checks how file extensions lead to a four-character type code, and in which order the manager
 * offers a stream to its formats. Both tests run on the shared fixture, whose suite set-up
 * registers the extension rows that the matching looks up. The order matters because the raw
 * format accepts any bytes: it has to come last, or it would take files that belong to the others.
 */
#include "audio/soundfiles/sound_formats.h"

#include "audio/soundfiles/soundfile_fixture.h"

namespace {

using namespace zov_test;
using SoundFormatsTest = soundfile_test;

TEST_F(SoundFormatsTest, the_first_extension_of_the_kind_gives_the_code)
{
    // The types that make up the kind. An extension counts only if its registered code is in this
    // list, so ".flac" is passed over although it has a code.
    const uint32_t types[] = {code("WAVE"), code("AIFF")};
    const struct {
        juce::StringArray extensions;
        long found;
        const char *expected;
    } cases[] = {
        {juce::StringArray(".wav", ".aif"), 1, "WAVE"},
        {juce::StringArray(".bwf", ".aiff", ".wav"), 1, "AIFF"}, // ".bwf" has no type
        {juce::StringArray(".flac"), 0, "    "},                 // a type, not of the kind
        {juce::StringArray(), 0, "    "},
    };
    for (const auto &c : cases) {
        // Starts as four spaces, which is also the value expected when nothing matches.
        uint32_t found = code("    ");
        EXPECT_EQ(jsoundfile_matchextension(&c.extensions, 2, types, &found), c.found)
            << c.extensions.joinIntoString(" ");
        EXPECT_EQ(found, code(c.expected)) << c.extensions.joinIntoString(" ");
    }
    uint32_t none = 0;
    const juce::StringArray wav(".wav");
    EXPECT_EQ(jsoundfile_matchextension(&wav, 0, types, &none), 0) << "an empty type list matches nothing";
}

TEST_F(SoundFormatsTest, formats_are_tried_in_order_and_raw_takes_what_no_other_does)
{
    ASSERT_NE(soundformats_manager(), nullptr);
    const char *names[] = {"WAV file", "AIFF file", "FLAC file", "Ogg-Vorbis file", "ORV Raw file"};
    ASSERT_EQ(soundformats_manager()->getNumKnownFormats(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(soundformats_manager()->getKnownFormat(i)->getFormatName(), names[i]);
    // 64 equal bytes carry no signature of the first four formats, so the stream falls through to
    // the raw one.
    const std::vector<unsigned char> noise(64, 0x5a);
    std::unique_ptr<juce::AudioFormatReader> r(soundformats_manager()->createReaderFor(
        std::make_unique<juce::MemoryInputStream>(noise.data(), noise.size(), false)));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->getFormatName(), "ORV Raw file");
    EXPECT_EQ(soundformats_code_for_name("ORV Raw file"), code("DATA"));
    EXPECT_EQ(soundformats_code_for_name("no such format"), 0u);
    EXPECT_TRUE(soundformats_can_loop_record(soundformats_format_for_code(code("WAVE"))));
    EXPECT_TRUE(soundformats_can_loop_record(soundformats_format_for_code(code("AIFF"))));
    EXPECT_FALSE(soundformats_can_loop_record(soundformats_format_for_code(code("FLAC"))));
    EXPECT_FALSE(soundformats_can_loop_record(soundformats_format_for_code(code("DATA"))));
    // A code that no format answers to gives null.
    EXPECT_EQ(soundformats_format_for_code(code("WF64")), nullptr);
}

} // namespace
