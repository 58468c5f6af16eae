// A plain orange picture written as a PNG file, for the lessons' covers.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <string>

namespace zov_test {

// Writes it at the path (whose folder exists); false when it cannot.
inline bool write_cover_picture(const std::string &path, int width, int height)
{
    juce::Image picture(juce::Image::ARGB, width, height, true);
    picture.clear(picture.getBounds(), juce::Colours::orange);
    const juce::File file(juce::String::fromUTF8(path.c_str()));
    file.deleteFile();
    juce::FileOutputStream out(file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream(picture, out);
}

}
