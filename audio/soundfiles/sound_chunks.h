// The chunks the toolkit's readers drop or read differently: AIFF "INST"
// and "MARK" (as records with host-order fields) and the text of a WAV
// "clm " chunk.
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>
#include <vector>

struct sound_chunks {
    // 28 bytes: the chunk header, then the instrument fields, 16-bit ones in host order.
    std::vector<unsigned char> instrument;
    // The chunk header, a 16-bit count, then per marker a 16-bit id, a 32-bit
    // position (host order) and the padded name.
    std::vector<unsigned char> markers;
    std::string clm;
};

// Reads the stream from its start; what is missing stays empty.
sound_chunks soundchunks_read(juce::InputStream &stream);
// The position of the first marker with the id, 0 without one.
uint32_t soundchunks_find_marker(const unsigned char *markers, int16_t id);
