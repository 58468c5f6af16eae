/*
 * Keeps a matrix as a shape plus one block of bytes, and copies cells between matrices of
 * different types and sizes. Each new shape goes through shape_valid and matrix_reshape, which
 * works out strides and size before it touches the matrix, so the stored info and the block's
 * length agree. The converting copy relies on that: it turns coordinates into byte offsets with
 * the stored strides, reads a cell as a double and writes it back in the destination's type.
 */
#include "platform/vidra/vidra_matrix.h"

#include "zov/symbol.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {

enum class cell { u8, i32, f32, f64, none };

// Compares the symbol's text; a null symbol or an unknown name gives none, whose size of 0 makes
// shape_valid refuse the shape.
cell cell_of(const t_symbol *type)
{
    if (!type)
        return cell::none;
    const char *n = type->s_name;
    if (!std::strcmp(n, "char")) return cell::u8;
    if (!std::strcmp(n, "long")) return cell::i32;
    if (!std::strcmp(n, "float32")) return cell::f32;
    if (!std::strcmp(n, "float64")) return cell::f64;
    return cell::none;
}

long size_of(cell c)
{
    switch (c) {
    case cell::u8: return 1;
    case cell::i32: return 4;
    case cell::f32: return 4;
    case cell::f64: return 8;
    default: return 0;
    }
}

// A double holds the values of all four types exactly, so the detour loses nothing. The default
// branch reads eight bytes, so none must not reach it; shape_valid keeps it out of stored infos.
double read_cell(cell c, const unsigned char *p)
{
    switch (c) {
    case cell::u8: return *p;
    // Strides given to setinfo_ex need not be multiples of the cell size, so the bytes are copied
    // instead of read through a typed pointer.
    case cell::i32: { std::int32_t v; std::memcpy(&v, p, 4); return v; }
    case cell::f32: { float v; std::memcpy(&v, p, 4); return v; }
    default: { double v; std::memcpy(&v, p, 8); return v; }
    }
}

// Integers take the value truncated toward zero and clamped to their range;
// NaN becomes 0.
template <typename T> T to_integer(double v)
{
    if (std::isnan(v))
        return 0;
    const double lo = double(std::numeric_limits<T>::min()), hi = double(std::numeric_limits<T>::max());
    // As a byte, 300.7 becomes 255 and -3.9 becomes 0; as a 32-bit integer, -3.9 becomes -3. The
    // clamp must precede the cast, which is undefined for a double out of range.
    return T(std::clamp(std::trunc(v), lo, hi));
}

void write_cell(cell c, unsigned char *p, double v)
{
    switch (c) {
    case cell::u8: *p = to_integer<std::uint8_t>(v); break;
    case cell::i32: { const std::int32_t x = to_integer<std::int32_t>(v); std::memcpy(p, &x, 4); break; }
    case cell::f32: { const float x = float(v); std::memcpy(p, &x, 4); break; }
    default: std::memcpy(p, &v, 8); break;
    }
}

bool shape_valid(const t_vdr_matrix_info *info)
{
    if (!info || size_of(cell_of(info->type)) == 0)
        return false;
    if (info->planecount < 1 || info->planecount > VDR_MATRIX_MAX_PLANECOUNT)
        return false;
    if (info->dimcount < 1 || info->dimcount > VDR_MATRIX_MAX_DIMCOUNT)
        return false;
    // A dimension of 0 passes and gives a matrix without cells.
    for (long i = 0; i < info->dimcount; ++i)
        if (info->dim[i] < 0)
            return false;
    return true;
}

} // namespace

struct vidra_matrix {
    t_vdr_matrix_info info{};
    std::vector<unsigned char> cells;
};

void vdr_matrix_info_default(t_vdr_matrix_info *info)
{
    if (!info)
        return;
    *info = t_vdr_matrix_info{};
    info->type = gensym("char");
    info->dimcount = 2;
    info->dim[0] = info->dim[1] = 1;
    info->dimstride[0] = info->dimstride[1] = 1;
    info->planecount = 1;
    info->size = 1;
}

long vidra_matrix_cellsize(const t_symbol *type) { return size_of(cell_of(type)); }

// keep_strides: take the caller's byte strides (each at least the packed one).
static t_zov_err matrix_reshape(vidra_matrix *m, const t_vdr_matrix_info *in, bool keep_strides)
{
    if (!m || !shape_valid(in))
        return ERR_FAILED;
    t_vdr_matrix_info info{};
    info.type = in->type;
    info.flags = in->flags;
    info.dimcount = in->dimcount;
    info.planecount = in->planecount;
    // Four char planes over 320 by 240 cells give strides 4 and 1280 and a size of 307200 bytes.
    long packed = in->planecount * size_of(cell_of(in->type));
    for (long i = 0; i < in->dimcount; ++i) {
        info.dim[i] = in->dim[i];
        if (keep_strides) {
            // For that same shape a second stride of 1300 passes the minimum of 1280 and makes the
            // size 312000, while 1200 fails with the matrix still untouched.
            if (in->dimstride[i] < packed)
                return ERR_FAILED;
            packed = in->dimstride[i];
        }
        info.dimstride[i] = packed;
        packed *= in->dim[i];
    }
    info.size = packed;
    // Must be tested before the old info is overwritten. A changed shape refills the block and may
    // move it, so pointers from getdata are then stale.
    const bool same = m->cells.size() == size_t(info.size) && std::memcmp(&m->info, &info, sizeof info) == 0;
    m->info = info;
    if (!same)
        m->cells.assign(size_t(info.size), 0);
    return ERR_NONE;
}

vidra_matrix *vidra_matrix_new(const t_vdr_matrix_info *info)
{
    // Once this test has passed, a reshape with packed strides has no other failure to return, so
    // its result is not looked at.
    if (!shape_valid(info))
        return nullptr;
    auto *m = new vidra_matrix;
    matrix_reshape(m, info, false);
    return m;
}

void vidra_matrix_free(vidra_matrix *m) { delete m; }

void vidra_matrix_getinfo(const vidra_matrix *m, t_vdr_matrix_info *info)
{
    if (m && info)
        *info = m->info;
}

t_zov_err vidra_matrix_setinfo(vidra_matrix *m, const t_vdr_matrix_info *info)
{
    return matrix_reshape(m, info, false);
}

t_zov_err vidra_matrix_setinfo_ex(vidra_matrix *m, const t_vdr_matrix_info *info)
{
    return matrix_reshape(m, info, true);
}

void *vidra_matrix_getdata(vidra_matrix *m)
{
    return m && !m->cells.empty() ? m->cells.data() : nullptr;
}

t_zov_err vidra_matrix_frommatrix(vidra_matrix *m, const vidra_matrix *src, const t_vdr_matrix_conv_info *conv)
{
    if (!m || !src)
        return ERR_BAD_POINTER;
    // Nothing to copy counts as success.
    if (m->cells.empty() || src->cells.empty())
        return ERR_NONE;
    const t_vdr_matrix_info &d = m->info, &s = src->info;
    const cell dc = cell_of(d.type), sc = cell_of(s.type);
    const long dsz = size_of(dc), ssz = size_of(sc);

    // Per destination dimension: first destination cell, first source cell, count.
    long dfirst[VDR_MATRIX_MAX_DIMCOUNT], sfirst[VDR_MATRIX_MAX_DIMCOUNT], count[VDR_MATRIX_MAX_DIMCOUNT];
    for (long i = 0; i < d.dimcount; ++i) {
        long d0 = 0, d1 = d.dim[i] - 1;
        if (conv && (conv->flags & VDR_MATRIX_CONVERT_DSTDIM)) {
            d0 = std::max(0L, conv->dstdimstart[i]);
            d1 = std::min(d.dim[i] - 1, conv->dstdimend[i]);
        }
        // A dimension the source lacks counts as one cell, so a one-dimensional source fills just
        // one row of a two-dimensional destination.
        const long sdim = i < s.dimcount ? s.dim[i] : 1;
        long s0 = 0, s1 = sdim - 1;
        if (conv && (conv->flags & VDR_MATRIX_CONVERT_SRCDIM)) {
            s0 = std::max(0L, conv->srcdimstart[i]);
            s1 = std::min(sdim - 1, conv->srcdimend[i]);
        }
        dfirst[i] = d0;
        sfirst[i] = s0;
        // Ends are inclusive and nothing is scaled: destination cells 2 to 5 against a source of 3
        // cells copy 3. A start past its end gives 0 or less and ends the copy.
        count[i] = std::min(d1 - d0 + 1, s1 - s0 + 1);
        if (count[i] <= 0)
            return ERR_NONE;
    }

    long planemap[VDR_MATRIX_MAX_PLANECOUNT];
    for (long k = 0; k < d.planecount; ++k)
        planemap[k] = conv ? conv->planemap[k] : k;

    // Walk every cell of the region as an odometer over the dimensions.
    long at[VDR_MATRIX_MAX_DIMCOUNT] = {};
    for (;;) {
        long doff = 0, soff = 0;
        for (long i = 0; i < d.dimcount; ++i) {
            doff += (dfirst[i] + at[i]) * d.dimstride[i];
            if (i < s.dimcount)
                soff += (sfirst[i] + at[i]) * s.dimstride[i];
        }
        for (long k = 0; k < d.planecount; ++k) {
            const long from = planemap[k];
            // A plane mapped outside the source is skipped, and the destination plane keeps its
            // old values.
            if (from < 0 || from >= s.planecount)
                continue;
            write_cell(dc, &m->cells[size_t(doff + k * dsz)], read_cell(sc, &src->cells[size_t(soff + from * ssz)]));
        }
        // Advances the first dimension and carries into the next when it wraps: counts 2 and 3
        // visit (0,0), (1,0), (0,1) and so on. A carry out of the last dimension ends the walk.
        long i = 0;
        while (i < d.dimcount && ++at[i] == count[i])
            at[i++] = 0;
        if (i == d.dimcount)
            break;
    }
    return ERR_NONE;
}
