// Separable resampling of RGBA bitmaps: a horizontal pass into a float work
// image, then a vertical pass into the destination, each over contributor
// lists computed once per destination column or row.
#include "zov/bitwrap.h"

#include "app/services/bitwrap_steps.h"

#include "zov/post.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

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
    std::vector<float> work(workRow * static_cast<std::size_t>(sh));
    std::vector<double> sums(workRow);

    // Horizontal: every source row into a work row of destination width.
    for (int y = 0; y < sh; ++y) {
        const unsigned char *in = src->pixels + static_cast<std::ptrdiff_t>(y) * src->row_stride;
        float *out = work.data() + workRow * static_cast<std::size_t>(y);
        for (int i = 0; i < dw; ++i) {
            double r = 0, g = 0, b = 0, a = 0;
            const contributor *c = columns.list.data() + columns.first[static_cast<std::size_t>(i)];
            const contributor *end = columns.list.data() + columns.first[static_cast<std::size_t>(i) + 1];
            for (; c != end; ++c) {
                const unsigned char *p = in + c->index * kChannels;
                r += c->weight * p[0];
                g += c->weight * p[1];
                b += c->weight * p[2];
                a += c->weight * p[3];
            }
            out[0] = static_cast<float>(r);
            out[1] = static_cast<float>(g);
            out[2] = static_cast<float>(b);
            out[3] = static_cast<float>(a);
            out += kChannels;
        }
    }

    // Vertical: each destination row sums whole work rows, so the values
    // add up in contributor order as they would column by column.
    for (int y = 0; y < dh; ++y) {
        std::fill(sums.begin(), sums.end(), 0.0);
        const contributor *c = rows.list.data() + rows.first[static_cast<std::size_t>(y)];
        const contributor *end = rows.list.data() + rows.first[static_cast<std::size_t>(y) + 1];
        for (; c != end; ++c) {
            const float *in = work.data() + workRow * static_cast<std::size_t>(c->index);
            const double weight = c->weight;
            for (std::size_t k = 0; k < workRow; ++k)
                sums[k] += weight * in[k];
        }
        unsigned char *out = dst->pixels + static_cast<std::ptrdiff_t>(y) * dst->row_stride;
        for (std::size_t k = 0; k < workRow; ++k)
            out[k] = to_byte(sums[k]);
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
