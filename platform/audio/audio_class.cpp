// Audio classes and objects: the set-up and free calls objects make, and
// the chain's entry dsp_add64.
#include "platform/audio/chainobject.h"
#include "platform/audio/engine.h"
#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/inlet.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <unordered_map>

namespace {

typedef long (*patchlineupdate_fn)(t_object *x, t_object *cord, long type, t_object *src, long outlet,
                                   t_object *dst, long inlet);

// The class's own "patchlineupdate", called before the engine hears of the
// change.
std::unordered_map<t_class *, patchlineupdate_fn> s_own_update;

long audio_patchlineupdate(t_object *x, t_object *cord, long type, t_object *src, long outlet, t_object *dst,
                           long inlet)
{
    long result = 0;
    auto it = s_own_update.find(object_class(x));
    if (it != s_own_update.end() && it->second)
        result = it->second(x, cord, type, src, outlet, dst, inlet);
    audioengine_schedule_rebuild();
    return result;
}

// Signal outlets are typed "signal": an audio object takes the type, so
// signal cords connect to it and to nothing else. No message of that name is
// ever sent.
void audio_signal(t_object *)
{
}

void dspinit(t_class *c)
{
    if (!c || s_own_update.count(c))
        return;
    static t_symbol *const update = gensym("patchlineupdate");
    s_own_update.emplace(c, fn_cast<patchlineupdate_fn>(class_method(c, update)));
    class_addmethod(c, fn_cast<method>(audio_patchlineupdate), "patchlineupdate", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(audio_signal), "signal", ATOM_PRIVATE, 0);
}

// Signal inlets 1 .. n-1 as proxies, made right to left since each goes to
// the front of the object's inlets.
void setup(t_object *x, long *count, void ***proxies, long nsignals)
{
    if (nsignals < 1)
        nsignals = 1;
    *count = nsignals;
    *proxies = nullptr;
    if (nsignals > 1) {
        *proxies = static_cast<void **>(sysmem_newptrclear(static_cast<t_ptr_size>(sizeof(void *) * (nsignals - 1))));
        if (*proxies)
            for (long i = nsignals - 1; i >= 1; --i)
                (*proxies)[i - 1] = proxy_new(x, i, nullptr);
    }
    audioengine_register(x, nsignals);
}

void release(t_object *x, long count, void ***proxies)
{
    audioengine_unregister(x);
    if (*proxies) {
        for (long i = 0; i < count - 1; ++i)
            if ((*proxies)[i])
                proxy_delete((*proxies)[i]);
        sysmem_freeptr(*proxies);
        *proxies = nullptr;
    }
}

} // namespace

extern "C" {

void class_dspinit(t_class *c)
{
    dspinit(c);
}

void class_dspinitjbox(t_class *c)
{
    dspinit(c);
}

void z_dsp_setup(t_zaudio_object *x, long nsignals)
{
    if (x)
        setup(&x->z_ob, &x->z_in, &x->z_proxy, nsignals);
}

void z_jbox_dsp_setup(t_zaudio_box *x, long nsignals)
{
    if (x)
        setup(&x->z_box.b_ob, &x->z_in, &x->z_proxy, nsignals);
}

void z_dsp_free(t_zaudio_object *x)
{
    if (x)
        release(&x->z_ob, x->z_in, &x->z_proxy);
}

void z_jbox_dsp_free(t_zaudio_box *x)
{
    if (x)
        release(&x->z_box.b_ob, x->z_in, &x->z_proxy);
}

void dsp_add64(t_object *chain, t_object *x, t_perfroutine64 f, long flags, void *userparam)
{
    if (chain && chain == audiochainobject_get())
        audiochain_add(audiochainobject_compiling(), x, f, flags, userparam);
}

float sys_getsr(void)
{
    return static_cast<float>(audioengine_settings_get().sr);
}

int sys_getblksize(void)
{
    return static_cast<int>(audioengine_settings_get().vs);
}

long get_sys_ioblksize(void)
{
    return audioengine_settings_get().iovs;
}

}
