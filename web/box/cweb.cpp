// The web-view box's object: classes, construction and freeing, the
// application object's notices, muting and the assist texts. Views are in
// cweb_view.cpp, the page in cweb_page.cpp, the find bar in cweb_find.cpp.
#include "web/box/cweb.h"
#include "web/cweb.h"

#include "core/object/messages/dispatch.h"
#include "web/audio/cw_audiobuffer.h"
#include "web/audio/cweb_audiobridge.h"
#include "web/cef_library.h"
#include "web/proxy/zovcefbrowser.h"
#include "web/view/cef_juce_image_renderer.h"
#include "web/zov_cef_bindings_browser.h"
#include "web/zov_cef_client.h"
#include "web/zov_cef_startup.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/logging.h"
#include "zov/outlet.h"
#include "zov/post.h"
#include "zov/refpage.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <cstdio>
#include <cstring>

namespace {

// Builds two box classes from one object type, index 0 for the plain web view and index 1 for the
// one with audio, and handles the box's life from creation to freeing. Most state lives in
// s_parts, which construction allocates early and freeing deletes last. The audio flag chosen from
// the class name decides outlets, muting and teardown. Notices from the application and the
// patcher view drive the page's theme and the view's visibility. Class set-up has to make the
// audio bridge before the audio class, which sends it a message.
t_class *s_classes[2] = {};
constexpr long k_box_flags = 0x143;
constexpr long k_class_box_flags = 0x100000;

// Symbols are compared by pointer throughout, which works because gensym returns the same symbol
// for the same text.
t_symbol *S(const char *s)
{
    return gensym(s);
}

// Null when nothing is bound to the symbol, so callers check before attaching or detaching.
t_object *application()
{
    return static_cast<t_object *>(S("zov")->s_thing);
}

void *cweb_new(t_symbol *name, long argc, t_atom *argv)
{
    if (zov_cef_startup() != 0) {
        error("veza: disabled, CEF is not available");
        return nullptr;
    }
    t_dictionary *d = object_dictionaryarg(argc, argv);
    if (!d)
        return nullptr;
    // The name the box was created under picks the class, and with it the outlets and audio set-up
    // below.
    const bool audio = name == S("veza~");
    t_class *c = s_classes[audio ? 1 : 0];
    if (!c)
        return nullptr;
    auto *x = static_cast<t_cweb *>(object_alloc(c));
    if (!x)
        return nullptr;
    zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "cweb_new: x=%p\n", static_cast<void *>(x));
    // Allocated before anything reaches into it: the audio rate and history size below both go
    // through s_parts.
    x->s_parts = new cweb_parts();
    x->s_isaudio = audio ? 1 : 0;
    const bool made = jbox_new(&x->s_box, k_box_flags, argc, argv) == 0;
    x->s_box.b_firstin = &x->s_box.b_ob;
    // Outlets are made right to left: the message outlet stands rightmost.
    x->s_outlet = outlet_new(x, nullptr);
    if (audio) {
        cweb_audiobridge_setupbox(&x->s_box.b_ob, 1);
        outlet_new(x, "signal");
        outlet_new(x, "signal");
        // Zero when the bridge does not answer; the page's own rate is then left alone.
        x->s_parts->audio.samplerate = cweb_audiobridge_sr();
    }
    // Defaults go in before attr_dictionary_process, so values saved in the dictionary replace
    // them. In the other order the defaults would wipe out a saved URL or history name.
    x->s_url = x->s_title = x->s_patcher_title_prefix = x->s_historyname = S("");
    x->s_patcher_title = 0;
    x->s_newsearch = 1;
    x->s_historysize = x->s_parts->history.size;
    attr_dictionary_process(x, d);
    if (t_object *app = application())
        object_attach_byptr_register(x, app, _sym_nobox);
    // The box is announced as ready only when jbox_new succeeded, and after the attributes have
    // their values.
    if (made)
        jbox_ready(&x->s_box);
    return x;
}

void cweb_free(t_cweb *x)
{
    zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "cweb_free: x=%p\n", static_cast<void *>(x));
    // Detached first, because cweb_notify uses s_parts without a check and must not be called for
    // a theme change during the teardown.
    if (t_object *app = application())
        object_detach_byptr(x, app);
    cweb_parts *p = x->s_parts;
    if (!p) {
        jbox_free(&x->s_box);
        return;
    }
    if (p->client) {
        // The browser is told to close while the client can still be reached. Setting the pointer
        // to null gives up only this box's reference; the client lives on while others hold one.
        p->client->CloseBrowser();
        p->client->ClearClientDelegate();
        p->client = nullptr;
    }
    p->renderer = nullptr;
    // The signal chain lets go of the box before the buffer it reads goes.
    if (x->s_isaudio)
        cweb_pageaudio_free(&x->s_box.b_ob, &p->audio);
    p->components.clear();
    if (x->s_findview) {
        t_object *master = object_attr_getobj(x->s_findview, S("findmaster"));
        // The find view may have moved on to another box, so its master is cleared only if it is
        // still this one.
        if (master == &x->s_box.b_ob)
            object_attr_setobj(x->s_findview, S("findmaster"), nullptr);
        // Called while s_findview is still set and s_parts still exists; the pointer is dropped
        // afterwards.
        cweb_stopfinding(x);
        x->s_findview = nullptr;
    }
    jbox_free(&x->s_box);
    cweb_history_free(&p->history);
    // The parts outlive jbox_free, so box code running during that call still finds a valid
    // s_parts.
    delete p;
    x->s_parts = nullptr;
}

// The page follows the application's colour theme when it asked to.
void cweb_notify(t_cweb *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    // The attribute's name is read from data, so a notice without it cannot be handled.
    if (msg != S("attr_modified") || !data)
        return;
    auto *attr = static_cast<t_symbol *>(object_method(data, _sym_getname));
    if (sender == application()) {
        const CefRefPtr<ZovCefClient> &client = x->s_parts->client;
        // The theme is sent only if the page registered a callback, whose id goes along with it.
        // Other application attributes end here too and do not reach the patcher view check.
        if (attr == S("colortheme") && client && client->GetBindings().ThemeChangeRegistered())
            client->GetBindings().SendCurrentTheme(client->GetBrowser(), client->GetBindings().ThemeChangeCallbackId(),
                                                   false);
        return;
    }
    if (attr == S("locked") && object_classname(sender) == S("patcherview"))
        cweb_applyvisibility(x, static_cast<t_object *>(sender));
}

void cweb_mute(t_cweb *x, t_atom_long v)
{
    if (x->s_isaudio) {
        // An atomic store, since the signal routine reads the flag without a lock; a change is
        // heard from the next block that loads it.
        x->s_parts->audio.mute.store(v != 0 ? 1 : 0);
        return;
    }
    const cef_library_calls *engine = cef_library_open();
    const CefRefPtr<ZovCefClient> &client = x->s_parts->client;
    // The plain box mutes through the engine, by browser identifier. Without a browser, or an
    // engine that offers the call, the request has no effect and is not remembered.
    if (client && client->GetBrowser() && engine && engine->set_audio_muted)
        engine->set_audio_muted(client->GetBrowser()->GetIdentifier(), v != 0 ? 1 : 0);
}

void cweb_assist(t_cweb *x, void *, long io, long index, char *s)
{
    if (!s)
        return;
    const char *text = "Status and Javascript Output";
    if (io == 1)
        text = "Control Input";
    else if (x->s_isaudio && (index == 0 || index == 1))
        text = "(signal) Audio Output";
    // strncpy fills the rest of the 512 bytes with zeros, so s must have room for all of them. The
    // texts are far shorter and stay terminated.
    std::strncpy(s, text, 512);
}

void cweb_refpagename(t_cweb *x, char *name)
{
    if (name)
        std::snprintf(name, REFPAGENAME_BUFSIZE, "%s", x->s_isaudio ? "veza~" : "veza");
}

// The offset must be that of a field in t_cweb whose type matches the attribute's, since nothing
// here checks it.
void add_attr(t_class *c, const char *name, t_symbol *type, size_t offset, method set = nullptr, long flags = 0)
{
    class_addattr(c, attr_offset_new(name, type, flags, nullptr, set, static_cast<long>(offset)));
}

// The value is text to be parsed, so a label with spaces needs its own inner quotes to stay one
// symbol.
void attr_parse(t_class *c, const char *attr, const char *what, t_symbol *type, const char *text)
{
    class_attr_addattr_parse(c, S(attr), what, type, 0, text);
}

void add_attributes(t_class *c)
{
    add_attr(c, "url", _sym_symbol, offsetof(t_cweb, s_url), fn_cast<method>(cweb_url_set));
    attr_parse(c, "url", "label", _sym_symbol, "\"Initial URL\"");
    attr_parse(c, "url", "save", _sym_long, "1");
    attr_parse(c, "url", "basic", _sym_long, "1");
    add_attr(c, "patcher_title", _sym_char, offsetof(t_cweb, s_patcher_title));
    attr_parse(c, "patcher_title", "invisible", _sym_long, "1");
    add_attr(c, "patcher_title_prefix", _sym_symbol, offsetof(t_cweb, s_patcher_title_prefix));
    attr_parse(c, "patcher_title_prefix", "invisible", _sym_long, "1");
    add_attr(c, "rendermode", _sym_long, offsetof(t_cweb, s_rendermode), fn_cast<method>(cweb_rendermode_set));
    attr_parse(c, "rendermode", "save", _sym_long, "1");
    attr_parse(c, "rendermode", "style", _sym_symbol, "enumindex");
    // The third name is quoted for its spaces; unquoted it would break into several entries.
    attr_parse(c, "rendermode", "enumvals", _sym_atom,
               "Offscreen Onscreen \"Offscreen with Transparent Background\"");
    add_attr(c, "history", _sym_symbol, offsetof(t_cweb, s_historyname), fn_cast<method>(cweb_history_set));
    attr_parse(c, "history", "label", _sym_symbol, "\"History Dictionary Name\"");
    attr_parse(c, "history", "style", _sym_symbol, "text_onesymbol");
    attr_parse(c, "history", "default", _sym_symbol, "\"\"");
    add_attr(c, "historysize", _sym_long, offsetof(t_cweb, s_historysize), fn_cast<method>(cweb_historysize_set));
    attr_parse(c, "historysize", "label", _sym_symbol, "\"History Size\"");
    attr_parse(c, "historysize", "default", _sym_long, "25");
    add_attr(c, "owner", _sym_object, offsetof(t_cweb, s_owner), nullptr, 768);
    add_attr(c, "orvinternalcontext", _sym_char, offsetof(t_cweb, s_internalcontext));
    attr_parse(c, "orvinternalcontext", "invisible", _sym_long, "1");
    add_attr(c, "disablefind", _sym_char, offsetof(t_cweb, s_disablefind), fn_cast<method>(cweb_disablefind_set));
    attr_parse(c, "disablefind", "label", _sym_symbol, "\"Disable Find\"");
    attr_parse(c, "disablefind", "save", _sym_long, "1");
    attr_parse(c, "disablefind", "style", _sym_symbol, "onoff");
    // This attribute and patching_rect are not added above, so they must already be on the class:
    // add_attributes has to follow jbox_initclass.
    attr_parse(c, "ignoreclick", "invisible", _sym_long, "1");
    attr_parse(c, "patching_rect", "default", _sym_float64, "0. 0. 320. 240.");
}

t_class *make_class(const char *name, bool audio)
{
    t_class *c = class_new(name, fn_cast<method>(cweb_new), fn_cast<method>(cweb_free), sizeof(t_cweb), nullptr,
                           ATOM_VARARGS, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, k_class_box_flags);
    if (audio)
        cweb_audiobridge_initboxdspclass(c);
    class_addmethod(c, fn_cast<method>(cweb_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(cweb_mute), "mute", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(cweb_assist), "assist", ATOM_PRIVATE, 0);
    cweb_addviewmethods(c);
    cweb_addpagemethods(c);
    cweb_addfindmethods(c);
    cweb_addaudiomethods(c, audio);
    add_attributes(c);
    if (audio)
        class_addmethod(c, fn_cast<method>(cweb_refpagename), "refpagename", ATOM_PRIVATE, 0);
    // Registered last, when the methods and attributes are complete.
    class_register(_sym_box, c);
    return c;
}

}

t_class *cweb_class(bool audio)
{
    return s_classes[audio ? 1 : 0];
}

extern "C" void cweb_initclass(void)
{
    // The first class serves as the mark that set-up has run, so repeated calls do not register
    // anything twice.
    if (s_classes[0])
        return;
    s_classes[0] = make_class("veza", false);
    // Must precede the audio class: make_class sends the bridge "initboxdspclass", and without a
    // bridge that message is silently dropped.
    cweb_audiobridge_make();
    s_classes[1] = make_class("veza~", true);
    zovcefbrowser_initclass();
    cw_audiobuffer_initclass();
}
