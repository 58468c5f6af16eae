// "zovtest.in~ N": device input channel N (from 1) as a signal, for tests
// that feed the offline renderer.
#include "platform/audio/objects/audio_objects.h"

#include "platform/audio/engine.h"
#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/symbol.h"

#include <cstring>

namespace {

struct t_testin {
    t_zaudio_object z;
    long channel;
};

t_class *s_class = nullptr;

// Writes the whole outlet vector on both paths, either the device input or zeros, so objects
// downstream never read leftover samples.
void testin_perform(t_object *x, t_object *, double **, long, double **outs, long numouts, long frames, long, void *)
{
    if (numouts < 1)
        return;
    // The argument counts from 1 and the engine's inputs from 0, so N = 1 reads input 0.
    const double *in = audioengine_input_channel(reinterpret_cast<t_testin *>(x)->channel - 1);
    if (in)
        std::memcpy(outs[0], in, static_cast<size_t>(frames) * sizeof(double));
    else
        std::memset(outs[0], 0, static_cast<size_t>(frames) * sizeof(double));
}

void testin_dsp64(t_testin *x, t_object *chain, short *, double, long, long)
{
    dsp_add64(chain, &x->z.z_ob, testin_perform, 0, nullptr);
}

void *testin_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<t_testin *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    // Without an argument the first input channel is used. The number is not checked against the
    // input count here; the null test in testin_perform covers an input that has no buffer.
    x->channel = ac > 0 ? static_cast<long>(atom_getlong(av)) : 1;
    // Sets up one signal inlet, although testin_perform takes nothing from it.
    z_dsp_setup(&x->z, 1);
    outlet_new(x, "signal");
    return x;
}

void testin_free(t_testin *x)
{
    z_dsp_free(&x->z);
}

} // namespace

void audioobjects_testin_initclass()
{
    // Registration may be asked for more than once. After the first call s_class is set, and later
    // calls keep that class.
    if (s_class)
        return;
    t_class *c = class_new("zovtest.in~", fn_cast<method>(testin_new), fn_cast<method>(testin_free),
                           sizeof(t_testin), nullptr, ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(testin_dsp64), "dsp64", ATOM_PRIVATE, 0);
    class_dspinit(c);
    class_register(gensym("box"), c);
    s_class = c;
}
