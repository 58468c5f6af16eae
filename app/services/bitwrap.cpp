// Separable resampling of RGBA bitmaps: a horizontal pass into a float work
// image, then a vertical pass into the destination, each over contributor
// lists computed once per destination column or row.
#include "zov/bitwrap.h"

#include "app/services/bitwrap_steps.h"

#include "zov/post.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr int kChannels = 4;

struct contributor {
    long long index;
    double weight;
};

// For each destination index, its run of contributors in `list`.
struct contributors {
    std::vector<std::size_t> first; // size n + 1
    std::vector<contributor> list;
};

double support_of(t_bitwrap_filter f, double given)
{
    if (f == bitwrap_lanczos3_filter)
        return 3.0;
    if (f == bitwrap_mitchell_filter || f == bitwrap_bspline_filter)
        return 2.0;
    if (f == bitwrap_bell_filter)
        return 1.5;
    if (f == bitwrap_triangle_filter || f == bitwrap_filter_filter)
        return 1.0;
    if (f == bitwrap_box_filter)
        return 0.5;
    return given;
}

// Mirrors at both edges (the left edge pixel is not repeated, the right one
// is) as often as it takes: the two reflections repeat every 2n - 1.
long long mirrored(long long j, long long n)
{
    if (j >= 0 && j < n)
        return j;
    const long long period = 2 * n - 1;
    long long k = j % period;
    if (k < 0)
        k += period;
    return k < n ? k : period - k;
}

// The corner pixels of both line up; a side of one pixel keeps scale 1.
double scale_of(int to, int from)
{
    if (to <= 1 || from <= 1)
        return 1.0;
    return static_cast<double>(to - 1) / static_cast<double>(from - 1);
}

struct reach {
    long long low, high;
    double m, s, w;
};

reach reach_of(int i, double s, double support)
{
    const double m = i / s;
    const double w = s < 1.0 ? support / s : support;
    return {static_cast<long long>(std::ceil(m - w)), static_cast<long long>(std::floor(m + w)), m, s, w};
}

void build(contributors &c, int to, int from, t_bitwrap_filter filter, double support)
{
    const double s = scale_of(to, from);
    std::size_t total = 0;
    for (int i = 0; i < to; ++i) {
        const reach r = reach_of(i, s, support);
        if (r.high >= r.low)
            total += static_cast<std::size_t>(r.high - r.low + 1);
    }
    c.first.resize(static_cast<std::size_t>(to) + 1);
    c.list.resize(total);
    std::size_t at = 0;
    for (int i = 0; i < to; ++i) {
        c.first[static_cast<std::size_t>(i)] = at;
        const reach r = reach_of(i, s, support);
        for (long long j = r.low; j <= r.high; ++j) {
            const double d = r.m - static_cast<double>(j);
            const double weight = s < 1.0 ? filter(d * s) * s : filter(d);
            c.list[at++] = {mirrored(j, from), weight};
        }
    }
    c.first[static_cast<std::size_t>(to)] = at;
    // A weight of exactly 0 adds nothing to any sum: left out.
    std::size_t kept = 0;
    for (int i = 0; i < to; ++i) {
        const std::size_t begin = c.first[static_cast<std::size_t>(i)], end = c.first[static_cast<std::size_t>(i) + 1];
        c.first[static_cast<std::size_t>(i)] = kept;
        for (std::size_t k = begin; k < end; ++k)
            if (c.list[k].weight != 0.0)
                c.list[kept++] = c.list[k];
    }
    c.first[static_cast<std::size_t>(to)] = kept;
}

bool usable(const t_bitwrap *b)
{
    return b && b->pixels && b->width > 0 && b->height > 0 &&
           static_cast<long long>(b->row_stride) >= static_cast<long long>(b->width) * kChannels;
}

unsigned char to_byte(double v)
{
    return static_cast<unsigned char>(std::clamp(v + 0.5, 0.0, 255.0));
}

// Sums to bytes: + 0.5, clamped to 0..255, truncated; four at a time where
// the processor allows it.
void to_bytes(const double *sums, std::size_t n, unsigned char *out)
{
    std::size_t k = 0;
#ifdef __SSE2__
    const __m128d half = _mm_set1_pd(0.5), low = _mm_setzero_pd(), high = _mm_set1_pd(255.0);
    for (; k + 4 <= n; k += 4) {
        auto clamp = [&](const double *p) {
            return _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(_mm_add_pd(_mm_loadu_pd(p), half), low), high));
        };
        const __m128i words = _mm_unpacklo_epi64(clamp(sums + k), clamp(sums + k + 2));
        const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(words, words), _mm_setzero_si128());
        const int four = _mm_cvtsi128_si32(packed);
        std::memcpy(out + k, &four, sizeof four);
    }
#endif
    for (; k < n; ++k)
        out[k] = to_byte(sums[k]);
}

// Bytes to doubles, sixteen at a time where the processor allows it.
void widen(const unsigned char *bytes, std::size_t n, double *out)
{
    std::size_t k = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    for (; k + 16 <= n; k += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + k));
        const __m128i lo = _mm_unpacklo_epi8(v, zero), hi = _mm_unpackhi_epi8(v, zero);
        const __m128i words[4] = {_mm_unpacklo_epi16(lo, zero), _mm_unpackhi_epi16(lo, zero),
                                  _mm_unpacklo_epi16(hi, zero), _mm_unpackhi_epi16(hi, zero)};
        for (int w = 0; w < 4; ++w) {
            _mm_storeu_pd(out + k + 4 * w, _mm_cvtepi32_pd(words[w]));
            _mm_storeu_pd(out + k + 4 * w + 2, _mm_cvtepi32_pd(_mm_shuffle_epi32(words[w], _MM_SHUFFLE(1, 0, 3, 2))));
        }
    }
#endif
    for (; k < n; ++k)
        out[k] = bytes[k];
}

// A contributor of the horizontal pass as that pass reads it: the weight
// twice (two channels at a time) and the offset of its pixel's first value.
struct alignas(16) tap {
    double weight[2];
    long long offset;
};

// One destination pixel of the horizontal pass over a source row already in
// doubles: each channel the sum of weight x value in contributor order,
// stored as float.
inline void horizontal_pixel(const double *in, const tap *t, const tap *end, float *out)
{
#ifdef __SSE2__
    __m128d rg = _mm_setzero_pd(), ba = _mm_setzero_pd();
    auto add = [&](const tap &one) {
        const double *p = in + one.offset;
        const __m128d weight = _mm_load_pd(one.weight);
        rg = _mm_add_pd(rg, _mm_mul_pd(weight, _mm_loadu_pd(p)));
        ba = _mm_add_pd(ba, _mm_mul_pd(weight, _mm_loadu_pd(p + 2)));
    };
    for (; t + 1 < end; t += 2) {
        add(t[0]);
        add(t[1]);
    }
    if (t != end)
        add(*t);
    _mm_storeu_ps(out, _mm_movelh_ps(_mm_cvtpd_ps(rg), _mm_cvtpd_ps(ba)));
#else
    double r = 0, g = 0, b = 0, a = 0;
    for (; t != end; ++t) {
        const double *p = in + t->offset;
        const double w = t->weight[0];
        r += w * p[0];
        g += w * p[1];
        b += w * p[2];
        a += w * p[3];
    }
    out[0] = static_cast<float>(r);
    out[1] = static_cast<float>(g);
    out[2] = static_cast<float>(b);
    out[3] = static_cast<float>(a);
#endif
}

}

extern "C" {

long bitwrap_interp(const t_bitwrap *src, t_bitwrap *dst, t_bitwrap_filter filter, double support)
{
    if (!usable(src) || !usable(dst) || !filter)
        return -1;
    if (src->channels != dst->channels || src->bits != dst->bits || src->channels != kChannels)
        return -1;
    support = support_of(filter, support);

    const int sw = src->width, sh = src->height, dw = dst->width, dh = dst->height;
    contributors columns, rows;
    build(columns, dw, sw, filter, support);
    build(rows, dh, sh, filter, support);
    const std::size_t workRow = static_cast<std::size_t>(dw) * kChannels;
    const std::size_t sourceRow = static_cast<std::size_t>(sw) * kChannels;
    // Every value is written before it is read: no clearing.
    const std::unique_ptr<float[]> work(new float[workRow * static_cast<std::size_t>(sh)]);
    const std::unique_ptr<double[]> sums(new double[workRow]);
    const std::unique_ptr<double[]> row(new double[sourceRow]);
    const std::size_t tapCount = columns.list.size();
    const std::unique_ptr<tap[]> taps(new tap[tapCount ? tapCount : 1]);
    for (std::size_t k = 0; k < tapCount; ++k)
        taps[k] = {{columns.list[k].weight, columns.list[k].weight}, columns.list[k].index * kChannels};

    // Horizontal: every source row, once in doubles, into a work row of
    // destination width.
    for (int y = 0; y < sh; ++y) {
        const unsigned char *bytes = src->pixels + static_cast<std::ptrdiff_t>(y) * src->row_stride;
        widen(bytes, sourceRow, row.get());
        const double *in = row.get();
        float *out = work.get() + workRow * static_cast<std::size_t>(y);
        for (int i = 0; i < dw; ++i) {
            horizontal_pixel(in, taps.get() + columns.first[static_cast<std::size_t>(i)],
                             taps.get() + columns.first[static_cast<std::size_t>(i) + 1], out);
            out += kChannels;
        }
    }

    // Vertical: each destination row sums whole work rows, so the values
    // add up in contributor order as they would column by column.
    for (int y = 0; y < dh; ++y) {
        const contributor *c = rows.list.data() + rows.first[static_cast<std::size_t>(y)];
        const contributor *end = rows.list.data() + rows.first[static_cast<std::size_t>(y) + 1];
        if (c == end) {
            std::fill(sums.get(), sums.get() + workRow, 0.0);
        } else {
            // The first term starts each sum as 0 + itself would.
            const float *first = work.get() + workRow * static_cast<std::size_t>(c->index);
            for (std::size_t k = 0; k < workRow; ++k)
                sums[k] = c->weight * first[k];
            ++c;
        }
        // Several rows at a time, each sum still adding its terms in order.
        for (; c + 3 < end; c += 4) {
            const float *in1 = work.get() + workRow * static_cast<std::size_t>(c[0].index);
            const float *in2 = work.get() + workRow * static_cast<std::size_t>(c[1].index);
            const float *in3 = work.get() + workRow * static_cast<std::size_t>(c[2].index);
            const float *in4 = work.get() + workRow * static_cast<std::size_t>(c[3].index);
            const double w1 = c[0].weight, w2 = c[1].weight, w3 = c[2].weight, w4 = c[3].weight;
            for (std::size_t k = 0; k < workRow; ++k)
                sums[k] = (((sums[k] + w1 * in1[k]) + w2 * in2[k]) + w3 * in3[k]) + w4 * in4[k];
        }
        for (; c + 1 < end; c += 2) {
            const float *in1 = work.get() + workRow * static_cast<std::size_t>(c[0].index);
            const float *in2 = work.get() + workRow * static_cast<std::size_t>(c[1].index);
            const double w1 = c[0].weight, w2 = c[1].weight;
            for (std::size_t k = 0; k < workRow; ++k)
                sums[k] = (sums[k] + w1 * in1[k]) + w2 * in2[k];
        }
        if (c != end) {
            const float *in = work.get() + workRow * static_cast<std::size_t>(c->index);
            const double weight = c->weight;
            for (std::size_t k = 0; k < workRow; ++k)
                sums[k] += weight * in[k];
        }
        to_bytes(sums.get(), workRow, dst->pixels + static_cast<std::ptrdiff_t>(y) * dst->row_stride);
    }
    return 0;
}

t_bitwrap_filter bitwrap_filter_default(const t_bitwrap *, const t_bitwrap *)
{
    return bitwrap_mitchell_filter;
}

long bitwrap_wrap_gworld(void *, t_bitwrap *)
{
    bug("bitwrap_wrap_gworld: no longer supported");
    return 1;
}

}

extern "C" {

void bitwrap_init(void)
{
}

void bitwrap_quit(void)
{
}

}
