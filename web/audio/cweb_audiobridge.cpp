// Messages to the audio bridge.
#include "web/audio/cweb_audiobridge.h"

#include "zov/dispatch.h"
#include "zov/symbol.h"

namespace {

// Turns typed calls into messages to one shared bridge object, passing numbers and routines
// through pointer-sized arguments. Without a bridge the messages are dropped, so actions do
// nothing and queries return their defaults. The bridge therefore has to be made or set before a
// class or box is prepared for audio.
t_object *s_bridge = nullptr;

void *call(t_symbol *message, void *p1, void *p2 = nullptr, void *p3 = nullptr)
{
    if (!s_bridge)
        return nullptr;
    return object_method_imp(s_bridge, message, p1, p2, p3, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// An answer stored through the pointer, or the default when none came.
t_atom_long size_or(const char *message, t_atom_long fallback)
{
    t_atom_long value = 0;
    call(gensym(message), &value);
    // Zero or a negative answer counts as none, so callers get a positive size as long as their
    // fallback is one.
    return value > 0 ? value : fallback;
}

} // namespace

t_object *cweb_audiobridge_make()
{
    // A failed creation leaves the pointer null, so a later call tries again.
    if (!s_bridge)
        s_bridge = static_cast<t_object *>(object_new(gensym("nobox"), gensym("browseraudio")));
    return s_bridge;
}

t_object *cweb_audiobridge()
{
    return s_bridge;
}

void cweb_audiobridge_set(t_object *bridge)
{
    s_bridge = bridge;
}

void cweb_audiobridge_initboxdspclass(t_class *c)
{
    call(gensym("initboxdspclass"), c);
}

void cweb_audiobridge_setupbox(t_object *box, long nsignals)
{
    call(gensym("setupbox"), box, reinterpret_cast<void *>(nsignals));
}

void cweb_audiobridge_freebox(t_object *box)
{
    call(gensym("freebox"), box);
}

void cweb_audiobridge_add(t_object *box, t_object *chain, t_perfroutine64 perform)
{
    call(gensym("add"), box, chain, reinterpret_cast<void *>(perform));
}

t_atom_long cweb_audiobridge_blksize()
{
    return size_or("getblksize", 1024);
}

t_atom_long cweb_audiobridge_ioblksize()
{
    return size_or("getioblksize", 2048);
}

double cweb_audiobridge_sr()
{
    double sr = 0;
    call(gensym("getsr"), &sr);
    return sr;
}
