// Pictures against the images kept beside their tests; ZOV_UPDATE_GOLDENS=1
// writes them anew (look at each before keeping it). A pixel is off when a
// channel differs by more than 2; a picture fails past 0.5 % of them off.
#pragma once

#include <juce_graphics/juce_graphics.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace zov_test {

inline std::filesystem::path source_folder(const char *relative)
{
    const char *src = std::getenv("ZOV_TEST_SOURCE_DIR");
    return std::filesystem::path(src ? src : ".") / relative;
}

inline std::filesystem::path golden_output_folder()
{
    const char *bin = std::getenv("ZOV_TEST_BINARY_DIR");
    std::filesystem::path out = std::filesystem::path(bin ? bin : ".") / "golden-output";
    std::filesystem::create_directories(out);
    return out;
}

inline void write_png(const juce::Image &image, const std::filesystem::path &file)
{
    juce::File f(file.string());
    f.deleteFile();
    juce::FileOutputStream out(f);
    juce::PNGImageFormat().writeImageToStream(image, out);
}

inline bool updating_goldens()
{
    const char *v = std::getenv("ZOV_UPDATE_GOLDENS");
    return v && std::string(v) == "1";
}

// Pixels of actual that differ from the golden folder/name.png by more than
// 2 in a channel, each marked red in difference when given; -1 when the
// golden is missing or of another size.
inline int golden_pixels_off(const juce::Image &actual, const std::filesystem::path &folder, const std::string &name,
                             juce::Image *difference = nullptr)
{
    juce::Image expected = juce::ImageFileFormat::loadFrom(juce::File((folder / (name + ".png")).string()));
    if (!expected.isValid() || expected.getBounds() != actual.getBounds())
        return -1;
    const int w = actual.getWidth(), h = actual.getHeight();
    if (difference)
        *difference = juce::Image(juce::Image::ARGB, w, h, true);
    int off = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            juce::Colour a = actual.getPixelAt(x, y), b = expected.getPixelAt(x, y);
            int most = std::max({std::abs(a.getRed() - b.getRed()), std::abs(a.getGreen() - b.getGreen()),
                                 std::abs(a.getBlue() - b.getBlue()), std::abs(a.getAlpha() - b.getAlpha())});
            if (most > 2) {
                ++off;
                if (difference)
                    difference->setPixelAt(x, y, juce::Colours::red);
            }
        }
    return off;
}

// Whether the picture matches its golden within the comparison's allowance.
inline bool matches_golden(const juce::Image &actual, const std::filesystem::path &folder, const std::string &name)
{
    const int off = golden_pixels_off(actual, folder, name);
    return off >= 0 && off * 200 <= actual.getWidth() * actual.getHeight();
}

// Compares (or, when updating, writes) one picture against folder/name.png;
// a failure leaves the picture and a map of the differing pixels in the
// build tree's golden-output folder.
inline void expect_matches_golden(const juce::Image &actual, const std::filesystem::path &folder, const std::string &name)
{
    const std::filesystem::path golden = folder / (name + ".png");
    if (updating_goldens()) {
        write_png(actual, golden);
        return;
    }
    juce::Image difference;
    const int off = golden_pixels_off(actual, folder, name, &difference);
    ASSERT_GE(off, 0) << golden << ": missing or of another size";
    if (off * 200 > actual.getWidth() * actual.getHeight()) {
        write_png(actual, golden_output_folder() / (name + "-actual.png"));
        write_png(difference, golden_output_folder() / (name + "-difference.png"));
        ADD_FAILURE() << name << ": " << off << " pixels differ; see " << golden_output_folder();
    }
}

}
