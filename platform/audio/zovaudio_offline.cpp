// The offline driver's test interface.
#include "platform/audio/zovaudio_offline.h"

#include "platform/audio/dspobject.h"
#include "platform/audio/engine.h"
#include "platform/audio/objects/audio_objects.h"
#include "platform/audio/offline.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/symbol.h"

#include <vector>

namespace {

bool s_open = false;

} // namespace

bool offline_is_open()
{
    return s_open;
}

extern "C" {

long zovaudio_offline_open(double sr, long vs, long nin, long nout)
{
    // Zero channels are allowed in either direction, but rate and vector size must be positive. A
    // refused call leaves the settings as they were.
    if (sr <= 0 || vs <= 0 || nin < 0 || nout < 0)
        return -1;
    audioengine_settings &s = audioengine_settings_get();
    s.sr = sr;
    s.vs = vs;
    s.inputs = nin;
    s.outputs = nout;
    // Set before the driver name changes, so that code run by that change already sees
    // offline_is_open() answer true.
    s_open = true;
    if (t_object *dsp = dspobject_get()) {
        t_atom a;
        atom_setsym(&a, gensym("offline"));
        object_attr_setvalueof(dsp, gensym("attr_drivername"), 1, &a);
    }
    // A running engine has its chain built for the former rate and vector size, so it is rebuilt
    // for the new ones.
    if (audioengine_running())
        audioengine_rebuild();
    return 0;
}

void zovaudio_start(void)
{
    if (t_object *dsp = dspobject_get())
        object_attr_setlong(dsp, gensym("attr_dspstate"), 1);
}

void zovaudio_stop(void)
{
    if (t_object *dsp = dspobject_get())
        object_attr_setlong(dsp, gensym("attr_dspstate"), 0);
}

long zovaudio_offline_render(const double *const *in, double *const *out, long frames)
{
    const audioengine_settings &s = audioengine_settings_get();
    audioengine_rebuild_if_pending();
    const long vs = s.vs;
    // Kept between calls: rendering allocates only when the settings grow.
    static std::vector<const double *> ins;
    // These tables are static and shared by all calls, so two renders must not run at the same
    // time.
    static std::vector<double *> outs;
    static std::vector<double> silence;
    ins.resize(static_cast<size_t>(s.inputs));
    outs.resize(static_cast<size_t>(s.outputs));
    // One vector of zeros stands in for every input channel the caller left null.
    silence.assign(static_cast<size_t>(vs), 0.0);
    long done = 0;
    // Stops before a partial vector: 1000 frames with vs 64 make 15 vectors, so 960 is returned
    // and the last 40 frames of out are not written.
    for (; done + vs <= frames; done += vs) {
        for (long c = 0; c < s.inputs; ++c)
            ins[static_cast<size_t>(c)] = in && in[c] ? in[c] + done : silence.data();
        for (long c = 0; c < s.outputs; ++c)
            outs[static_cast<size_t>(c)] = out[c] + done;
        audioengine_tick(ins.data(), s.inputs, outs.data(), s.outputs);
    }
    return done;
}

void zovaudio_offline_register_testclasses(void)
{
    audioobjects_testin_initclass();
}
}
