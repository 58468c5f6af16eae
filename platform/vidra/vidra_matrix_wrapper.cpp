// The "vdr_matrix_wrapper" class: one float32 "vdr_matrix", registered
// under a unique name so that receivers find the matrix by that name.
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/vidra.h"

namespace {

// Owns the matrix, which stays null if it could not be made; wrapper_free allows for that.
struct t_vdr_matrix_wrapper {
    t_object ob;
    void *matrix;
    t_symbol *name;
};

void *wrapper_new(void)
{
    auto *x = static_cast<t_vdr_matrix_wrapper *>(vdr_object_alloc(vdr_class_findbyname(gensym("vdr_matrix_wrapper"))));
    if (!x)
        return nullptr;
    t_vdr_matrix_info info;
    vdr_matrix_info_default(&info);
    // Just the type is changed. The default strides of 1 no longer fit a four-byte cell, but the
    // new matrix ignores them and computes 4.
    info.type = gensym("float32");
    x->matrix = vdr_object_new(gensym("vdr_matrix"), &info);
    x->name = vdr_symbol_unique();
    // The wrapper itself is what gets registered; its getmatrix leads on to the matrix.
    vdr_object_register(x, x->name);
    return x;
}

void wrapper_free(t_vdr_matrix_wrapper *x)
{
    // Unregistered first, so the name no longer leads to a wrapper whose matrix is already freed.
    vdr_object_unregister(x);
    if (x->matrix)
        vdr_object_free(x->matrix);
}

// Lends the pointer: the wrapper still frees the matrix.
void *wrapper_getmatrix(t_vdr_matrix_wrapper *x) { return x->matrix; }
void *wrapper_getname(t_vdr_matrix_wrapper *x) { return x->name; }

template <typename F> method to_method(F f) { return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f)); }

} // namespace

void vidra_matrix_wrapper_initclass(void)
{
    if (vdr_class_findbyname(gensym("vdr_matrix_wrapper")))
        return;
    void *c = vdr_class_new("vdr_matrix_wrapper", to_method(wrapper_new), to_method(wrapper_free),
                            sizeof(t_vdr_matrix_wrapper), VDR_METHOD_PRIVATE, 0);
    vdr_class_addmethod(c, to_method(wrapper_getmatrix), "getmatrix", VDR_METHOD_PRIVATE, 0);
    vdr_class_addmethod(c, to_method(wrapper_getname), "getname", VDR_METHOD_PRIVATE, 0);
    vdr_class_register(c);
}
