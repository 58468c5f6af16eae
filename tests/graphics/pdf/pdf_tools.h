// Reading back PDF files with poppler's tools: their text output, the page
// rasterised at 72 dpi (one pixel a point), and how far it is from a
// picture drawn by the toolkit.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace zov_test {

// The command's standard output (its arguments are our own temporary paths).
inline std::string run_output(const std::string &command)
{
    std::string out;
    if (FILE *p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

inline std::string pdf_info(const std::string &file)
{
    return run_output("pdfinfo '" + file + "' 2>/dev/null");
}

inline std::string pdf_text(const std::string &file)
{
    return run_output("pdftotext '" + file + "' - 2>/dev/null");
}

// The first page at 72 dpi; invalid when poppler cannot read the file.
inline juce::Image pdf_raster(const std::string &file)
{
    const std::string stem = file + ".raster";
    run_output("pdftoppm -r 72 -png -singlefile '" + file + "' '" + stem + "' 2>/dev/null");
    const juce::File png(stem + ".png");
    juce::Image image = juce::ImageFileFormat::loadFrom(png);
    png.deleteFile();
    return image;
}

// The share of pixels whose colour channels differ by more than the limit
// (both pictures seen over white); 1 when the sizes differ.
inline double share_off(const juce::Image &a, const juce::Image &b, int limit = 16)
{
    if (!a.isValid() || a.getBounds() != b.getBounds())
        return 1;
    long off = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x) {
            const juce::Colour p = juce::Colours::white.overlaidWith(a.getPixelAt(x, y));
            const juce::Colour q = juce::Colours::white.overlaidWith(b.getPixelAt(x, y));
            const int most = std::max({std::abs(p.getRed() - q.getRed()), std::abs(p.getGreen() - q.getGreen()),
                                       std::abs(p.getBlue() - q.getBlue())});
            off += most > limit;
        }
    return static_cast<double>(off) / (static_cast<double>(a.getWidth()) * a.getHeight());
}

}
