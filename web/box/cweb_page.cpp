// The web-view box and its page: URLs and files, history navigation and the
// history list, the page's events out of the outlet, page values, scripts,
// and requests to the application's URL schemes.
#include "web/box/cweb.h"

#include "app/dialogs/file_dialogs.h"
#include "core/object/messages/dispatch.h"
#include "web/box/veza_events.h"
#include "web/box/veza_paths.h"
#include "web/cef_library.h"
#include "web/schemes/zov_scheme_message.h"
#include "web/zov_cef_bindings_browser.h"
#include "web/view/cef_component.h"
#include "web/zov_cef_client.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/jpatcher_api.h"
#include "zov/obex.h"
#include "zov/outlet.h"
#include "zov/path.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/symbol.h"

#include <string>

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

// The engine's calls take a browser's number, and 0 here means there is none: no client yet, or a
// client whose browser does not exist yet. Callers test for 0 before they touch the engine's
// table.
int browser_of(t_cweb *x)
{
    const CefRefPtr<ZovCefClient> &client = x->s_parts->client;
    CefRefPtr<CefBrowser> b = client ? client->GetBrowser() : nullptr;
    return b ? b->GetIdentifier() : 0;
}

// The table of engine calls. Entries can be null, so each caller checks the one it needs before
// calling it.
const cef_library_calls *engine()
{
    return cef_library_open();
}

// The folder that file URLs are made portable against: the top patcher's, so a box in a subpatcher
// uses the folder of the outermost one. It is 0 when the box is in no patcher.
short patcher_folder(t_cweb *x)
{
    t_object *patcher = jbox_get_patcher(&x->s_box.b_ob);
    t_object *top = patcher ? jpatcher_get_toppatcher(patcher) : nullptr;
    return top ? static_cast<short>(object_attr_getlong(top, S("vol"))) : 0;
}

// The one place that changes s_url, reached through defer from cweb_read and cweb_url_set. The
// portable form is stored and cweb_loadurl resolves it again for each component. With no view open
// the URL is only stored, and cweb_newpatcherview loads it later.
void cweb_doseturl(t_cweb *x, t_symbol *, long ac, t_atom *av)
{
    t_symbol *s = ac > 0 && av ? atom_getsym(av) : S("");
    s = cweb_fileurl_portable(s ? s : S(""), patcher_folder(x));
    x->s_url = s ? s : S("");
    for (const auto &entry : x->s_parts->components)
        cweb_loadurl(x, entry.second, x->s_url);
}

// Unlike the url attribute, which ignores an empty value, this passes an empty symbol on and so
// clears the URL.
void cweb_read(t_cweb *x, t_symbol *s)
{
    t_atom a;
    atom_setsym(&a, s ? s : S(""));
    defer(x, fn_cast<method>(cweb_doseturl), nullptr, 1, &a);
}

void cweb_doreadfile(t_cweb *x, t_symbol *s, long, t_atom *)
{
    char name[MAX_PATH_CHARS] = {};
    char full[MAX_PATH_CHARS] = {};
    // No name means the user picks a file; a cancelled dialog leaves the page as it was. A given
    // name is used as the path.
    if (!s || !*s->s_name) {
        short path = 0;
        uint32_t type = 0;
        if (open_dialog(name, &path, &type, nullptr, 0) != 0)
            return;
        if (path_topathname(path, name, full) != 0)
            return;
    } else {
        std::snprintf(full, sizeof full, "%s", s->s_name);
    }
    char url[MAX_PATH_CHARS] = {};
    if (path_tourl(full, url) != 0)
        return;
    // Goes through the url attribute, so a file follows the same path as a typed URL.
    object_attr_setsym(x, S("url"), S(url));
}

// Deferred because the work may open a dialog, which needs the main thread.
void cweb_readfile(t_cweb *x, t_symbol *s)
{
    defer(x, fn_cast<method>(cweb_doreadfile), s ? s : S(""), 0, nullptr);
}

void cweb_back(t_cweb *x)
{
    if (const int b = browser_of(x); b && engine()->go_back)
        engine()->go_back(b);
}

void cweb_forward(t_cweb *x)
{
    if (const int b = browser_of(x); b && engine()->go_forward)
        engine()->go_forward(b);
}

// The answer is written whenever out is given, and is 0 without a browser or the engine call.
void cweb_canback(t_cweb *x, long *out)
{
    const int b = browser_of(x);
    if (out)
        *out = b && engine()->can_go_back ? engine()->can_go_back(b) : 0;
}

void cweb_canforward(t_cweb *x, long *out)
{
    const int b = browser_of(x);
    if (out)
        *out = b && engine()->can_go_forward ? engine()->can_go_forward(b) : 0;
}

void cweb_reload(t_cweb *x, t_atom_long ignorecache)
{
    if (const int b = browser_of(x); b && engine()->reload)
        engine()->reload(b, ignorecache != 0 ? 1 : 0);
}

// An index for which the history returns no URL does nothing. Otherwise the entry is loaded by
// setting the url attribute.
void cweb_gotohistory(t_cweb *x, t_atom_long i)
{
    if (t_symbol *url = cweb_history_url(&x->s_parts->history, i))
        object_attr_setsym(x, S("url"), url);
}

void cweb_onloadstart(t_cweb *x)
{
    outlet_anything(x->s_outlet, S("onloadstart"), 0, nullptr);
}

void cweb_onloadend(t_cweb *x, long status)
{
    t_atom a;
    atom_setlong(&a, status);
    outlet_anything(x->s_outlet, S("onloadend"), 1, &a);
    // WebKit captures no page audio: a "veza~" page stays silent.
    if (x->s_isaudio)
        if (const int b = browser_of(x); b && engine()->set_audio_muted)
            engine()->set_audio_muted(b, 1);
    // Objects registered with the box hear of the end of loading after the outlet has fired and
    // the page is muted.
    object_notify(x, S("onloadend"), nullptr);
}

// s_address is where the page is now, while s_url is what the box was asked to show; following a
// link changes only the first. cweb_ontitlechange files its history entry under s_address.
void cweb_onaddresschange(t_cweb *x, const char *address)
{
    x->s_address = cweb_address(address ? address : "");
    t_atom a;
    atom_setsym(&a, x->s_address);
    outlet_anything(x->s_outlet, S("url"), 1, &a);
    if (x->s_owner)
        object_method(x->s_owner, S("addresschange"));
}

// Main-thread half of cweb_ontitlechange. The title is stored before it leaves the outlet, so a
// patch that reacts to it finds s_title up to date.
void cweb_doontitlechange(t_cweb *x, t_symbol *title, long, t_atom *)
{
    x->s_title = title ? title : S("");
    t_atom a;
    atom_setsym(&a, x->s_title);
    outlet_anything(x->s_outlet, S("title"), 1, &a);
    // Only a box with s_patcher_title set renames its patcher, with the prefix and the page's
    // title.
    if (!x->s_patcher_title)
        return;
    t_object *patcher = nullptr;
    object_obex_lookup(x, S("#P"), &patcher);
    if (patcher)
        cweb_patcher_settitle(patcher, x->s_patcher_title_prefix, x->s_title);
}

void cweb_ontitlechange(t_cweb *x, const char *text)
{
    // Made into a symbol at once, because the client's text need not outlive this call while the
    // deferred half runs later.
    t_symbol *title = S(text ? text : "");
    defer(x, fn_cast<method>(cweb_doontitlechange), title, 0, nullptr);
    // The entry is added now and not in the deferred half, so the title is paired with the address
    // current at this call.
    cweb_history_add(&x->s_parts->history, x->s_address, title);
    object_notify(x, S("ontitlechange"), title);
}

void cweb_dov8outlet(t_cweb *x, t_symbol *, long ac, t_atom *av)
{
    cweb_do_v8_outlet(x->s_outlet, ac, av);
}

void cweb_v8_outlet(t_cweb *x, long ac, t_atom *av)
{
    // defer copies the atoms, so the caller's array may go as soon as this returns. An empty list
    // sends nothing.
    if (ac > 0 && av)
        defer(x, fn_cast<method>(cweb_dov8outlet), nullptr, static_cast<short>(ac), av);
}

// A message the box has no method for goes to the page's callbacks and handlers.
void cweb_anything(t_cweb *x, t_symbol *s, long ac, t_atom *av)
{
    if (x->s_parts->client)
        x->s_parts->client->GetBindings().OnAnything(s, ac, av);
}

void cweb_send_message(t_cweb *x, t_atom_long id, t_symbol *name, long ac, t_atom *av)
{
    if (x->s_parts->client)
        x->s_parts->client->SendMessage(static_cast<int32_t>(id), name, ac, av);
}

void cweb_executejavascript(t_cweb *x, t_symbol *script)
{
    const int b = browser_of(x);
    if (!b || !engine()->execute_javascript)
        return;
    // The page's address goes along with the script, and stays an empty string if the engine
    // cannot give it.
    char url[MAX_PATH_CHARS] = {};
    if (engine()->get_url)
        engine()->get_url(b, url, sizeof url);
    engine()->execute_javascript(b, script ? script->s_name : "", url);
}

void cweb_dozovurlcallback(t_cweb *x, t_symbol *, long ac, t_atom *av)
{
    // Both parts must be symbols, the scheme and then the rest, in the order cweb_zovurlcallback
    // packs them.
    if (ac < 2 || !av || atom_gettype(av) != ATOM_SYMBOL || atom_gettype(av + 1) != ATOM_SYMBOL)
        return;
    cweb_zovurl_dispatch(&x->s_box.b_ob, x->s_outlet, x->s_url, atom_getsym(av)->s_name, atom_getsym(av + 1)->s_name);
}

// Any thread: the work goes to the main thread with copied atoms.
void cweb_zovurlcallback(t_cweb *x, const char *scheme, const char *rest)
{
    t_atom a[2];
    atom_setsym(a, S(scheme ? scheme : ""));
    atom_setsym(a + 1, S(rest ? rest : ""));
    defer(x, fn_cast<method>(cweb_dozovurlcallback), nullptr, 2, a);
}

}

// An empty or missing value is ignored, so it neither clears the page nor reloads it. The load
// itself is deferred.
void cweb_url_set(t_cweb *x, void *, long ac, t_atom *av)
{
    t_symbol *s = ac > 0 && av ? atom_getsym(av) : nullptr;
    if (!s || !*s->s_name)
        return;
    t_atom a;
    atom_setsym(&a, s);
    defer(x, fn_cast<method>(cweb_doseturl), nullptr, 1, &a);
}

void cweb_history_set(t_cweb *x, void *, long ac, t_atom *av)
{
    t_symbol *name = ac > 0 && av ? atom_getsym(av) : S("");
    if (!name)
        name = S("");
    // Symbols are unique for their text, so comparing pointers compares names. Setting the same
    // name again leaves the history alone.
    if (name == x->s_historyname)
        return;
    cweb_history_setname(&x->s_parts->history, name);
    x->s_historyname = name;
}

void cweb_historysize_set(t_cweb *x, void *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return;
    // The attribute's field changes only if the history accepts the size, and then takes the size
    // the history holds.
    if (cweb_history_setsize(&x->s_parts->history, atom_getlong(av)))
        x->s_historysize = x->s_parts->history.size;
}

void cweb_addpagemethods(t_class *c)
{
    // Messages a patch can send, with their arguments checked by type. A default type makes the
    // argument optional: readfile alone gets an empty symbol and opens the dialog, reload alone
    // gets 0 and may use the cache.
    class_addmethod(c, fn_cast<method>(cweb_read), "read", ATOM_DEFAULT_SYMBOL, 0);
    class_addmethod(c, fn_cast<method>(cweb_readfile), "readfile", ATOM_DEFAULT_SYMBOL, 0);
    class_addmethod(c, fn_cast<method>(cweb_back), "back", 0);
    class_addmethod(c, fn_cast<method>(cweb_forward), "forward", 0);
    class_addmethod(c, fn_cast<method>(cweb_reload), "reload", ATOM_DEFAULT_LONG, 0);
    class_addmethod(c, fn_cast<method>(cweb_gotohistory), "gotohistory", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(cweb_executejavascript), "executejavascript", ATOM_SYMBOL, 0);
    class_addmethod(c, fn_cast<method>(cweb_anything), "anything", ATOM_VARARGS, 0);
    // Called from code with plain C arguments and not from a patch, hence registered as private.
    struct {
        const char *name;
        method fn;
    } code[] = {
        {"canback", fn_cast<method>(cweb_canback)},
        {"canforward", fn_cast<method>(cweb_canforward)},
        {"onloadstart", fn_cast<method>(cweb_onloadstart)},
        {"onloadend", fn_cast<method>(cweb_onloadend)},
        {"onaddresschange", fn_cast<method>(cweb_onaddresschange)},
        {"ontitlechange", fn_cast<method>(cweb_ontitlechange)},
        {"v8_outlet", fn_cast<method>(cweb_v8_outlet)},
        {"send_message", fn_cast<method>(cweb_send_message)},
        {"zovurlcallback", fn_cast<method>(cweb_zovurlcallback)},
    };
    for (const auto &m : code)
        class_addmethod(c, m.fn, m.name, ATOM_PRIVATE, 0);
}
