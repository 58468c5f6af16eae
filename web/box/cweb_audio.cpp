// The web-view box's page audio: what the client asks of it for a page
// stream, and (for "veza~") its place in the signal chain.
#include "web/box/cweb.h"

#include "core/object/messages/dispatch.h"
#include "web/audio/cweb_pageaudio.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

namespace {

// The client asks this before it opens a page stream. wanted starts at 0, so capture reads 0
// unless the audio state asks for the stream; samplerate goes straight through for the same call
// to fill.
void cweb_getaudioparameters(t_cweb *x, char *capture, t_atom_long *, int *samplerate, int *)
{
    long wanted = 0;
    cweb_pageaudio_getaudioparameters(&x->s_parts->audio, x->s_isaudio != 0, &wanted, samplerate);
    if (capture)
        *capture = static_cast<char>(wanted);
}

// The stream is handed back to the client as a plain object pointer to the buffer's embedded ob,
// or null when no buffer was made. The client gives that pointer back in
// cweb_onaudiostreamstopped.
void cweb_onaudiostreamstarted(t_cweb *x, long channels, long frames, long samplerate, t_object **target)
{
    t_cw_audiobuffer *b = cweb_pageaudio_streamstarted(&x->s_parts->audio, x->s_isaudio != 0, channels, frames,
                                                       samplerate);
    if (target)
        *target = b ? &b->ob : nullptr;
}

void cweb_onaudiostreamstopped(t_cweb *, t_object *target)
{
    // This cast undoes the &b->ob of cweb_onaudiostreamstarted, so ob has to stay the first member
    // of t_cw_audiobuffer.
    cweb_pageaudio_streamstopped(reinterpret_cast<t_cw_audiobuffer *>(target));
}

void cweb_perform64(t_cweb *x, t_object *, double **, long, double **outs, long numouts, long frames, long, void *)
{
    cweb_pageaudio_perform(&x->s_parts->audio, outs, numouts, frames);
}

void cweb_dsp64(t_cweb *x, t_object *chain, short *, double samplerate, long maxvectorsize, long)
{
    cweb_pageaudio_dsp64(&x->s_box.b_ob, &x->s_parts->audio, chain, samplerate, maxvectorsize,
                         fn_cast<t_perfroutine64>(cweb_perform64));
    // The audio state holds the latency in force; s_latency is a copy, refreshed after each call
    // that may change it.
    x->s_latency = x->s_parts->audio.latency;
}

t_zov_err cweb_latency_get(t_cweb *x, void *, long *ac, t_atom **av)
{
    if (!ac || !av)
        return 0;
    // A caller's atom is reused when there is room for one; otherwise one is allocated here and
    // the caller frees it.
    if (!*av || *ac < 1) {
        *av = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
        if (!*av) {
            *ac = 0;
            return 0;
        }
    }
    *ac = 1;
    atom_setfloat(*av, x->s_parts->audio.latency);
    return 0;
}

t_zov_err cweb_latency_set(t_cweb *x, void *, long ac, t_atom *av)
{
    if (ac > 0 && av) {
        // The value is read back after setting, so the field shows what the audio state kept and
        // not what was typed.
        cweb_pageaudio_setlatency(&x->s_parts->audio, atom_getfloat(av));
        x->s_latency = x->s_parts->audio.latency;
    }
    return 0;
}

}

void cweb_addaudiomethods(t_class *c, bool audio)
{
    class_addmethod(c, fn_cast<method>(cweb_getaudioparameters), "getaudioparameters", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(cweb_onaudiostreamstarted), "onaudiostreamstarted", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(cweb_onaudiostreamstopped), "onaudiostreamstopped", ATOM_PRIVATE, 0);
    // Both classes answer the client's stream calls; only the audio class joins the signal chain
    // and has a latency.
    if (!audio)
        return;
    class_addmethod(c, fn_cast<method>(cweb_dsp64), "dsp64", ATOM_PRIVATE, 0);
    class_addattr(c, attr_offset_new("latency", _sym_float64, 0, fn_cast<method>(cweb_latency_get),
                                     fn_cast<method>(cweb_latency_set), static_cast<long>(offsetof(t_cweb, s_latency))));
    class_attr_addattr_parse(c, gensym("latency"), "label", _sym_symbol, 0, "\"Latency (ms)\"");
    class_attr_addattr_parse(c, gensym("latency"), "save", _sym_long, 0, "1");
}
