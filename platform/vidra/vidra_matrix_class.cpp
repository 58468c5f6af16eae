// The "vdr_matrix" class: an engine object over one CPU matrix.
#include "platform/vidra/vidra_matrix.h"

#include "zov/object.h"
#include "zov/symbol.h"

namespace {

struct t_vdr_matrix_object {
    t_object ob;
    vidra_matrix *m;
};

// A null info asks for the default shape, one char cell. The matrix stores its own info, so the
// local fallback may go out of scope.
void *matrix_object_new(const t_vdr_matrix_info *info)
{
    t_vdr_matrix_info fallback;
    if (!info) {
        vdr_matrix_info_default(&fallback);
        info = &fallback;
    }
    // Made before the object, so a bad shape fails early and a failed allocation has just this
    // matrix to release.
    vidra_matrix *m = vidra_matrix_new(info);
    if (!m)
        return nullptr;
    auto *x = static_cast<t_vdr_matrix_object *>(vdr_object_alloc(vdr_class_findbyname(gensym("vdr_matrix"))));
    if (!x) {
        vidra_matrix_free(m);
        return nullptr;
    }
    x->m = m;
    return x;
}

// The object owns its matrix, so pointers handed out by getdata end with it.
void matrix_object_free(t_vdr_matrix_object *x) { vidra_matrix_free(x->m); }

t_zov_err matrix_getinfo(t_vdr_matrix_object *x, t_vdr_matrix_info *info)
{
    if (!info)
        return ERR_BAD_POINTER;
    vidra_matrix_getinfo(x->m, info);
    return ERR_NONE;
}

t_zov_err matrix_setinfo(t_vdr_matrix_object *x, const t_vdr_matrix_info *info)
{
    return vidra_matrix_setinfo(x->m, info);
}

t_zov_err matrix_setinfo_ex(t_vdr_matrix_object *x, const t_vdr_matrix_info *info)
{
    return vidra_matrix_setinfo_ex(x->m, info);
}

// Success does not promise cells: a matrix with a dimension of 0 answers ERR_NONE and a null
// pointer, so callers must test the pointer too.
t_zov_err matrix_getdata(t_vdr_matrix_object *x, void **data)
{
    if (!data)
        return ERR_BAD_POINTER;
    *data = vidra_matrix_getdata(x->m);
    return ERR_NONE;
}

t_zov_err matrix_frommatrix(t_vdr_matrix_object *x, t_object *src, const t_vdr_matrix_conv_info *conv)
{
    // The cast below reads m at a fixed place in the object, so an object of another class has to
    // be turned away first. Symbols are compared by pointer, as gensym gives one symbol per name.
    if (!src || vdr_object_classname(src) != gensym("vdr_matrix"))
        return ERR_BAD_POINTER;
    return vidra_matrix_frommatrix(x->m, reinterpret_cast<t_vdr_matrix_object *>(src)->m, conv);
}

// Through void (*)(), the type that converts to every function type.
template <typename F> method to_method(F f) { return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f)); }

} // namespace

void vidra_matrix_initclass(void)
{
    // Makes a second call harmless: the class is built and registered once.
    if (vdr_class_findbyname(gensym("vdr_matrix")))
        return;
    void *c = vdr_class_new("vdr_matrix", to_method(matrix_object_new),
                            to_method(matrix_object_free), sizeof(t_vdr_matrix_object), VDR_METHOD_PRIVATE, 0);
    vdr_class_addmethod(c, to_method(matrix_getinfo), "getinfo", VDR_METHOD_PRIVATE, 0);
    vdr_class_addmethod(c, to_method(matrix_setinfo), "setinfo", VDR_METHOD_PRIVATE, 0);
    vdr_class_addmethod(c, to_method(matrix_setinfo_ex), "setinfo_ex", VDR_METHOD_PRIVATE, 0);
    vdr_class_addmethod(c, to_method(matrix_getdata), "getdata", VDR_METHOD_PRIVATE, 0);
    vdr_class_addmethod(c, to_method(matrix_frommatrix), "frommatrix", VDR_METHOD_PRIVATE, 0);
    vdr_class_register(c);
}
