// The sketch image's pixel arithmetic on rows of 32-bit pixels (byte 0
// blue, 1 green, 2 red, 3 alpha), apart from locking and messages.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zov_scripted {

struct pixels {
    unsigned char *data;
    int width;
    int height;
    std::ptrdiff_t stride;

    unsigned char *row(int y) const noexcept { return data + y * stride; }
    unsigned char *at(int x, int y) const noexcept { return row(y) + 4 * x; }
};

/** The widest loops taken, in pixels at a time: 8 (AVX2), 4 (SSE2) or 0
    (plain); more than the machine has is not taken. Lets tests reach every
    loop; the machine's best is the default. */
void set_widest_pixel_loop(int pixels) noexcept;

/** Clamped to 0..1, times 255, truncated. */
int float_to_byte(float v) noexcept;
/** The byte of a channel name ("blue" 0, "green" 1, "red" 2, "alpha" 3), or -1. */
int channel_byte(const char *name) noexcept;

void fill_word(const pixels &p, uint32_t word) noexcept;
void fill_channel(const pixels &p, int channel, unsigned char value) noexcept;

struct chroma_key {
    float red, green, blue, tolerance, fade, min_alpha, max_alpha;
};
void alphachroma(const pixels &p, const chroma_key &key) noexcept;

void premultiply(const pixels &p) noexcept;
void unpremultiply(const pixels &p) noexcept;
/** One unpremultiplied pixel from a stored one. */
void unpremultiply_pixel(const unsigned char *in, unsigned char *out) noexcept;

void flip(const pixels &p, bool horizontal, bool vertical) noexcept;
void adjust_channel(const pixels &p, int channel, float scale, float offset) noexcept;

// A region copy between images: positions and sizes as the caller gives
// them, in source units (half the rendering for a double-size source).
struct region {
    long dst_x, dst_y, src_x, src_y, src_width, src_height;
};
// What is copied after clipping, or nothing (width or height 0).
struct clipped {
    long dst_x, dst_y, src_x, src_y, width, height;
};
clipped clip_region(region r, long src_w, long src_h, long dst_w, long dst_h) noexcept;

enum class source_kind {
    image,      // another sketch image: words as stored
    rendering,  // a rendering at its own size
    rendering2x // a rendering at twice the size, read as 2 x 2 averages
};
enum class copy_mode {
    copy,  // copypixels
    blend, // blendpixels
    plain  // creation from a rendering: no blending, alpha kept (averaged)
};
void copy_region(const pixels &src, source_kind kind, const pixels &dst, const clipped &c, copy_mode mode,
                 float alpha) noexcept;

void copy_channel(const pixels &src, int src_channel, const pixels &dst, int dst_channel, bool invert, bool blend,
                  float alpha) noexcept;

}
