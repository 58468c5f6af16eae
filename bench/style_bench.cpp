// A style attribute read from the object's own value against one inherited
// from the global style through a named style and the patcher.
#include "patcher/styles/style.h"
#include "patcher/styles/style_attr.h"
#include "patcher/styles/style_inheritab.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/kernel.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <benchmark/benchmark.h>

#include <cstddef>

namespace {

// Both benchmarks time the same attribute read on objects of one class, which differ in whether
// fontsize was ever set on the object itself. The shared scene is built on first use, with its
// classes, patcher, box and named style, and it lasts until the process ends. Its construction
// finishes before the timed loop starts, so it does not count towards either figure.
struct styled {
    t_object ob;
    void *obex;
    double fontsize;
};

// Both classes use the layout of styled, so the offsets given here hold for the patcher as well as
// for the boxes. Instances come from object_alloc, so the constructor is only a stub that returns
// null.
t_class *make_class(const char *name)
{
    t_class *k = class_new(name, fn_cast<method>(+[]() -> void * { return nullptr; }), nullptr, sizeof(styled),
                           nullptr, 0, 0);
    class_obexoffset_set(k, offsetof(styled, obex));
    class_addattr(k, attr_offset_new("fontsize", _sym_float64, 0, nullptr, nullptr, offsetof(styled, fontsize)));
    class_attr_setstyle(k, gensym("fontsize"));
    class_register(_sym_nobox, k);
    return k;
}

struct scene {
    styled *patcher;
    styled *box;
    t_object *named;
};

scene &the_scene()
{
    static scene s = [] {
        zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME);
        style_initclass();
        t_class *box_class = make_class("stylebenchbox");
        t_class *patcher_class = make_class("jpatcher");
        scene made{};
        made.patcher = static_cast<styled *>(object_alloc(patcher_class));
        made.box = static_cast<styled *>(object_alloc(box_class));
        // The stub constructor sets nothing up, so each object gets its obex and then its style
        // state by hand. The local box below needs the same steps.
        for (styled *x : {made.patcher, made.box}) {
            object_obex_enforce(x);
            object_style_init(&x->ob);
        }
        object_obex_store(made.box, gensym("#P"), &made.patcher->ob);
        // A named style that defines nothing the read asks for: the walk
        // passes it, the patcher and ends in the global style.
        made.named = style_new(gensym("empty"));
        style_setcontext(made.named, &made.patcher->ob);
        // The symbol stored here must be the one the box's style attribute is set to below, since
        // the name is all that ties the two together.
        style_store(&made.patcher->ob, gensym("empty"), made.named);
        t_atom a;
        atom_setsym(&a, gensym("empty"));
        object_attr_setvalueof(made.box, _sym_style, 1, &a);
        return made;
    }();
    return s;
}

// The symbol lookup sits inside the loop for both benchmarks, so it adds the same cost to each.
void read_fontsize(benchmark::State &state, styled *x)
{
    t_atom room;
    for (auto _ : state) {
        // The call gets the addresses of both the count and the pointer and may change them, so
        // both are set again on each pass to offer room for one atom.
        t_atom *av = &room;
        long ac = 1;
        object_attr_getvalueof(x, gensym("fontsize"), &ac, &av);
        benchmark::DoNotOptimize(room);
    }
}

void BM_style_read_inherited(benchmark::State &state)
{
    read_fontsize(state, the_scene().box);
}
BENCHMARK(BM_style_read_inherited);

void BM_style_read_local(benchmark::State &state)
{
    // Static, because the library may call this function several times while it settles on an
    // iteration count.
    static styled *local = [] {
        styled *x = static_cast<styled *>(object_alloc(object_class(the_scene().box)));
        object_obex_enforce(x);
        object_style_init(&x->ob);
        object_obex_store(x, gensym("#P"), &the_scene().patcher->ob);
        t_atom a;
        atom_setfloat(&a, 18);
        object_attr_setvalueof(x, gensym("fontsize"), 1, &a);
        return x;
    }();
    read_fontsize(state, local);
}
BENCHMARK(BM_style_read_local);

}
