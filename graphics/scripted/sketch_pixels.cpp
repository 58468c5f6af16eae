#include "graphics/scripted/sketch_pixels.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define ZOV_SKETCH_AVX2 1
#define ZOV_AVX2 __attribute__((target("avx2")))
#endif

namespace zov_scripted {

namespace {

int machine_loop_width() noexcept
{
#ifdef ZOV_SKETCH_AVX2
    if (__builtin_cpu_supports("avx2"))
        return 8;
#endif
#ifdef __SSE2__
    return 4;
#else
    return 0;
#endif
}

std::atomic<int> &loop_width() noexcept
{
    static std::atomic<int> width{machine_loop_width()};
    return width;
}

// The widest loop a call may take: 8 (AVX2), 4 (SSE2) or 0 (plain).
int widest() noexcept
{
    return loop_width().load(std::memory_order_relaxed);
}

int clamp_byte(long v) noexcept
{
    return static_cast<int>(std::clamp(v, 0L, 255L));
}

float clamp01(float v) noexcept
{
    return std::clamp(v, 0.0f, 1.0f);
}

}

void set_widest_pixel_loop(int pixels) noexcept
{
    loop_width().store(std::min(pixels, machine_loop_width()), std::memory_order_relaxed);
}

int float_to_byte(float v) noexcept
{
    return static_cast<int>(clamp01(v) * 255.0f);
}

int channel_byte(const char *name) noexcept
{
    if (!name)
        return -1;
    if (!std::strcmp(name, "red"))
        return 2;
    if (!std::strcmp(name, "green"))
        return 1;
    if (!std::strcmp(name, "blue"))
        return 0;
    if (!std::strcmp(name, "alpha"))
        return 3;
    return -1;
}

void fill_word(const pixels &p, uint32_t word) noexcept
{
    for (int y = 0; y < p.height; ++y) {
        auto *w = reinterpret_cast<uint32_t *>(p.row(y));
        std::fill(w, w + p.width, word);
    }
}

void fill_channel(const pixels &p, int channel, unsigned char value) noexcept
{
    for (int y = 0; y < p.height; ++y) {
        unsigned char *b = p.row(y) + channel;
        for (int x = 0; x < p.width; ++x)
            b[4 * x] = value;
    }
}

namespace {

// The key's integer constants, bounded so that they fit the lanes.
struct chroma_rule {
    int R, G, B;
    // Distances run from 0 to 765: thresholds past that act alike.
    int e, h;
    int low, span;
    // (d - E) * 256 is below 2^18: a larger fade gives a quotient of 0 either
    // way, and no fade acts as a fade of 1 (no distance lies inside the band).
    int fade;
    float inverse;
    // (x * multiplier) >> shift is (x * 256) / fade for every x from 0 to
    // min(fade, 766): the multiplier is 2^(shift + 8) / fade rounded up, so
    // the excess is below x / 2^shift <= 766 / (1024 fade), short of the
    // 1 / fade the quotient needs to change. Products stay below 2^29.
    uint32_t multiplier;
    int shift;

    explicit chroma_rule(const chroma_key &key) noexcept
    {
        R = float_to_byte(key.red);
        G = float_to_byte(key.green);
        B = float_to_byte(key.blue);
        // Past 10^9 a tolerance or fade acts as any value past the distances
        // does; the bound keeps the conversion defined.
        const long E = static_cast<long>(std::min(std::abs(key.tolerance) * 256.0f, 1e9f));
        const long F = static_cast<long>(std::min(std::abs(key.fade) * 256.0f, 1e9f));
        e = static_cast<int>(std::min(E, 766L));
        h = static_cast<int>(std::min(E + F, 766L));
        low = float_to_byte(key.min_alpha);
        span = float_to_byte(key.max_alpha) - low;
        fade = static_cast<int>(std::clamp(F, 1L, 1L << 20));
        inverse = 1.0f / static_cast<float>(fade);
        shift = 10;
        while ((1 << (shift - 10)) < fade)
            ++shift;
        multiplier = static_cast<uint32_t>(((uint64_t{1} << (shift + 8)) + static_cast<uint64_t>(fade) - 1) /
                                           static_cast<uint64_t>(fade));
    }

    // One formula over every distance: x = clamp(d - E, 0, F) gives step 0
    // at or below the tolerance and 256 (the maximum alpha) past the band.
    int alpha(int d) const noexcept
    {
        const auto x = static_cast<uint32_t>(std::clamp(d - e, 0, fade));
        const int step = static_cast<int>((x * multiplier) >> shift);
        return low + ((step * span) >> 8);
    }

    uint32_t keyed(uint32_t v) const noexcept
    {
        const int dr = static_cast<int>((v >> 16) & 255) - R;
        const int dg = static_cast<int>((v >> 8) & 255) - G;
        const int db = static_cast<int>(v & 255) - B;
        const int d = (dr < 0 ? -dr : dr) + (dg < 0 ? -dg : dg) + (db < 0 ? -db : db);
        return (v & 0x00ffffffu) | static_cast<uint32_t>(alpha(d)) << 24;
    }
};

#ifdef __SSE2__
// Four pixels at a time: products in floats stay below 2^24, and the ramp's
// product is taken only below 256 steps, where it is exact. Returns where
// the row's plain remainder starts.
int alphachroma_sse2(uint32_t *w, int width, const chroma_rule &r) noexcept
{
    const __m128i byte = _mm_set1_epi32(255);
    const __m128i key_r = _mm_set1_epi32(r.R), key_g = _mm_set1_epi32(r.G), key_b = _mm_set1_epi32(r.B);
    const __m128i ve = _mm_set1_epi32(r.e), vh = _mm_set1_epi32(r.h), vlow = _mm_set1_epi32(r.low);
    const __m128i vspan = _mm_set1_epi32(r.span), vhigh = _mm_set1_epi32(r.low + r.span);
    const __m128 vfade = _mm_set1_ps(static_cast<float>(r.fade)), vinverse = _mm_set1_ps(r.inverse);
    const __m128 one = _mm_set1_ps(1.0f), most = _mm_set1_ps(255.0f);
    const __m128i colour = _mm_set1_epi32(0x00ffffff);
    auto distance = [](__m128i a, __m128i b) {
        const __m128i diff = _mm_sub_epi32(a, b);
        const __m128i sign = _mm_srai_epi32(diff, 31);
        return _mm_sub_epi32(_mm_xor_si128(diff, sign), sign);
    };
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(w + x));
        const __m128i d = _mm_add_epi32(_mm_add_epi32(distance(_mm_and_si128(_mm_srli_epi32(v, 16), byte), key_r),
                                                      distance(_mm_and_si128(_mm_srli_epi32(v, 8), byte), key_g)),
                                        distance(_mm_and_si128(v, byte), key_b));
        const __m128i past = _mm_cmpgt_epi32(d, ve);
        const __m128 n = _mm_cvtepi32_ps(_mm_slli_epi32(_mm_and_si128(_mm_sub_epi32(d, ve), past), 8));
        __m128 step = _mm_cvtepi32_ps(_mm_cvttps_epi32(_mm_mul_ps(n, vinverse)));
        step = _mm_add_ps(step, _mm_and_ps(_mm_cmple_ps(_mm_mul_ps(_mm_add_ps(step, one), vfade), n), one));
        step = _mm_sub_ps(step, _mm_and_ps(_mm_cmpgt_ps(_mm_mul_ps(step, vfade), n), one));
        const __m128i steps = _mm_cvttps_epi32(_mm_min_ps(step, most));
        const __m128i ramp = _mm_add_epi32(vlow, _mm_srai_epi32(_mm_madd_epi16(steps, vspan), 8));
        const __m128i below_h = _mm_cmpgt_epi32(vh, d);
        const __m128i inside = _mm_or_si128(_mm_and_si128(below_h, ramp), _mm_andnot_si128(below_h, vhigh));
        const __m128i a = _mm_or_si128(_mm_and_si128(past, inside), _mm_andnot_si128(past, vlow));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(w + x),
                         _mm_or_si128(_mm_and_si128(v, colour), _mm_slli_epi32(a, 24)));
    }
    return x;
}
#endif

#ifdef ZOV_SKETCH_AVX2
// Eight pixels at a time, by the one formula of chroma_rule::alpha.
ZOV_AVX2 void alphachroma_avx2(const pixels &p, const chroma_rule &r) noexcept
{
    const __m256i key = _mm256_set1_epi32(r.R << 16 | r.G << 8 | r.B);
    const __m256i weights = _mm256_set1_epi32(0x00010101);
    const __m256i ones = _mm256_set1_epi16(1);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i e = _mm256_set1_epi32(r.e), fade = _mm256_set1_epi32(r.fade);
    const __m256i multiplier = _mm256_set1_epi32(static_cast<int>(r.multiplier));
    const __m128i shift = _mm_cvtsi32_si128(r.shift);
    const __m256i span = _mm256_set1_epi32(r.span & 0xffff);
    const __m256i low = _mm256_set1_epi32(static_cast<int>(static_cast<uint32_t>(r.low) << 24));
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    const int width = p.width;
    for (int y = 0; y < p.height; ++y) {
        auto *w = reinterpret_cast<uint32_t *>(p.row(y));
        int x = 0;
        for (; x + 8 <= width; x += 8) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(w + x));
            // |c - key| per byte, then the three colour bytes summed.
            const __m256i diff = _mm256_or_si256(_mm256_subs_epu8(v, key), _mm256_subs_epu8(key, v));
            const __m256i d = _mm256_madd_epi16(_mm256_maddubs_epi16(diff, weights), ones);
            const __m256i n = _mm256_min_epi32(_mm256_max_epi32(_mm256_sub_epi32(d, e), zero), fade);
            const __m256i step = _mm256_srl_epi32(_mm256_mullo_epi32(n, multiplier), shift);
            // step <= 256 and |span| <= 255: the product fits the pair of
            // 16-bit lanes. Shifted up by 16, its bits 8 to 15 (the signed
            // shift by 8, as the sum lies in 0..255) land in the top byte,
            // where the minimum added takes no carry from below.
            const __m256i a = _mm256_add_epi32(low, _mm256_slli_epi32(_mm256_madd_epi16(step, span), 16));
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(w + x), _mm256_blendv_epi8(v, a, alpha));
        }
        for (; x < width; ++x)
            w[x] = r.keyed(w[x]);
    }
}
#endif

}

void alphachroma(const pixels &p, const chroma_key &key) noexcept
{
    const chroma_rule rule(key);
    [[maybe_unused]] const int lanes = widest();
#ifdef ZOV_SKETCH_AVX2
    if (lanes >= 8) {
        alphachroma_avx2(p, rule);
        return;
    }
#endif
    for (int y = 0; y < p.height; ++y) {
        auto *w = reinterpret_cast<uint32_t *>(p.row(y));
        int x = 0;
#ifdef __SSE2__
        if (lanes >= 4)
            x = alphachroma_sse2(w, p.width, rule);
#endif
        for (; x < p.width; ++x)
            w[x] = rule.keyed(w[x]);
    }
}

namespace {

uint32_t premultiplied_word(uint32_t v) noexcept
{
    const uint32_t a = v >> 24;
    if (a == 255)
        return v;
    const uint32_t r = (((v >> 16) & 255) * a + 127) >> 8;
    const uint32_t g = (((v >> 8) & 255) * a + 127) >> 8;
    const uint32_t b = ((v & 255) * a + 127) >> 8;
    return (a << 24) | (r << 16) | (g << 8) | b;
}

#ifdef __SSE2__
// The alpha of each of two pixels spread over its four 16-bit lanes.
inline __m128i alpha_lanes(__m128i two) noexcept
{
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(two, 0xff), 0xff);
}
#endif

#ifdef ZOV_SKETCH_AVX2
// Eight pixels at a time in 16-bit lanes. Each colour lane is multiplied by
// its pixel's alpha, or by 256 for an opaque pixel, which keeps it:
// (c x 256 + 127) >> 8 is c. The alpha bytes are put back afterwards.
ZOV_AVX2 int premultiply_avx2(uint32_t *w, int width) noexcept
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i round = _mm256_set1_epi16(127);
    const __m256i almost = _mm256_set1_epi32(255);
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    // Per 128-bit half: the multiplier of pixels 0, 1 (low) or 2, 3 (high)
    // under each colour lane.
    const __m256i spread_lo = _mm256_broadcastsi128_si256(
        _mm_setr_epi8(0, 1, 0, 1, 0, 1, -1, -1, 4, 5, 4, 5, 4, 5, -1, -1));
    const __m256i spread_hi = _mm256_broadcastsi128_si256(
        _mm_setr_epi8(8, 9, 8, 9, 8, 9, -1, -1, 12, 13, 12, 13, 12, 13, -1, -1));
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(w + x));
        __m256i m = _mm256_srli_epi32(v, 24);
        m = _mm256_sub_epi32(m, _mm256_cmpeq_epi32(m, almost));
        const __m256i lo = _mm256_mullo_epi16(_mm256_unpacklo_epi8(v, zero), _mm256_shuffle_epi8(m, spread_lo));
        const __m256i hi = _mm256_mullo_epi16(_mm256_unpackhi_epi8(v, zero), _mm256_shuffle_epi8(m, spread_hi));
        const __m256i multiplied = _mm256_packus_epi16(_mm256_srli_epi16(_mm256_add_epi16(lo, round), 8),
                                                       _mm256_srli_epi16(_mm256_add_epi16(hi, round), 8));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(w + x), _mm256_blendv_epi8(multiplied, v, alpha));
    }
    return x;
}
#endif

}

// Four pixels at a time in 16-bit lanes: every product stays below 65,536.
void premultiply(const pixels &p) noexcept
{
    const int width = p.width;
    [[maybe_unused]] const int lanes = widest();
    for (int y = 0; y < p.height; ++y) {
        auto *w = reinterpret_cast<uint32_t *>(p.row(y));
        int x = 0;
#ifdef ZOV_SKETCH_AVX2
        if (lanes >= 8)
            x = premultiply_avx2(w, width);
#endif
#ifdef __SSE2__
        const __m128i zero = _mm_setzero_si128();
        const __m128i round = _mm_set1_epi16(127);
        const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xff000000u));
        for (; lanes >= 4 && x + 4 <= width; x += 4) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(w + x));
            const __m128i lo = _mm_unpacklo_epi8(v, zero);
            const __m128i hi = _mm_unpackhi_epi8(v, zero);
            const __m128i mlo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(lo, alpha_lanes(lo)), round), 8);
            const __m128i mhi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(hi, alpha_lanes(hi)), round), 8);
            const __m128i multiplied = _mm_packus_epi16(mlo, mhi);
            // Alpha bytes, and whole opaque pixels, stay as they were.
            const __m128i keep = _mm_or_si128(alpha, _mm_cmpeq_epi32(_mm_and_si128(v, alpha), alpha));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(w + x),
                             _mm_or_si128(_mm_and_si128(keep, v), _mm_andnot_si128(keep, multiplied)));
        }
#endif
        for (; x < width; ++x)
            w[x] = premultiplied_word(w[x]);
    }
}

void unpremultiply_pixel(const unsigned char *in, unsigned char *out) noexcept
{
    const unsigned a = in[3];
    out[3] = in[3];
    if (a == 0 || a == 255) {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
        return;
    }
    const unsigned u = 65536 / a;
    for (int c = 0; c < 3; ++c)
        out[c] = static_cast<unsigned char>(std::min(255u, (u * in[c]) >> 8));
}

void unpremultiply(const pixels &p) noexcept
{
    for (int y = 0; y < p.height; ++y) {
        unsigned char *px = p.row(y);
        for (int x = 0; x < p.width; ++x, px += 4)
            unpremultiply_pixel(px, px);
    }
}

void flip(const pixels &p, bool horizontal, bool vertical) noexcept
{
    if (horizontal && p.width > 1)
        for (int y = 0; y < p.height; ++y) {
            auto *w = reinterpret_cast<uint32_t *>(p.row(y));
            std::reverse(w, w + p.width);
        }
    if (vertical && p.height > 1)
        for (int i = 0; i < p.height / 2; ++i) {
            auto *a = reinterpret_cast<uint32_t *>(p.row(i));
            auto *b = reinterpret_cast<uint32_t *>(p.row(p.height - 1 - i));
            std::swap_ranges(a, a + p.width, b);
        }
}

void adjust_channel(const pixels &p, int channel, float scale, float offset) noexcept
{
    const long S = static_cast<long>(scale * 256.0f);
    const long O = static_cast<long>(offset * 255.0f);
    for (int y = 0; y < p.height; ++y) {
        unsigned char *b = p.row(y) + channel;
        for (int x = 0; x < p.width; ++x)
            b[4 * x] = static_cast<unsigned char>(clamp_byte(O + ((S * b[4 * x]) >> 8)));
    }
}

clipped clip_region(region r, long src_w, long src_h, long dst_w, long dst_h) noexcept
{
    clipped none{0, 0, 0, 0, 0, 0};
    long sw = r.src_width < 1 ? src_w : r.src_width;
    long sh = r.src_height < 1 ? src_h : r.src_height;
    long sx = std::max(r.src_x, 0L);
    long sy = std::max(r.src_y, 0L);
    long dx = r.dst_x;
    long dy = r.dst_y;
    if (!(dx <= dst_w && dy <= dst_h && sx <= src_w && sy <= src_h && dx + sw > 0 && dy + sh > 0))
        return none;
    if (dx < 0) {
        sx -= dx;
        sw += dx;
        dx = 0;
    }
    if (dy < 0) {
        sy -= dy;
        sh += dy;
        dy = 0;
    }
    const long ox = std::max(dx + sw - dst_w, 0L);
    const long oy = std::max(dy + sh - dst_h, 0L);
    sh -= oy;
    const long os = std::max(sw - ox + sx - src_w, 0L);
    if (sy + sh > src_h)
        sh = src_h - sy;
    const long width = sw - ox - os;
    if (width <= 0 || sh <= 0)
        return none;
    return {dx, dy, sx, sy, width, sh};
}

namespace {

#ifdef ZOV_SKETCH_AVX2
// Eight pixels at a time in 16-bit lanes, as d + (((s - d) x q) >> 8), which
// is (q x s + (256 - q) x d) >> 8 exactly: the product is taken as
// ((s - d) << 7) x 2q, whose high 16 bits are the floor of it over 256, with
// both factors inside a signed 16-bit lane. The alpha lanes get q = 0, so
// the destination alpha stays. q is 255 (taken as 256) only for k 256 and
// an opaque source, so only a whole k needs that case.
template <bool whole>
ZOV_AVX2 long blend_words_avx2(const uint32_t *s, uint32_t *d, long n, uint32_t k) noexcept
{
    const __m256i zero = _mm256_setzero_si256();
    // (alpha << 8) x k >> 16 is q, in the high half of each 32-bit lane.
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    const __m256i kk = _mm256_set1_epi32(static_cast<int>(k << 16));
    // 255 in the high halves; the low halves (always 0) never match.
    const __m256i almost = _mm256_set1_epi32(255 << 16 | 0xffff);
    // Per 128-bit half: 2q of pixels 0, 1 (low) or 2, 3 (high) under each
    // colour lane, 0 under the alpha lanes.
    const __m256i spread_lo = _mm256_broadcastsi128_si256(
        _mm_setr_epi8(2, 3, 2, 3, 2, 3, -1, -1, 6, 7, 6, 7, 6, 7, -1, -1));
    const __m256i spread_hi = _mm256_broadcastsi128_si256(
        _mm_setr_epi8(10, 11, 10, 11, 10, 11, -1, -1, 14, 15, 14, 15, 14, 15, -1, -1));
    auto half = [&](__m256i sv, __m256i dv, __m256i q2) ZOV_AVX2 {
        const __m256i diff = _mm256_slli_epi16(_mm256_sub_epi16(sv, dv), 7);
        return _mm256_add_epi16(dv, _mm256_mulhi_epi16(diff, q2));
    };
    long i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + i));
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(d + i));
        __m256i q = _mm256_mulhi_epu16(_mm256_and_si256(sv, alpha), kk);
        if constexpr (whole)
            q = _mm256_sub_epi16(q, _mm256_cmpeq_epi16(q, almost));
        q = _mm256_slli_epi32(q, 1);
        const __m256i lo = half(_mm256_unpacklo_epi8(sv, zero), _mm256_unpacklo_epi8(dv, zero),
                                _mm256_shuffle_epi8(q, spread_lo));
        const __m256i hi = half(_mm256_unpackhi_epi8(sv, zero), _mm256_unpackhi_epi8(dv, zero),
                                _mm256_shuffle_epi8(q, spread_hi));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(d + i), _mm256_packus_epi16(lo, hi));
    }
    return i;
}
#endif

// Another image's words blended by their own alpha, four pixels at a time
// in 16-bit lanes: q x s + (256 - q) x d stays below 65,536.
void blend_words(const uint32_t *s, uint32_t *d, long n, uint32_t k) noexcept
{
    long i = 0;
    [[maybe_unused]] const int lanes = widest();
#ifdef ZOV_SKETCH_AVX2
    if (lanes >= 8)
        i = k == 256 ? blend_words_avx2<true>(s, d, n, k) : blend_words_avx2<false>(s, d, n, k);
#endif
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128i kk = _mm_set1_epi16(static_cast<short>(k));
    const __m128i full = _mm_set1_epi16(256);
    const __m128i almost = _mm_set1_epi16(255);
    const __m128i one = _mm_set1_epi16(1);
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xff000000u));
    auto half = [&](__m128i sv, __m128i dv) {
        __m128i q = _mm_srli_epi16(_mm_mullo_epi16(kk, alpha_lanes(sv)), 8);
        q = _mm_add_epi16(q, _mm_and_si128(_mm_cmpeq_epi16(q, almost), one));
        const __m128i nq = _mm_sub_epi16(full, q);
        return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(sv, q), _mm_mullo_epi16(dv, nq)), 8);
    };
    for (; lanes >= 4 && i + 4 <= n; i += 4) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i *>(d + i));
        const __m128i lo = half(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero));
        const __m128i hi = half(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero));
        const __m128i blended = _mm_packus_epi16(lo, hi);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + i),
                         _mm_or_si128(_mm_and_si128(alpha, dv), _mm_andnot_si128(alpha, blended)));
    }
#endif
    for (; i < n; ++i) {
        const uint32_t sv = s[i], dv = d[i];
        uint32_t q = (k * (sv >> 24)) >> 8;
        q = q == 255 ? 256 : q;
        const uint32_t nq = 256 - q;
        const uint32_t b = ((sv & 255) * q + (dv & 255) * nq) >> 8;
        const uint32_t g = (((sv >> 8) & 255) * q + ((dv >> 8) & 255) * nq) >> 8;
        const uint32_t r = (((sv >> 16) & 255) * q + ((dv >> 16) & 255) * nq) >> 8;
        d[i] = (dv & 0xff000000u) | (r << 16) | (g << 8) | b;
    }
}
}

void copy_region(const pixels &src, source_kind kind, const pixels &dst, const clipped &c, copy_mode mode,
                 float alpha) noexcept
{
    if (kind == source_kind::image && mode != copy_mode::plain) {
        const auto k = static_cast<uint32_t>(clamp01(alpha) * 256.0f);
        for (long j = 0; j < c.height; ++j) {
            const auto *s = reinterpret_cast<const uint32_t *>(
                src.at(static_cast<int>(c.src_x), static_cast<int>(c.src_y + j)));
            auto *d = reinterpret_cast<uint32_t *>(dst.at(static_cast<int>(c.dst_x), static_cast<int>(c.dst_y + j)));
            if (mode == copy_mode::copy)
                std::memcpy(d, s, static_cast<size_t>(c.width) * 4);
            else
                blend_words(s, d, c.width, k);
        }
        return;
    }
    const bool doubled = kind == source_kind::rendering2x;
    const int k = static_cast<int>(clamp01(alpha) * 256.0f);
    int o = float_to_byte(alpha);
    const unsigned char copied_alpha = static_cast<unsigned char>(o);
    if (o == 255)
        o = 256;
    for (long j = 0; j < c.height; ++j) {
        unsigned char *d = dst.at(static_cast<int>(c.dst_x), static_cast<int>(c.dst_y + j));
        for (long i = 0; i < c.width; ++i, d += 4) {
            unsigned char s[4];
            const long x = c.src_x + i;
            const long y = c.src_y + j;
            if (doubled) {
                const unsigned char *a = src.at(static_cast<int>(2 * x), static_cast<int>(2 * y));
                const unsigned char *b = a + src.stride;
                for (int n = 0; n < 4; ++n)
                    s[n] = static_cast<unsigned char>((a[n] + a[n + 4] + b[n] + b[n + 4]) >> 2);
            } else {
                std::memcpy(s, src.at(static_cast<int>(x), static_cast<int>(y)), 4);
            }
            if (mode == copy_mode::plain || (mode == copy_mode::copy && kind == source_kind::image)) {
                std::memcpy(d, s, 4);
            } else if (mode == copy_mode::copy) {
                std::memcpy(d, s, 3);
                d[3] = copied_alpha;
            } else {
                int q = o;
                if (kind == source_kind::image) {
                    q = (k * s[3]) >> 8;
                    if (q == 255)
                        q = 256;
                }
                for (int n = 0; n < 3; ++n)
                    d[n] = static_cast<unsigned char>((q * s[n] + (256 - q) * d[n]) >> 8);
            }
        }
    }
}

void copy_channel(const pixels &src, int src_channel, const pixels &dst, int dst_channel, bool invert, bool blend,
                  float alpha) noexcept
{
    const int w = std::min(src.width, dst.width);
    const int h = std::min(src.height, dst.height);
    const long k = static_cast<long>(alpha * 256.0f);
    for (int y = 0; y < h; ++y) {
        const unsigned char *s = src.row(y) + src_channel;
        unsigned char *d = dst.row(y) + dst_channel;
        for (int x = 0; x < w; ++x) {
            long v = s[4 * x];
            if (invert)
                v = 255 - v;
            if (blend)
                v = ((k * v + (256 - k) * d[4 * x]) >> 8) & 0xff;
            d[4 * x] = static_cast<unsigned char>(v);
        }
    }
}

}
