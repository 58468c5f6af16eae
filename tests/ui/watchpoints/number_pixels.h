// What the Watchpoints window's tests read of its pictures.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdlib>

namespace zov_test {

// Pixels of the colour (on 0 to 255, within 5) in the image's leftmost 24
// columns: the number cells.
inline int number_pixels(const juce::Image &image, int r, int g, int b)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < 24 && x < image.getWidth(); ++x) {
            const juce::Colour px = image.getPixelAt(x, y);
            n += std::abs(px.getRed() - r) < 6 && std::abs(px.getGreen() - g) < 6 && std::abs(px.getBlue() - b) < 6;
        }
    return n;
}

}
