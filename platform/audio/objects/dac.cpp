// "dac~ [CH...]": inlet k adds its signal into device output channel CH[k]
// (1 and 2 without arguments). In a patcher that isolates its audio, "int"
// 1 makes that patcher's chain play and 0 stops it.
#include "platform/audio/objects/audio_objects.h"

#include "platform/audio/engine.h"
#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/jpatcher_api.h"
#include "zov/nametab.h"
#include "zov/attr.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"

#include <vector>

namespace {

// The perform routine reads count and channels on every vector, so both are filled in before the
// object's signal inlets are set up and stay fixed until it is freed.
struct t_dac {
    t_zaudio_object z;
    long count;
    long *channels; // 1-based device channels, one per inlet
};

t_class *s_class = nullptr;

// Adds instead of writing, so several of these objects, or two inlets naming the same channel, mix
// in the device buffer. The loop stops at the smaller of numins and count, which keeps both arrays
// in bounds.
void dac_perform(t_object *x, t_object *, double **ins, long numins, double **, long, long frames, long, void *)
{
    auto *d = reinterpret_cast<t_dac *>(x);
    for (long k = 0; k < numins && k < d->count; ++k) {
        // Arguments count from 1 and the engine's buffers from 0, so channel 2 is buffer 1. A
        // channel with no buffer is skipped and the remaining inlets still play.
        double *out = audioengine_output_channel(d->channels[k] - 1);
        if (!out)
            continue;
        const double *in = ins[k];
        for (long i = 0; i < frames; ++i)
            out[i] += in[i];
    }
}

void dac_dsp64(t_dac *x, t_object *chain, short *, double, long, long)
{
    const long outputs = audioengine_settings_get().outputs;
    // A channel outside 1 to outputs is only reported; the object still joins the chain so that
    // its other inlets are heard.
    for (long k = 0; k < x->count; ++k)
        if (x->channels[k] < 1 || x->channels[k] > outputs)
            object_error(&x->z.z_ob, "no output channel %ld", x->channels[k]);
    dsp_add64(chain, &x->z.z_ob, dac_perform, 0, nullptr);
}

void dac_int(t_dac *x, t_atom_long n)
{
    t_object *top = object_top_patcher(&x->z.z_ob);
    // Without isolated audio on the top patcher the number is ignored, and this object starts or
    // stops nothing.
    if (!top || !object_attr_getlong(top, gensym("isolateaudio")))
        return;
    if (n)
        audioengine_isolated_add(top);
    else
        audioengine_isolated_remove(top);
}

void dac_assist(t_dac *x, void *, long kind, long index, char *dst)
{
    if (kind == 1 && index >= 0 && index < x->count)
        snprintf_zero(dst, 256, "(signal) Audio Output Channel %ld", x->channels[index]);
}

void *dac_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<t_dac *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    std::vector<long> channels;
    // Symbols are passed over without leaving a gap: "3 x 5" gives two inlets, feeding channels 3
    // and 5.
    for (long i = 0; i < ac; ++i)
        if (av[i].a_type == ATOM_LONG || av[i].a_type == ATOM_FLOAT)
            channels.push_back(static_cast<long>(atom_getlong(av + i)));
    if (channels.empty())
        channels = {1, 2};
    x->count = static_cast<long>(channels.size());
    x->channels = static_cast<long *>(sysmem_newptr(static_cast<t_ptr_size>(sizeof(long) * channels.size())));
    if (!x->channels) {
        object_free(x);
        return nullptr;
    }
    for (long k = 0; k < x->count; ++k)
        x->channels[k] = channels[static_cast<size_t>(k)];
    z_dsp_setup(&x->z, x->count);
    return x;
}

void dac_free(t_dac *x)
{
    // Has to come before the channel list is freed, because dac_perform reads that list.
    z_dsp_free(&x->z);
    t_object *top = object_top_patcher(&x->z.z_ob);
    if (top)
        audioengine_isolated_remove(top);
    sysmem_freeptr(x->channels);
}

} // namespace

void audioobjects_dac_initclass()
{
    t_class *c = class_new("dac~", fn_cast<method>(dac_new), fn_cast<method>(dac_free),
                           sizeof(t_dac), nullptr, ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(dac_dsp64), "dsp64", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(dac_int), "int", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(dac_assist), "assist", ATOM_PRIVATE, 0);
    class_dspinit(c);
    class_register(gensym("box"), c);
    s_class = c;
}
