// The resampler "vdr_scanwrap" (only its `mode` 3): "matrix_calc" fills the
// destination's n cells from the source's M cells, taken in row-major order
// (first dimension fastest) as float32, cell k from source cell
// floor(k·M/n). Planes beyond the source's are zero.
#include "platform/vidra/vidra_gl.h"

#include "zov/class.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

struct t_vdr_scanwrap {
    t_object ob;
    t_atom_long mode;
    t_atom_long planecount;
    t_atom_long dim;
};

template <typename F> method to_method(F f) { return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f)); }

// (plane count, cell type): only float32 output is made.
void *scanwrap_new(void *planecount, t_symbol *)
{
    auto *x = static_cast<t_vdr_scanwrap *>(vdr_object_alloc(vdr_class_findbyname(gensym("vdr_scanwrap"))));
    if (!x)
        return nullptr;
    // The count travels as an integer inside a pointer argument; zero or a negative count becomes
    // 1.
    const long pc = long(reinterpret_cast<std::intptr_t>(planecount));
    // matrix_calc refuses to work until the attribute sets this to 3.
    x->mode = 0;
    x->planecount = pc > 0 ? pc : 1;
    x->dim = 1;
    return x;
}

// The product of the dimensions: 4 by 3 gives 12. No dimensions, or one of size 0, gives 0.
long cell_count(const t_vdr_matrix_info &info)
{
    long n = info.dimcount > 0 ? 1 : 0;
    for (long d = 0; d < info.dimcount; ++d)
        n *= info.dim[d];
    return n;
}

// Converts the source into a temporary float32 matrix, then fills each destination cell from one
// cell of it, finding both by their row-major index.
t_zov_err scanwrap_matrix_calc(t_vdr_scanwrap *x, void *src, void *dst)
{
    if (!src || !dst)
        return ERR_BAD_POINTER;
    // Zeroed so that an info left unfilled has a null type and no planes, and fails the test
    // below.
    t_vdr_matrix_info sinfo{}, dinfo{};
    vdr_object_method(src, _vdr_sym_getinfo, &sinfo);
    vdr_object_method(dst, _vdr_sym_getinfo, &dinfo);
    if (x->mode != 3 || dinfo.type != gensym("float32") || sinfo.planecount < 1)
        return ERR_FAILED;
    // The source as float32 cells of its own shape: the matrix copy converts.
    t_vdr_matrix_info finfo = sinfo;
    finfo.type = gensym("float32");
    void *floats = vdr_object_new(gensym("vdr_matrix"), &finfo);
    if (!floats)
        return ERR_FAILED;
    t_zov_err err = t_zov_err(reinterpret_cast<std::intptr_t>(vdr_object_method(floats, _vdr_sym_frommatrix, src, nullptr)));
    // Read back because the new matrix packs its own strides: a char source with 4 planes and a
    // first stride of 4 now has 16.
    vdr_object_method(floats, _vdr_sym_getinfo, &finfo);
    unsigned char *from = nullptr, *to = nullptr;
    vdr_object_method(floats, _vdr_sym_getdata, &from);
    vdr_object_method(dst, _vdr_sym_getdata, &to);
    const long m = cell_count(finfo), n = cell_count(dinfo);
    // Having m above 0 means no source dimension is 0, so the divisions below are defined; a
    // destination dimension of 0 makes n 0 and the loop does not run. Without cells on either side
    // the destination is left alone.
    if (err == ERR_NONE && from && to && m > 0) {
        const long planes = dinfo.planecount < finfo.planecount ? dinfo.planecount : finfo.planecount;
        for (long k = 0; k < n; ++k) {
            // Destination cell k, row-major.
            unsigned char *out = to;
            // With dimensions 4 and 3, index 6 splits into 6 % 4 = 2 and 6 / 4 = 1, the cell
            // (2,1). Going through the strides allows for padded rows.
            for (long d = 0, rest = k; d < dinfo.dimcount; ++d) {
                out += (rest % dinfo.dim[d]) * dinfo.dimstride[d];
                rest /= dinfo.dim[d];
            }
            // With m = 4 and n = 10, k = 5 takes source cell 2 and k = 9 takes cell 3. As k stays
            // below n, j stays below m. The 64-bit product leaves room where long has 32 bits.
            const long j = long((std::int64_t(k) * m) / n);
            const unsigned char *in = from;
            for (long d = 0, rest = j; d < finfo.dimcount; ++d) {
                in += (rest % finfo.dim[d]) * finfo.dimstride[d];
                rest /= finfo.dim[d];
            }
            // Clears all planes before the copy: a 4-plane cell fed from 1 plane gets 16 zero
            // bytes, then 4 copied ones.
            std::memset(out, 0, std::size_t(dinfo.planecount) * sizeof(float));
            std::memcpy(out, in, std::size_t(planes) * sizeof(float));
        }
    }
    // Reached after a failed conversion too, so the temporary matrix is released on both paths.
    vdr_object_free(floats);
    return err;
}

void *scanwrap_box_new(t_symbol *, long ac, t_atom *av)
{
    // The 1 is the plane count, packed into a pointer the way scanwrap_new unpacks it.
    void *ob = vdr_object_new(gensym("vdr_scanwrap"), reinterpret_cast<void *>(std::intptr_t(1)), gensym("float32"));
    return vidra_wrapping_box_new("vdr.scanwrap", ob, ac, av);
}

} // namespace

void vidra_scanwrap_initclasses()
{
    // No free function is given, as the object holds nothing beyond its own fields.
    void *c = vdr_class_new("vdr_scanwrap", to_method(scanwrap_new), nullptr, sizeof(t_vdr_scanwrap),
                            VDR_METHOD_PRIVATE, 0);
    vdr_class_addmethod(c, to_method(scanwrap_matrix_calc), "matrix_calc", VDR_METHOD_PRIVATE, 0);
    vidra_add_offset_attr(c, "mode", "long", 0, offsetof(t_vdr_scanwrap, mode));
    vidra_add_offset_attr(c, "planecount", "long", 0, offsetof(t_vdr_scanwrap, planecount));
    vidra_add_offset_attr(c, "dim", "long", 0, offsetof(t_vdr_scanwrap, dim));
    vdr_class_register(c);

    // The box's constructor creates a "vdr_scanwrap" by name, so the engine class is registered
    // before it.
    vidra_wrapping_box_register("vdr.scanwrap", to_method(scanwrap_box_new));
}
