// "snapshot~ [MS]": the last sample of its input as a float, on "bang" and
// every MS milliseconds while audio runs (0: only on "bang").
#include "platform/audio/objects/audio_objects.h"

#include "platform/audio/engine.h"
#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/clock.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/symbol.h"
#include "zov/zstring.h"

#include <atomic>

namespace {

// The audio thread stores into last and the bang or clock side reads it, so the value is atomic
// and no lock is taken while rendering.
struct t_snapshot {
    t_zaudio_object z;
    std::atomic<double> last; // written by the audio thread
    double interval;
    t_clock *clock;
    void *outlet;
};

t_class *s_class = nullptr;

void snapshot_perform(t_object *x, t_object *, double **ins, long numins, double **, long, long frames, long,
                      void *)
{
    // Only the final sample of each vector is kept: with 64 frames that is index 63. An empty
    // vector leaves the previous value standing.
    if (numins > 0 && frames > 0)
        reinterpret_cast<t_snapshot *>(x)->last.store(ins[0][frames - 1], std::memory_order_relaxed);
}

void snapshot_dsp64(t_snapshot *x, t_object *chain, short *, double, long, long)
{
    dsp_add64(chain, &x->z.z_ob, snapshot_perform, 0, nullptr);
    // Arms the first tick whenever the chain is built. This is also what brings the reports back
    // after snapshot_tick has let them lapse.
    if (x->interval > 0)
        clock_fdelay(x->clock, x->interval);
}

void snapshot_bang(t_snapshot *x)
{
    // Relaxed order is enough, as no other data is published along with this one number.
    outlet_float(x->outlet, x->last.load(std::memory_order_relaxed));
}

void snapshot_tick(t_snapshot *x)
{
    // Returning without a new delay ends the series once audio stops; the next dsp64 call starts
    // it again.
    if (!audioengine_running() || x->interval <= 0)
        return;
    snapshot_bang(x);
    clock_fdelay(x->clock, x->interval);
}

void snapshot_assist(t_snapshot *, void *, long kind, long index, char *dst)
{
    if (index == 0)
        snprintf_zero(dst, 256, kind == 1 ? "(signal) Input, bang Reports Value" : "(float) Last Sample");
}

void *snapshot_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<t_snapshot *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    // The object's memory comes from object_alloc, which runs no C++ constructors, so the atomic
    // is constructed in place before anything can use it.
    new (&x->last) std::atomic<double>(0.0);
    x->interval = ac > 0 ? atom_getfloat(av) : 0.0;
    // A negative interval is treated as 0, which means that only a bang reports.
    if (x->interval < 0)
        x->interval = 0;
    x->clock = clock_new(x, fn_cast<method>(snapshot_tick));
    z_dsp_setup(&x->z, 1);
    x->outlet = outlet_new(x, "float");
    return x;
}

void snapshot_free(t_snapshot *x)
{
    // Leaves the signal chain first; the clock goes next, so that no tick can reach the freed
    // object.
    z_dsp_free(&x->z);
    if (x->clock)
        object_free(x->clock);
}

} // namespace

void audioobjects_snapshot_initclass()
{
    t_class *c = class_new("snapshot~", fn_cast<method>(snapshot_new),
                           fn_cast<method>(snapshot_free), sizeof(t_snapshot), nullptr, ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(snapshot_dsp64), "dsp64", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(snapshot_bang), "bang", ATOM_NONE, 0);
    class_addmethod(c, fn_cast<method>(snapshot_assist), "assist", ATOM_PRIVATE, 0);
    class_dspinit(c);
    class_register(gensym("box"), c);
    s_class = c;
}
