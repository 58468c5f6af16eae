// A surface's pixels held for one operation and let go on every path, and
// the view of them as rows of 32-bit words (0xAARRGGBB, little-endian).
#pragma once

#include "zov/jgraphics.h"

#include <cstddef>
#include <cstdint>

namespace zov_scripted {

class pixel_lock {
public:
    /** Locks the whole surface; a null surface or a failed lock gives no pixels. */
    pixel_lock(t_jsurface *surface, bool readonly) noexcept;
    ~pixel_lock();
    pixel_lock(const pixel_lock &) = delete;
    pixel_lock &operator=(const pixel_lock &) = delete;

    /** True when pixels are held and each is 4 bytes. */
    bool ok() const noexcept { return data_ && pixel_stride_ == 4; }
    int width() const noexcept { return width_; }
    int height() const noexcept { return height_; }
    std::ptrdiff_t stride() const noexcept { return line_stride_; }
    unsigned char *row(int y) const noexcept { return data_ + static_cast<std::ptrdiff_t>(y) * line_stride_; }
    uint32_t *words(int y) const noexcept { return reinterpret_cast<uint32_t *>(row(y)); }

private:
    t_jsurface *surface_;
    bool readonly_;
    unsigned char *data_ = nullptr;
    int line_stride_ = 0;
    int pixel_stride_ = 0;
    int width_ = 0;
    int height_ = 0;
};

}
