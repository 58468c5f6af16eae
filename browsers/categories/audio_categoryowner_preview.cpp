// The audio owner's preview (a hidden patcher of two players, an output, a
// position sampler and an end notifier) and its option rows.
#include "browsers/categories/audio_categoryowner.h"
#include "browsers/categories/audio_categoryowner_private.h"

#include "app/prefs/simple_prefs.h"
#include "core/object/messages/dispatch.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary_text.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jcolor.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/registration.h"
#include "zov/sndfile.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <cstdio>
#include <string>

using namespace zov_browsers;

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

// Looks the message up first, so a null object, or one without that method, is sent nothing.
void send_long(t_object *o, const char *message, long v)
{
    if (o && zgetfn(o, S(message)))
        object_method(o, S(message), reinterpret_cast<void *>(v));
}

void send_int(t_object *o, long v)
{
    if (o)
        object_method_long(o, _sym_int, v, nullptr);
}

t_object *object_of(t_object *box)
{
    return box ? jbox_get_object(box) : nullptr;
}

// Sends the patcher a connect message of four atoms: source box, outlet, target box, inlet. A null
// end drops just this cord, so one box that could not be made does not keep the others from being
// wired.
void connect(t_object *patcher, t_object *from, long outlet, t_object *to, long inlet)
{
    if (!patcher || !from || !to)
        return;
    t_atom av[4], rv;
    atom_setobj(av, from);
    atom_setlong(av + 1, outlet);
    atom_setobj(av + 2, to);
    atom_setlong(av + 3, inlet);
    object_method_typed(patcher, S("connect"), 4, av, &rv);
}

// ----- "bbbang" -----

t_class *s_bbbang = nullptr;

struct t_bbbang {
    t_object ob;
};

void *bbbang_new(t_symbol *, long, t_atom *)
{
    return object_alloc(s_bbbang);
}

// The owner is attached to this object in audio_categoryowner_makepreview, and its owner_notify
// tells the notice by the sender, not by the message name.
void bbbang_bang(t_bbbang *x)
{
    object_notify(x, S("bbbang"), nullptr);
}

// ----- preview -----

void update_progress(t_audio_categoryowner *x)
{
    // Runs from updateqelem, so it may come after owner_close; previewresults is null by then and
    // the call ends here.
    t_object *results = x->previewresults;
    if (!results)
        return;
    // The view takes a fraction: position 1500 in a length of 6000 gives 0.25. A length of zero
    // gives 0 instead of a division by zero.
    const double progress = x->previewlength > 0 ? x->previewpos / x->previewlength : 0;
    object_method_double(results, S("setactivepreviewprogress"), progress, nullptr);
    if (!*x->previewfile->s_name)
        object_method(results, S("setactivepreviewrow"), reinterpret_cast<void *>(-1L), reinterpret_cast<void *>(0L));
}

void read_length(t_audio_categoryowner *x, t_symbol *file)
{
    char name[MAX_PATH_CHARS];
    // The lookup gets a copy because locatefile_extended may rewrite the name it is given, and a
    // symbol's text must not change.
    std::snprintf(name, sizeof name, "%s", file->s_name);
    short path = 0;
    uint32_t type = 0;
    t_sndfile_info info{};
    if (locatefile_extended(name, &path, &type, nullptr, 0) != 0 || sndfile_info(name, path, 0, &info) != 0 ||
        info.sf_srate <= 0)
        return;
    // The cast and 1000.0 keep this in floating point: 66150 frames at 44100 Hz give 1500.0 ms. A
    // rate of zero has already been turned away above.
    x->previewlength = static_cast<double>(info.sf_frames) * 1000.0 / info.sf_srate;
    x->previewchannels = info.sf_channels;
}

// Asked for the file already in preview, it continues the active player, or starts it with 1 when
// the position is still 0. For another file it stops the old player, resets row, progress and
// position, then opens the new file and starts it.
void owner_resume(t_audio_categoryowner *x, t_symbol *file, t_object *results, long row)
{
    x->previewresults = results;
    x->switching = 0;
    if (!file)
        file = S("");
    if (file == x->previewfile && *file->s_name) {
        if (x->previewpos != 0)
            send_long(x->activeplayer, "resume", 0);
        else
            send_int(x->activeplayer, 1);
        return;
    }
    // Must be set before the 0 below: a done notice caused by stopping the former file would
    // otherwise count as the end of the new one, and owner_notify would clear previewfile.
    if (*x->previewfile->s_name)
        x->switching = 1;
    send_int(x->activeplayer, 0);
    if (results) {
        object_method(results, S("setactivepreviewrow"), reinterpret_cast<void *>(row), reinterpret_cast<void *>(1L));
        object_method_double(results, S("setactivepreviewprogress"), 0.0, nullptr);
    }
    x->previewpos = 0;
    send_int(x->dacobject, 1);
    x->previewfile = file;
    read_length(x, file);
    // Relies on read_length having run for the channel count: 2 picks the stereo player, any other
    // count, such as 1, the mono one.
    x->activeplayer = x->previewchannels == 2 ? x->stereoplayer : x->monoplayer;
    if (x->activeplayer) {
        t_atom a;
        atom_setsym(&a, file);
        object_method_typed(x->activeplayer, S("open"), 1, &a, nullptr);
        send_int(x->activeplayer, 1);
    }
}

// Flag 0 pauses and leaves previewpos alone, so owner_resume with the same file can send "resume";
// any other flag stops the player with 0.
void owner_pause(t_audio_categoryowner *x, long flag)
{
    if (!x->activeplayer)
        return;
    if (!flag)
        object_method_typed(x->activeplayer, S("pause"), 0, nullptr, nullptr);
    else
        send_int(x->activeplayer, 0);
}

// Reads an object's value as one or two floats. The count is 0 when the read fails or gives no
// atoms, and the second value stays as the caller set it when there is just one atom.
double first_value(t_object *o, long *count, double *second)
{
    long ac = 0;
    t_atom *av = nullptr;
    double v = 0;
    *count = 0;
    if (object_getvalueof(o, &ac, &av) == ERR_NONE && ac > 0) {
        v = atom_getfloat(av);
        if (second && ac > 1)
            *second = atom_getfloat(av + 1);
        *count = ac;
    }
    // object_getvalueof allocates the atoms when it starts from a null pointer, so the caller
    // frees them once the values are copied out.
    sysmem_freeptr(av);
    return v;
}

void relink_slider(t_audio_categoryowner *x)
{
    if (x->durationslider)
        jcolor_linkcolor(x->durationslider, S(x->useduration ? "toolbar_active_unique" : "toolbar_disabled_active"),
                         S("fgcolor"));
}

void write_rangetext(t_audio_categoryowner *x)
{
    const std::string text = audio_rangetext(x->lorange, x->hirange);
    if (x->rangetext)
        string_replace(x->rangetext, text.c_str());
    // The label is sent the name under which rangetext is registered, not the text itself, so the
    // string has to be replaced first.
    if (x->rangelabel) {
        t_atom a;
        atom_setsym(&a, x->rangetextname);
        object_method_typed(x->rangelabel, S("string"), 1, &a, nullptr);
    }
}

// Until basedone is set the browser is not asked to query, though the changed setting is already
// stored.
void tell_browser(t_audio_categoryowner *x, const char *message)
{
    if (x->basedone && x->browser)
        object_method(x->browser, S(message));
}

void owner_notify(t_audio_categoryowner *x, t_symbol *, t_symbol *msg, void *sender, void *)
{
    auto *from = static_cast<t_object *>(sender);
    if (msg == _sym_free)
        return;
    // The end notice comes from the object inside donebox, not from the box, and is tested before
    // the "modified" check because its message is a different one.
    if (from && from == object_of(x->donebox)) {
        if (!x->switching)
            x->previewfile = S("");
        x->switching = 0;
        qelem_set(x->updateqelem);
        return;
    }
    if (msg != S("modified") || !from)
        return;
    long count = 0;
    double second = 0;
    const double v = first_value(from, &count, &second);
    if (!count)
        return;
    if (from == x->positionbox || from == object_of(x->positionbox)) {
        if (v != x->previewpos) {
            x->previewpos = v;
            qelem_set(x->updateqelem);
        }
    } else if (from == x->durationslider) {
        // The slider's two values are cut to whole positions, so a move from 12.2 to 12.7 stays at
        // 12 and starts no new query.
        const long lo = static_cast<long>(v), hi = static_cast<long>(second);
        if (lo != x->lorange || hi != x->hirange) {
            x->lorange = s_audio_categoryowner_lorange = lo;
            x->hirange = s_audio_categoryowner_hirange = hi;
            write_rangetext(x);
            tell_browser(x, "initquery");
        }
    } else if (from == x->builtincheck) {
        const char on = v != 0;
        if (on != x->factorycontent) {
            x->factorycontent = s_audio_categoryowner_factorycontent = on;
            tell_browser(x, "sendquery");
        }
    } else if (from == x->durationcheck) {
        const char on = v != 0;
        if (on != x->useduration) {
            x->useduration = s_audio_categoryowner_useduration = on;
            relink_slider(x);
            tell_browser(x, "sendquery");
        }
    } else if (from == x->autopreviewcheck) {
        x->isautopreviewing = s_audio_categoryowner_autopreview = v != 0;
    }
}

// Takes the pointer by reference and clears it, so a second close finds null and frees nothing
// twice.
void forget(t_object *&box)
{
    if (box)
        object_free(box);
    box = nullptr;
}

void owner_close(t_audio_categoryowner *x)
{
    // Player and output are stopped while their pointers are still set; activeplayer is cleared
    // further down.
    send_int(x->activeplayer, 0);
    send_int(x->dacobject, 0);
    for (t_object **box : {&x->durationslider, &x->builtincheck, &x->builtinlabel, &x->autopreviewcheck,
                           &x->autopreviewlabel})
        forget(*box);
    // The duration check box and its labels go with the browser's patcher.
    x->durationcheck = x->durationlabel = x->rangelabel = nullptr;
    x->previewresults = nullptr;
    x->previewpos = 0;
    x->activeplayer = nullptr;
    // With the name emptied, asking for the same file again takes the full path in owner_resume,
    // which picks a player anew. The short path would find activeplayer null.
    x->previewfile = S("");
}

void set_value(t_object *box, long v)
{
    if (box) {
        t_atom a;
        atom_setlong(&a, v);
        object_method_typed(box, S("set"), 1, &a, nullptr);
    }
}

void owner_option_layout(t_audio_categoryowner *x, t_object *browser, t_object *patcher, t_object *view, t_rect *r)
{
    if (!r)
        return;
    x->browser = browser;
    t_rect row{r->x, r->y, r->width, r->height};
    categoryowner_layout_builtin_checkbox(&x->ob, patcher, &row, &x->builtincheck, &x->builtinlabel);
    set_value(x->builtincheck, x->factorycontent);
    categoryowner_layout_duration_control(&x->ob, patcher, &row, &x->durationslider, &x->durationcheck,
                                          &x->durationlabel, &x->rangelabel);
    write_rangetext(x);
    relink_slider(x);
    categoryowner_layout_autopreview_checkbox(&x->ob, patcher, &row, &x->autopreviewcheck, &x->autopreviewlabel);
    r->height = row.height;
    x->factorycontent = s_audio_categoryowner_factorycontent;
    x->useduration = s_audio_categoryowner_useduration;
    x->isautopreviewing = s_audio_categoryowner_autopreview;
    x->lorange = s_audio_categoryowner_lorange;
    x->hirange = s_audio_categoryowner_hirange;
    // The range fields are loaded before the slider is set, so a "modified" notice caused by "set"
    // finds equal values in owner_notify and starts no query.
    if (x->durationslider) {
        t_atom av[2];
        atom_setlong(av, x->lorange);
        atom_setlong(av + 1, x->hirange);
        object_method_typed(x->durationslider, S("set"), 2, av, nullptr);
    }
    set_value(x->durationcheck, x->useduration);
    set_value(x->autopreviewcheck, x->isautopreviewing);
    (void)view;
}

}

void audio_categoryowner_makepreview(t_audio_categoryowner *x)
{
    x->updateqelem = qelem_new(x, fn_cast<method>(update_progress));
    x->rangetext = string_new("hello");
    x->rangetextname = symbol_unique();
    object_register(_sym_nobox, x->rangetextname, x->rangetext);
    t_dictionary *d = dictionary_sprintf("@defrect 0 0 100 100 @title preview @isolateaudio 1");
    t_atom a;
    atom_setobj(&a, d);
    x->previewpatcher = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 1, &a));
    // The dictionary only describes the new patcher and still belongs to this function, so it is
    // freed whether or not the patcher was made.
    if (d)
        object_free(d);
    t_object *p = x->previewpatcher;
    if (!p)
        return;
    const auto make = [p](const char *text, double y) {
        return newobject_sprintf(p, "@zovclass newobj @patching_rect 0 %.0f 100 15 @text \"%s\"", y, text);
    };
    // The stereo player's outlets 0 and 1 carry sound, 2 the position and 3 the end. With one
    // channel the mono player has the last two at 1 and 2. Both share one sampler and one
    // notifier.
    t_object *stereo = make("sfplay~ 2 120000 1", 0);
    t_object *mono = make("sfplay~ 1 60000 1", 200);
    t_object *dac = make("dac~", 20);
    t_object *sampler = make("snapshot~ 200", 40);
    t_object *number = newobject_sprintf(p, "@zovclass flonum @patching_rect 0 60 100 15");
    t_object *done = make("bbbang", 80);
    connect(p, stereo, 0, dac, 0);
    connect(p, stereo, 1, dac, 1);
    connect(p, stereo, 2, sampler, 0);
    connect(p, stereo, 3, done, 0);
    connect(p, mono, 0, dac, 0);
    // The single channel also goes to the second inlet, so a mono file is heard on both sides.
    connect(p, mono, 0, dac, 1);
    connect(p, mono, 1, sampler, 0);
    connect(p, mono, 2, done, 0);
    connect(p, sampler, 0, number, 0);
    // The player and output fields hold the objects inside the boxes, ready for messages, while
    // positionbox and donebox hold the boxes themselves.
    x->stereoplayer = object_of(stereo);
    x->monoplayer = object_of(mono);
    x->dacobject = object_of(dac);
    x->positionbox = number;
    x->donebox = done;
    if (number)
        object_attach_byptr_register(x, number, _sym_box);
    if (t_object *o = object_of(done))
        object_attach_byptr_register(x, o, _sym_box);
}

void audio_categoryowner_freepreview(t_audio_categoryowner *x)
{
    // Both detach calls come before the patcher is freed, since its boxes go with it and object_of
    // must still be able to read donebox.
    if (x->positionbox)
        object_detach_byptr(x, x->positionbox);
    if (t_object *o = object_of(x->donebox))
        object_detach_byptr(x, o);
    if (x->previewpatcher)
        object_free(x->previewpatcher);
    x->previewpatcher = nullptr;
}

void audio_categoryowner_addpreviewmethods(t_class *c)
{
    // ATOM_PRIVATE methods get their arguments unchecked, so senders must match the C parameter
    // lists exactly.
    class_addmethod(c, fn_cast<method>(owner_resume), "resume", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(owner_pause), "pause", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(owner_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(owner_close), "close", 0);
    class_addmethod(c, fn_cast<method>(owner_option_layout), "option_layout", ATOM_PRIVATE, 0);
}

// Has to run before audio_categoryowner_makepreview, which creates a "bbbang" box by its class
// name.
void audio_categoryowner_bbbang_initclass()
{
    if (s_bbbang)
        return;
    t_class *c = class_new("bbbang", fn_cast<method>(bbbang_new), nullptr, sizeof(t_bbbang), nullptr, ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(bbbang_bang), "bang", 0);
    class_register(_sym_box, c);
    s_bbbang = c;
}
