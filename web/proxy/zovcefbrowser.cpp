/*
 * Registers the proxy's class and runs the life of each proxy. The constructor makes a render
 * handler and a client that both point back to the proxy, and the destructor cuts those links
 * before it lets go of them. Calls to the browser go out through zovcefbrowser_host() and are
 * dropped while there is no host; the cursor comes the other way, to the owner. The class must be
 * registered before the first proxy is made, since the allocation uses it.
 */
#include "web/proxy/zovcefbrowser.h"

#include "core/object/messages/dispatch.h"
#include "web/proxy/zov_cef_render_handler.h"
#include "web/zov_cef_client.h"
#include "web/zov_cef_startup.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/symbol.h"

namespace {

// Null until the class is registered, which is also how a second registration is recognised.
t_class *s_class = nullptr;

// Erases the prototype so that methods of different shapes fit in one table. A caller must cast
// back to the exact one.
template <typename F>
method as_method(F f)
{
    return fn_cast<method>(f);
}

}

// The client is null once the proxy's destructor has let go of it, so late calls get no host.
std::optional<CefBrowserHost> zovcefbrowser_host(const t_zovcefbrowser *x)
{
    return x->cefclient ? cef_browser_host(x->cefclient->GetBrowser()) : std::nullopt;
}

void zovcefbrowser_initclass()
{
    if (s_class)
        return;
    s_class = class_new("zovcefbrowser", as_method(zovcefbrowser_new), as_method(zovcefbrowser_free),
                        sizeof(t_zovcefbrowser), nullptr, ATOM_PRIVATE, 0);
    // A method can be reached by name only if it has a row here; declaring it in the header is not
    // enough.
    const struct {
        method fn;
        const char *name;
    } methods[] = {
        {as_method(zovcefbrowser_loadurl), "loadurl"},
        {as_method(zovcefbrowser_resized), "resized"},
        {as_method(zovcefbrowser_focusgained), "focusgained"},
        {as_method(zovcefbrowser_focuslost), "focuslost"},
        {as_method(zovcefbrowser_key), "key"},
        {as_method(zovcefbrowser_keyup), "keyup"},
        {as_method(zovcefbrowser_mouseenter), "mouseenter"},
        {as_method(zovcefbrowser_mousemove), "mousemove"},
        {as_method(zovcefbrowser_mousedrag), "mousedrag"},
        {as_method(zovcefbrowser_mouseleave), "mouseleave"},
        {as_method(zovcefbrowser_mousedown), "mousedown"},
        {as_method(zovcefbrowser_mouseup), "mouseup"},
        {as_method(zovcefbrowser_mousewheel), "mousewheel"},
        {as_method(zovcefbrowser_oncursorchange), "oncursorchange"},
    };
    for (const auto &m : methods)
        class_addmethod(s_class, m.fn, m.name, ATOM_PRIVATE, 0);
    class_register(gensym("nobox"), s_class);
}

t_zovcefbrowser *zovcefbrowser_new(t_object *owner)
{
    auto *x = static_cast<t_zovcefbrowser *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->owner = owner;
    x->renderhandler = new ZovCefRenderHandler(x, owner);
    // The field is a plain pointer, so its reference is counted by hand and given back in
    // zovcefbrowser_free().
    x->renderhandler->AddRef();
    // The handler must exist first, as the client is built on it. The object given along is the
    // proxy, not the owner.
    x->cefclient = new ZovCefClient(x->renderhandler, reinterpret_cast<t_object *>(x), false);
    x->cefclient->AddRef();
    return x;
}

void zovcefbrowser_free(t_zovcefbrowser *x)
{
    if (ZovCefClient *client = x->cefclient) {
        client->CloseBrowser();
        // The client outlives the proxy (the engine and posted loads hold it):
        // it must never call the freed proxy, nor make a browser for it.
        client->ClearClientDelegate();
        // Cleared before the release, so that anything the release sets off finds no client here.
        x->cefclient = nullptr;
        client->Release();
    }
    if (ZovCefRenderHandler *handler = x->renderhandler) {
        // Others may still hold the handler after this reference goes, so it is cut off from the
        // owner first.
        handler->ClearOwner();
        x->renderhandler = nullptr;
        handler->Release();
    }
}

// The client is tested first, so a proxy without one does not start the engine. A failed start
// drops the address; it is not kept for later.
void zovcefbrowser_loadurl(t_zovcefbrowser *x, t_symbol *url)
{
    // The engine starts with the first web view, which may be this one.
    if (!x->cefclient || zov_cef_startup() != 0)
        return;
    x->cefclient->LoadUrl(url ? url->s_name : "");
}

void zovcefbrowser_resized(t_zovcefbrowser *x)
{
    if (auto host = zovcefbrowser_host(x))
        host->WasResized();
}

void zovcefbrowser_focusgained(t_zovcefbrowser *x)
{
    if (auto host = zovcefbrowser_host(x))
        host->SetFocus(true);
}

void zovcefbrowser_focuslost(t_zovcefbrowser *x)
{
    if (auto host = zovcefbrowser_host(x))
        host->SetFocus(false);
}

long zovcefbrowser_oncursorchange(t_zovcefbrowser *x, void *cursor)
{
    static t_symbol *const name = gensym("oncursorchange");
    // Tested first because the direct lookup gives a do-nothing function for a missing method,
    // whose result could not be used as an answer.
    if (!x->owner || !zgetfn(x->owner, name))
        return 0;
    method m = object_method_direct_getmethod(x->owner, name);
    return fn_cast<long (*)(void *, t_zovcefbrowser *, void *)>(m)(object_method_direct_getobject(x->owner, name), x,
                                                                  cursor);
}
