// Driving a device wrapper: its block callback runs the engine's vectors
// through a one-vector queue, so any block size plays.
#include "platform/audio/device_driver.h"

#include "core/object/messages/dispatch.h"
#include "platform/audio/engine.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/qelem.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <atomic>
#include <cstring>
#include <vector>

namespace {

t_object *s_wrapper = nullptr;
t_symbol *s_type = nullptr;
t_object *s_dsp = nullptr;

// What the device told since the last look (main thread: inside "start",
// or from the toolkit's message loop after a restart).
bool s_started = false;
long s_asked_sr = 0, s_asked_iovs = 0;
t_qelem *s_check = nullptr;
bool s_retried = false;
bool s_in_start = false;

// The queue between device blocks and engine vectors (audio thread only once
// the device runs; sized on the main thread before it starts).
struct vector_queue {
    long vs = 64;
    long position = 0; // samples of the current vector already exchanged
    std::vector<std::vector<double>> in, out;
    std::vector<const double *> inputs;
    std::vector<double *> outputs;
};
vector_queue s_queue;

void size_queue(long vs, long nin, long nout)
{
    s_queue.vs = vs;
    s_queue.position = vs; // the first sample runs a vector: silence until then
    s_queue.in.assign(static_cast<size_t>(nin), std::vector<double>(static_cast<size_t>(vs), 0.0));
    s_queue.out.assign(static_cast<size_t>(nout), std::vector<double>(static_cast<size_t>(vs), 0.0));
    s_queue.inputs.resize(static_cast<size_t>(nin));
    s_queue.outputs.resize(static_cast<size_t>(nout));
    for (long c = 0; c < nin; ++c)
        s_queue.inputs[static_cast<size_t>(c)] = s_queue.in[static_cast<size_t>(c)].data();
    for (long c = 0; c < nout; ++c)
        s_queue.outputs[static_cast<size_t>(c)] = s_queue.out[static_cast<size_t>(c)].data();
}

// The device's block: each sample goes into the vector being gathered and
// takes its place in the vector last computed; a full vector is ticked.
void device_block(t_object *, const float *const *inputs, long ninputs, float *const *outputs, long noutputs,
                  long frames)
{
    vector_queue &q = s_queue;
    const long nin = static_cast<long>(q.in.size()), nout = static_cast<long>(q.out.size());
    for (long f = 0; f < frames; ++f) {
        if (q.position == q.vs) {
            audioengine_tick(q.inputs.data(), nin, q.outputs.data(), nout);
            q.position = 0;
        }
        for (long c = 0; c < nin; ++c)
            q.in[static_cast<size_t>(c)][static_cast<size_t>(q.position)] =
                c < ninputs && inputs[c] ? static_cast<double>(inputs[c][f]) : 0.0;
        for (long c = 0; c < noutputs; ++c)
            if (outputs[c])
                outputs[c][f] = c < nout ? static_cast<float>(q.out[static_cast<size_t>(c)][static_cast<size_t>(q.position)])
                                         : 0.0f;
        ++q.position;
    }
}

void device_list_changed(t_object *)
{
}

long long_result(void *x, const char *selector)
{
    long value = 0;
    object_method(x, gensym(selector), &value);
    return value;
}

// The name at the type's default position, for an empty choice.
t_symbol *chosen(t_object *wrapper, t_symbol *name, long output)
{
    if (name && name->s_name[0])
        return name;
    t_symbol **names = nullptr;
    long count = 0;
    object_method(wrapper, gensym("getdevicenames"), reinterpret_cast<void *>(output), &names, &count);
    long index = -1;
    object_method(wrapper, gensym("getdefaultdeviceindex"), reinterpret_cast<void *>(output), &index);
    t_symbol *found = names && index >= 0 && index < count ? names[index] : gensym("");
    sysmem_freeptr(names);
    return found;
}

t_object *wrapper_for(t_object *dsp, t_symbol *type)
{
    if (s_wrapper && s_type == type)
        return s_wrapper;
    if (s_wrapper)
        object_free(s_wrapper);
    s_wrapper = static_cast<t_object *>(object_new(gensym("nobox"), gensym("jaudiowrapper"), dsp, type));
    s_type = s_wrapper ? type : nullptr;
    if (s_wrapper) {
        object_method(s_wrapper, gensym("setiocallback"), reinterpret_cast<void *>(device_block));
        object_method(s_wrapper, gensym("sethardwarecallback"), reinterpret_cast<void *>(device_list_changed));
    }
    return s_wrapper;
}

// One start at the engine's settings; true when the device runs at them.
bool start_once()
{
    audioengine_settings &s = audioengine_settings_get();
    s_started = false;
    s_asked_sr = s_asked_iovs = 0;
    object_method(s_wrapper, gensym("setsamplerate"), reinterpret_cast<void *>(static_cast<long>(s.sr)));
    object_method(s_wrapper, gensym("setvectorsize"), reinterpret_cast<void *>(s.iovs));
    size_queue(s.vs, s.inputs, s.outputs);
    s_in_start = true;
    object_method(s_wrapper, gensym("start"));
    s_in_start = false;
    return s_started;
}

// Takes the device's rate and block size as the engine's; false when it
// told none.
bool take_device_values()
{
    if (!s_asked_sr && !s_asked_iovs)
        return false;
    audioengine_settings &s = audioengine_settings_get();
    if (s_asked_sr > 0)
        s.sr = static_cast<double>(s_asked_sr);
    if (s_asked_iovs > 0)
        s.iovs = s_asked_iovs;
    if (s.vs > s.iovs)
        s.vs = s.iovs;
    return true;
}

// A restart the device made itself (after a connection change) ran at other
// values: take them and start once more; a second mismatch stops audio.
void check_qfn(void *)
{
    if (!s_wrapper || s_started || s_in_start)
        return;
    if (!s_retried && take_device_values()) {
        s_retried = true;
        object_method(s_wrapper, gensym("stop"));
        audioengine_rebuild();
        if (start_once())
            return;
    }
    if (s_dsp && s_type)
        error("can't start audio: %s", s_type->s_name);
    device_driver_stop();
    if (s_dsp)
        object_attr_setlong(s_dsp, gensym("attr_dspstate"), 0);
}

} // namespace

bool device_driver_start(t_object *dsp, t_symbol *type, t_symbol *input, t_symbol *output, bool takeover)
{
    s_dsp = dsp;
    t_object *w = wrapper_for(dsp, type);
    if (!w)
        return false;
    object_method(w, gensym("createdevice"), chosen(w, input, 0), chosen(w, output, 1));
    audioengine_settings &s = audioengine_settings_get();
    s.inputs = long_result(w, "getnuminputchannels");
    s.outputs = long_result(w, "getnumoutputchannels");
    // No device of that type (or none with channels): nothing to compile for.
    if (s.inputs == 0 && s.outputs == 0)
        return false;
    s_retried = false;
    audioengine_start(takeover);
    if (start_once())
        return true;
    // The device runs at its own rate or size: the chain is compiled again
    // at those and the device started once more.
    if (take_device_values()) {
        s_retried = true;
        object_method(w, gensym("stop"));
        audioengine_rebuild();
        if (start_once())
            return true;
    }
    object_method(w, gensym("stop"));
    audioengine_stop();
    return false;
}

void device_driver_stop()
{
    if (s_wrapper)
        object_method(s_wrapper, gensym("stop"));
    s_started = false;
}

void device_driver_notice_started()
{
    s_started = true;
}

void device_driver_notice_rate(long sr)
{
    s_asked_sr = sr;
    if (!s_in_start) {
        if (!s_check)
            s_check = qelem_new(nullptr, fn_cast<method>(check_qfn));
        qelem_set(s_check);
    }
}

void device_driver_notice_blocksize(long iovs)
{
    s_asked_iovs = iovs;
    if (!s_in_start) {
        if (!s_check)
            s_check = qelem_new(nullptr, fn_cast<method>(check_qfn));
        qelem_set(s_check);
    }
}

void device_driver_notice_stopped()
{
    s_started = false;
}

long device_driver_names(t_object *dsp, t_symbol *type, long output, t_symbol ***names)
{
    *names = nullptr;
    t_object *w = wrapper_for(dsp, type);
    if (!w)
        return 0;
    long count = 0;
    object_method(w, gensym("getdevicenames"), reinterpret_cast<void *>(output), names, &count);
    return count;
}

long device_driver_rates(double **rates)
{
    *rates = nullptr;
    long count = 0;
    if (s_wrapper)
        object_method(s_wrapper, gensym("getsamplerates"), rates, &count);
    return count;
}

long device_driver_vectorsizes(long **sizes)
{
    *sizes = nullptr;
    long count = 0;
    if (s_wrapper)
        object_method(s_wrapper, gensym("getvectorsizes"), sizes, &count);
    return count;
}
