// Pixel data in caller memory.
#include "graphics/draw/raw_image.h"

#include <cstdlib>
#include <cstring>

namespace {

// Wraps a block of pixel memory as JUCE image data and gives it back through a release function.
// RawImageType::create and clone allocate their own block and pass standard_free, while other
// callers bring memory and a release of their own. JUCE reaches the pixels through
// initialiseBitmapData or a software renderer.
void standard_free(void *p)
{
    std::free(p);
}

int stride_of(juce::Image::PixelFormat format)
{
    return format == juce::Image::RGB ? 3 : 4;
}

}

RawImage::RawImage(juce::Image::PixelFormat format, int width, int height, int pixel_stride_, int line_stride_,
                   juce::uint8 *pixels_, raw_release release_, void *release_arg_)
    : juce::ImagePixelData(format, width, height), pixel_stride(pixel_stride_), line_stride(line_stride_),
      pixels(pixels_), release(release_), release_arg(release_arg_)
{
}

// release gets release_arg, not the pixel pointer; a null release leaves the memory to its owner.
RawImage::~RawImage()
{
    if (release)
        release(release_arg);
}

std::unique_ptr<juce::LowLevelGraphicsContext> RawImage::createLowLevelContext()
{
    // Sent up front because drawing through the context will change the pixels.
    sendDataChangeMessage();
    return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer>(juce::Image(this));
}

juce::ImagePixelData::Ptr RawImage::clone()
{
    auto size = static_cast<size_t>(line_stride) * static_cast<size_t>(height);
    // At least one byte is asked for, since malloc(0) may return null.
    auto *copy = static_cast<juce::uint8 *>(std::malloc(size ? size : 1));
    for (int y = 0; y < height; ++y)
        std::memcpy(copy + static_cast<size_t>(y) * line_stride, pixels + static_cast<size_t>(y) * line_stride,
                    static_cast<size_t>(line_stride));
    // The copy is both the pixels and the release argument, so freeing it leaves the source's
    // memory alone.
    return *new RawImage(pixelFormat, width, height, pixel_stride, line_stride, copy, standard_free, copy);
}

std::unique_ptr<juce::ImageType> RawImage::createType() const
{
    return std::make_unique<RawImageType>();
}

void RawImage::initialiseBitmapData(juce::Image::BitmapData &data, int x, int y,
                                    juce::Image::BitmapData::ReadWriteMode mode)
{
    // With 4-byte pixels and 40-byte lines, (2, 1) starts at 8 + 40 = 48, and size covers what
    // remains from there.
    auto offset = static_cast<size_t>(x) * pixel_stride + static_cast<size_t>(y) * line_stride;
    data.data = pixels + offset;
    data.size = static_cast<size_t>(line_stride) * height - offset;
    data.pixelFormat = pixelFormat;
    data.lineStride = line_stride;
    data.pixelStride = pixel_stride;
    if (mode != juce::Image::BitmapData::readOnly)
        sendDataChangeMessage();
}

juce::ImagePixelData::Ptr RawImageType::create(juce::Image::PixelFormat format, int width, int height,
                                               bool clear) const
{
    int stride = stride_of(format);
    auto size = static_cast<size_t>(stride) * width * height;
    auto *memory = static_cast<juce::uint8 *>(clear ? std::calloc(size ? size : 1, 1) : std::malloc(size ? size : 1));
    return *new RawImage(format, width, height, stride, stride * width, memory, standard_free, memory);
}
