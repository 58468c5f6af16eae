// "sfplay~ CH [BUFMS] [1]": plays a sound file through a "jsoundfile"
// object opened with CH channels: CH signal outlets, with the third argument
// 1 a signal of the position played in milliseconds, and a bang outlet at
// the end of play. "open FILE" or the attribute "audiofile" names the file;
// int 1/0 starts (from the top) and stops, "pause" and "resume" stop and go
// on where it was, "toggleplay" flips between start and stop, "loop" and
// "speed" set the transport. As a preview player it links itself to the controller bound to
// "__controller__", answers "getplaystate" and tells attached objects
// "update" when it starts or stops.
#include "platform/audio/objects/audio_objects.h"

#include "platform/audio/engine.h"
#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/qelem.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/zstring.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <cstdint>

namespace {

struct t_sfplay {
    t_zaudio_object z;
    long channels;
    double bufferms;
    char hasposition;
    t_object *file; // the "jsoundfile", made with the box
    t_symbol *audiofile;
    char loop;
    char playing; // main thread: set by starting, cleared by stopping or the end of play
    double speed;
    double lengthms; // of the open file; written before "ready" is set, read by blocks after it
    t_qelem *ended; // the end of play, reported from the audio thread
    void *bang;
    // Opening replaces the file's playback chain: it waits until no block is
    // being rendered, and blocks render silence until it is done.
    std::atomic<bool> ready;
    std::atomic<bool> rendering;
};

t_class *s_class = nullptr;

template <typename F>
F direct(t_object *file, const char *name)
{
    return file ? reinterpret_cast<F>(reinterpret_cast<void (*)()>(object_method_direct_getmethod(file, gensym(name))))
                : nullptr;
}

void sfplay_ended(t_object *x)
{
    qelem_set(reinterpret_cast<t_sfplay *>(x)->ended);
}

void set_playing(t_sfplay *x, bool on)
{
    const char now = on ? 1 : 0;
    if (now == x->playing)
        return;
    x->playing = now;
    object_notify(x, gensym("update"), nullptr);
}

void sfplay_bang_out(t_sfplay *x)
{
    set_playing(x, false);
    outlet_bang(x->bang);
}

// The play buffer holds BUFMS at the engine's rate: at least one vector.
long buffer_frames(const t_sfplay *x)
{
    const audioengine_settings &s = audioengine_settings_get();
    return std::max<long>(static_cast<long>(x->bufferms * s.sr * 0.001), s.vs);
}

void sfplay_openfile(t_sfplay *x, t_symbol *name)
{
    if (!name || name == gensym(""))
        return;
    char found[MAX_PATH_CHARS];
    strncpy_zero(found, name->s_name, MAX_PATH_CHARS);
    short path = 0;
    uint32_t type = 0;
    auto open = direct<long (*)(t_object *, short, const char *, long, long)>(x->file, "open");
    // Stopped while blocks still render, the transport's stop returns at the
    // next block instead of waiting for one that never comes.
    if (auto stop = direct<void (*)(t_object *)>(x->file, "stop"))
        stop(x->file);
    x->ready.store(false);
    while (x->rendering.load())
        std::this_thread::yield();
    const bool opened = locatefile_extended(found, &path, &type, nullptr, 0) == 0 && open &&
                        open(x->file, path, found, x->channels, buffer_frames(x)) == 0;
    auto frames = direct<long (*)(t_object *)>(x->file, "getlength");
    auto rate = direct<long (*)(t_object *)>(x->file, "getsr");
    const long sr = opened && rate ? rate(x->file) : 0;
    x->lengthms = sr > 0 && frames ? static_cast<double>(frames(x->file)) * 1000.0 / static_cast<double>(sr) : 0;
    x->ready.store(true);
    if (!opened) {
        object_error(&x->z.z_ob, "%s: can't open", name->s_name);
        return;
    }
    x->audiofile = name;
    if (auto loop = direct<void (*)(t_object *, long)>(x->file, "loop"))
        loop(x->file, x->loop);
    if (auto speed = direct<void (*)(t_object *, const double *)>(x->file, "speed"))
        speed(x->file, &x->speed);
}

void sfplay_open(t_sfplay *x, t_symbol *name)
{
    sfplay_openfile(x, name);
}

t_zov_err sfplay_audiofile_set(t_sfplay *x, void *, long ac, t_atom *av)
{
    if (ac > 0 && atom_gettype(av) == ATOM_SYMBOL)
        sfplay_openfile(x, atom_getsym(av));
    return 0;
}

void sfplay_int(t_sfplay *x, t_atom_long n)
{
    if (auto go = direct<void (*)(t_object *)>(x->file, n ? "start" : "stop"))
        go(x->file);
    set_playing(x, n != 0);
}

void sfplay_pause(t_sfplay *x)
{
    if (auto pause = direct<void (*)(t_object *)>(x->file, "pause"))
        pause(x->file);
    set_playing(x, false);
}

void sfplay_resume(t_sfplay *x)
{
    if (auto resume = direct<void (*)(t_object *)>(x->file, "resume"))
        resume(x->file);
    set_playing(x, true);
}

void sfplay_toggleplay(t_sfplay *x)
{
    sfplay_int(x, x->playing ? 0 : 1);
}

void sfplay_getplaystate(t_sfplay *x, long *state, double *position)
{
    double at = 0;
    if (auto get = direct<void (*)(t_object *, double *)>(x->file, "getposition"))
        get(x->file, &at);
    if (state)
        *state = x->playing;
    if (position)
        *position = std::clamp(at, 0.0, 1.0);
}

// The controller is bound to "__controller__" only while it sends this.
void sfplay_controller(t_sfplay *x)
{
    if (auto *controller = static_cast<t_object *>(gensym("__controller__")->s_thing))
        object_method(controller, gensym("link"), x);
}

void sfplay_loop(t_sfplay *x, t_atom_long n)
{
    x->loop = n != 0;
    if (auto loop = direct<void (*)(t_object *, long)>(x->file, "loop"))
        loop(x->file, x->loop);
}

void sfplay_speed(t_sfplay *x, double ratio)
{
    if (ratio >= 0)
        x->speed = ratio;
    if (auto speed = direct<void (*)(t_object *, const double *)>(x->file, "speed"))
        speed(x->file, &ratio);
}

struct play_calls {
    void (*play)(t_object *, uint32_t, uint32_t, double **);
    void (*position)(t_object *, double *);
};

void sfplay_perform(t_object *ob, t_object *, double **, long, double **outs, long numouts, long frames, long,
                    void *user)
{
    auto *x = reinterpret_cast<t_sfplay *>(ob);
    const auto *calls = static_cast<const play_calls *>(user);
    // Flag first, then the test: an open that cleared "ready" before it
    // waits for this block, or this block sees it cleared.
    x->rendering.store(true);
    const bool live = x->ready.load();
    double p = 0;
    if (live && numouts >= x->channels) {
        calls->play(x->file, static_cast<uint32_t>(x->channels), static_cast<uint32_t>(frames), outs);
        calls->position(x->file, &p);
        p *= x->lengthms;
    } else {
        for (long k = 0; k < numouts; ++k)
            std::fill(outs[k], outs[k] + frames, 0.0);
    }
    x->rendering.store(false);
    if (x->hasposition && numouts > x->channels)
        std::fill(outs[x->channels], outs[x->channels] + frames, p);
}

void sfplay_dsp64(t_sfplay *x, t_object *chain, short *, double sr, long vs, long)
{
    static const play_calls calls = {
        direct<void (*)(t_object *, uint32_t, uint32_t, double **)>(x->file, "playsamples"),
        direct<void (*)(t_object *, double *)>(x->file, "getposition"),
    };
    if (!calls.play || !calls.position)
        return;
    if (auto prepare = direct<void (*)(t_object *, uint32_t, const double *)>(x->file, "preparetoplay"))
        prepare(x->file, static_cast<uint32_t>(vs), &sr);
    dsp_add64(chain, &x->z.z_ob, sfplay_perform, 0, const_cast<play_calls *>(&calls));
}

void sfplay_assist(t_sfplay *x, void *, long kind, long index, char *dst)
{
    if (kind == 1)
        snprintf_zero(dst, 256, "open, int (1/0 Start/Stop), loop, speed");
    else if (index < x->channels)
        snprintf_zero(dst, 256, "(signal) Channel %ld", index + 1);
    else if (x->hasposition && index == x->channels)
        snprintf_zero(dst, 256, "(signal) Position (0 to 1)");
    else
        snprintf_zero(dst, 256, "bang When Done Playing");
}

void *sfplay_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<t_sfplay *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    long args = 0;
    while (args < ac && atom_gettype(av + args) != ATOM_SYMBOL)
        ++args;
    x->channels = args > 0 ? std::max<long>(1, static_cast<long>(atom_getlong(av))) : 1;
    x->bufferms = args > 1 ? std::max(1.0, atom_getfloat(av + 1)) : 120.0;
    x->hasposition = args > 2 && atom_getlong(av + 2) != 0;
    x->speed = 1.0;
    x->lengthms = 0;
    x->playing = 0;
    x->audiofile = gensym("");
    new (&x->ready) std::atomic<bool>(true);
    new (&x->rendering) std::atomic<bool>(false);
    x->file = static_cast<t_object *>(object_new(gensym("nobox"), gensym("jsoundfile")));
    if (!x->file) {
        object_error(&x->z.z_ob, "no sound file object");
        object_free(x);
        return nullptr;
    }
    auto setcallback = direct<void (*)(t_object *, t_object *, void (*)(t_object *))>(x->file, "setcallback");
    if (setcallback)
        setcallback(x->file, &x->z.z_ob, sfplay_ended);
    x->ended = qelem_new(x, fn_cast<method>(sfplay_bang_out));
    z_dsp_setup(&x->z, 0);
    x->bang = outlet_new(x, "bang");
    if (x->hasposition)
        outlet_new(x, "signal");
    for (long k = 0; k < x->channels; ++k)
        outlet_new(x, "signal");
    attr_args_process(x, static_cast<short>(ac), av);
    return x;
}

void sfplay_free(t_sfplay *x)
{
    z_dsp_free(&x->z);
    if (x->ended)
        qelem_free(x->ended);
    if (x->file)
        object_free(x->file);
}

} // namespace

void audioobjects_sfplay_initclass()
{
    t_class *c = class_new("sfplay~", fn_cast<method>(sfplay_new), fn_cast<method>(sfplay_free), sizeof(t_sfplay),
                           nullptr, ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(sfplay_dsp64), "dsp64", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(sfplay_int), "int", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(sfplay_open), "open", ATOM_DEFAULT_SYMBOL, 0);
    class_addmethod(c, fn_cast<method>(sfplay_loop), "loop", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(sfplay_toggleplay), "toggleplay", 0);
    class_addmethod(c, fn_cast<method>(sfplay_pause), "pause", 0);
    class_addmethod(c, fn_cast<method>(sfplay_resume), "resume", 0);
    class_addmethod(c, fn_cast<method>(sfplay_getplaystate), "getplaystate", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(sfplay_controller), "__controller__", 0);
    class_addmethod(c, fn_cast<method>(sfplay_speed), "speed", ATOM_FLOAT, 0);
    class_addmethod(c, fn_cast<method>(sfplay_assist), "assist", ATOM_PRIVATE, 0);
    class_addattr(c, attr_offset_new("audiofile", gensym("symbol"), 0, nullptr, fn_cast<method>(sfplay_audiofile_set),
                                     offsetof(t_sfplay, audiofile)));
    class_dspinit(c);
    class_register(gensym("box"), c);
    s_class = c;
}
