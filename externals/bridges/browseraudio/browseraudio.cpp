// "browseraudio": each method forwards to one function of the audio engine.
// Its objects hold nothing of their own.
#include "zov/audio.h"
#include "zov/class.h"
#include "zov/external.h"
#include "zov/object.h"
#include "zov/symbol.h"

namespace {

// The cast goes through void (*)(), which GCC's function cast warning accepts for any function.
// The signature is lost, so callers must pass exactly the handler's own argument types.
template <typename F>
method as_method(F f)
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

// Null until ext_main has registered the class; it is also the mark that stops a second
// registration.
t_class *s_class = nullptr;

void *browseraudio_new()
{
    return object_alloc(s_class);
}

void browseraudio_initboxdspclass(t_object *, t_class *c)
{
    class_dspinitjbox(c);
}

void browseraudio_add(t_object *, t_object *box, t_object *chain, t_perfroutine64 perform)
{
    // The chain comes first here, unlike in the message's arguments; the flags are 0 and no user
    // pointer is passed.
    dsp_add64(chain, box, perform, 0, nullptr);
}

void browseraudio_setupbox(t_object *, t_object *box, long nsignals)
{
    // The cast requires a box whose structure begins with t_zaudio_box.
    z_jbox_dsp_setup(reinterpret_cast<t_zaudio_box *>(box), nsignals);
}

void browseraudio_freebox(t_object *, t_object *box)
{
    z_jbox_dsp_free(reinterpret_cast<t_zaudio_box *>(box));
}

void browseraudio_getblksize(t_object *, t_atom_long *out)
{
    // The value goes back through the pointer, and a null one is ignored.
    if (out)
        *out = sys_getblksize();
}

void browseraudio_getsr(t_object *, double *out)
{
    if (out)
        *out = static_cast<double>(sys_getsr());
}

void browseraudio_getioblksize(t_object *, t_atom_long *out)
{
    if (out)
        *out = get_sys_ioblksize();
}

} // namespace

extern "C" ZOV_API void ext_main(void *)
{
    // Registered once: a second load, from this copy or another, does nothing.
    if (s_class || class_getifloaded(gensym("nobox"), gensym("browseraudio")))
        return;
    t_class *c = class_new("browseraudio", as_method(browseraudio_new), nullptr, sizeof(t_object), nullptr, 0);
    // These handlers take raw pointers, which is why they are registered as private rather than
    // with typed arguments.
    class_addmethod(c, as_method(browseraudio_initboxdspclass), "initboxdspclass", ATOM_PRIVATE, 0);
    class_addmethod(c, as_method(browseraudio_add), "add", ATOM_PRIVATE, 0);
    class_addmethod(c, as_method(browseraudio_setupbox), "setupbox", ATOM_PRIVATE, 0);
    class_addmethod(c, as_method(browseraudio_freebox), "freebox", ATOM_PRIVATE, 0);
    class_addmethod(c, as_method(browseraudio_getblksize), "getblksize", ATOM_PRIVATE, 0);
    class_addmethod(c, as_method(browseraudio_getsr), "getsr", ATOM_PRIVATE, 0);
    class_addmethod(c, as_method(browseraudio_getioblksize), "getioblksize", ATOM_PRIVATE, 0);
    class_register(gensym("nobox"), c);
    s_class = c;
}
