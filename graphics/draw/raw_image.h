// JUCE pixel data over memory a caller owns: the pixels are used in place
// and a release function is called when the last image lets go of them.
#pragma once

#include <juce_graphics/juce_graphics.h>

using raw_release = void (*)(void *);

class RawImage : public juce::ImagePixelData {
public:
    RawImage(juce::Image::PixelFormat format, int width, int height, int pixel_stride, int line_stride,
             juce::uint8 *pixels, raw_release release, void *release_arg);
    ~RawImage() override;

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override;
    juce::ImagePixelData::Ptr clone() override;
    std::unique_ptr<juce::ImageType> createType() const override;
    void initialiseBitmapData(juce::Image::BitmapData &data, int x, int y,
                              juce::Image::BitmapData::ReadWriteMode mode) override;

private:
    int pixel_stride;
    int line_stride;
    juce::uint8 *pixels;
    raw_release release;
    void *release_arg;
};

class RawImageType : public juce::ImageType {
public:
    juce::ImagePixelData::Ptr create(juce::Image::PixelFormat format, int width, int height,
                                     bool clear) const override;
    int getTypeID() const override { return 101; }
};
