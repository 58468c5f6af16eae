/*
 * Locks all of a surface's pixels on construction and gives them back on destruction, with the
 * locking call and its unlocking partner both chosen by the same read-only flag.
 */
#include "graphics/scripted/pixel_lock.h"

namespace zov_scripted {

pixel_lock::pixel_lock(t_jsurface *surface, bool readonly) noexcept : surface_(surface), readonly_(readonly)
{
    if (!surface_)
        return;
    width_ = jgraphics_image_surface_get_width(surface_);
    height_ = jgraphics_image_surface_get_height(surface_);
    data_ = readonly_ ? jgraphics_image_surface_lockpixels_readonly(surface_, 0, 0, width_, height_, &line_stride_,
                                                                     &pixel_stride_)
                      : jgraphics_image_surface_lockpixels(surface_, 0, 0, width_, height_, &line_stride_,
                                                           &pixel_stride_);
}

pixel_lock::~pixel_lock()
{
    // A null surface or a failed lock leaves data_ null, and then there is nothing to unlock.
    if (!data_)
        return;
    if (readonly_)
        jgraphics_image_surface_unlockpixels_readonly(surface_, data_);
    else
        jgraphics_image_surface_unlockpixels(surface_, data_);
}

}
