// "bangbang" ("b"): any message becomes a bang out of every outlet, from
// the rightmost to the leftmost.
#include "objects/control/common/assist_text.h"
#include "objects/control/common/small_object_class.h"
#include "objects/control/common/small_objects.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

namespace {

// Turns whatever arrives into a burst of bangs: the int, float and anything handlers discard their
// data and share one loop over the outlet array. The constructor fixes the number of outlets and
// fills the array in creation order, which is also the firing order, so the constructor, the loop
// and the assist text must agree on it. The array belongs to the object and is released with it.
constexpr t_atom_long kMaxOutlets = 40;

struct t_bangbang {
    t_object ob;
    void **outlets; // element 0 is the rightmost
    t_atom_long count;
};

t_class *s_class = nullptr;

void bangbang_bang(t_bangbang *x)
{
    for (t_atom_long i = 0; i < x->count; ++i)
        outlet_bang(x->outlets[i]);
}

void bangbang_int(t_bangbang *x, t_atom_long)
{
    bangbang_bang(x);
}

void bangbang_float(t_bangbang *x, double)
{
    bangbang_bang(x);
}

void bangbang_anything(t_bangbang *x, t_symbol *, long, t_atom *)
{
    bangbang_bang(x);
}

void bangbang_assist(t_bangbang *x, void *, long kind, long index, char *dst)
{
    // The index counts from the left, the reverse of the array: with 3 outlets, index 2 fires
    // first, index 1 next and index 0 last.
    if (kind != control_assist::kOutlet)
        control_assist::write(dst, "Any Message, Repeated as One or More bangs");
    else if (index == x->count - 1)
        control_assist::write(dst, "First bang Output");
    else if (index == 0)
        control_assist::write(dst, "Last bang Output");
    else
        control_assist::write(dst, "bang Output After Right Outlet");
}

void bangbang_free(t_bangbang *x)
{
    // Null when the constructor could not get the array and frees the half-made object.
    if (x->outlets)
        sysmem_freeptr(x->outlets);
}

void *bangbang_new(t_atom_long n)
{
    auto *x = static_cast<t_bangbang *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    // An omitted argument arrives as 0 and gives 2 outlets, as a negative one does; 1 to 40 is
    // kept, and 75 becomes 40.
    x->count = n <= 0 ? 2 : n > kMaxOutlets ? kMaxOutlets : n;
    x->outlets = static_cast<void **>(sysmem_newptrclear(static_cast<long>(x->count * sizeof(void *))));
    if (!x->outlets) {
        object_free(x);
        return nullptr;
    }
    // Made right to left: the first made is the rightmost.
    for (t_atom_long i = 0; i < x->count; ++i)
        x->outlets[i] = outlet_new(x, "bang");
    return x;
}

}

extern "C" void bangbang_initclass(void)
{
    using small_object::as_method;
    t_class *c = class_new("bangbang", as_method(bangbang_new), as_method(bangbang_free), sizeof(t_bangbang),
                           nullptr, ATOM_DEFAULT_LONG, 0);
    class_addmethod(c, as_method(bangbang_int), "int", ATOM_LONG, 0);
    class_addmethod(c, as_method(bangbang_bang), "bang", 0);
    class_addmethod(c, as_method(bangbang_float), "float", ATOM_FLOAT, 0);
    class_addmethod(c, as_method(bangbang_anything), "anything", ATOM_VARARGS, 0);
    class_addmethod(c, as_method(bangbang_assist), "assist", ATOM_PRIVATE, 0);
    s_class = small_object::finish(c);
    class_alias(c, gensym("b"));
}
