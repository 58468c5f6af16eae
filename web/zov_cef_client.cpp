/*
 * Takes one engine browser from creation to close: a load is posted to the engine, and DoLoadUrl()
 * then makes the browser, loads into the existing one, or parks the address in m_pendingUrl while
 * a creation or a close is under way. The engine reports back through plain functions that get the
 * client as their user pointer and forward to its methods. OnAfterCreated() and OnBeforeClose()
 * clear the two pending flags and post the parked load again. Page events reach the delegate by
 * method name until ClearClientDelegate() cuts that link.
 */
#include "web/zov_cef_client.h"

#include "graphics/draw/jgraphics_juce.h"
#include "web/cef_library.h"
#include "web/view/cef_render_handler.h"
#include "web/zov_cef_bindings_browser.h"
#include "web/zov_cef_client_extras.h"
#include "web/zov_cef_client_page.h"
#include "web/zov_cef_client_scheme.h"
#include "web/zov_cef_quit.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jcolor.h"
#include "zov/jgraphics.h"
#include "zov/jpatcher_api.h"
#include "zov/logging.h"
#include "zov/post.h"
#include "zov/symbol.h"

#include <cmath>

namespace {

// The pointer is the one DoLoadUrl() stores in events.user. It must go in as a ZovCefClient
// pointer, since a cast from void does not adjust for a base class.
ZovCefClient *client_of(void *user)
{
    return static_cast<ZovCefClient *>(user);
}

void on_created(void *user, int browser)
{
    client_of(user)->OnAfterCreated(new CefBrowser(browser, cef_engine_mainframe(browser)));
}

// DoClose() and OnBeforeClose() both run before Release(), which may drop the last reference and
// delete the client, so nothing may use it afterwards.
void on_closed(void *user, int browser)
{
    ZovCefClient *client = client_of(user);
    CefRefPtr<CefBrowser> b = new CefBrowser(browser);
    client->DoClose(b);
    client->OnBeforeClose(b);
    // The engine's reference to the client ends with its browser.
    client->Release();
}

void on_load_start(void *user, int) { client_of(user)->OnLoadStart(); }
void on_load_end(void *user, int, int status) { client_of(user)->OnLoadEnd(status); }
void on_address(void *user, int, const char *url) { client_of(user)->OnAddressChange(url); }
void on_title(void *user, int, const char *title) { client_of(user)->OnTitleChange(title); }
void on_loading(void *user, int, int loading, int back, int forward)
{
    client_of(user)->OnLoadingStateChange(loading != 0, back != 0, forward != 0);
}

void on_terminated(void *user, int, int status)
{
    client_of(user)->OnRenderProcessTerminated(status);
}

int on_permission(void *user, int, uint32_t kinds, const char *origin)
{
    return client_of(user)->OnShowPermissionPrompt(kinds, origin) ? 1 : 0;
}

// Carries one load from postLoad() to run_load(), which owns the task and deletes it.
struct load_task {
    CefRefPtr<ZovCefClient> client; // held until the task has run
    CefString url;
};

void run_load(void *p)
{
    auto *task = static_cast<load_task *>(p);
    task->client->DoLoadUrl(task->url);
    delete task;
}

// Unused arguments go out as null. The delegate's method must expect the same number and kinds of
// arguments, because nothing here checks them.
void *delegate_method(t_object *delegate, const char *name, void *p1 = nullptr, void *p2 = nullptr,
                      void *p3 = nullptr, void *p4 = nullptr)
{
    return object_method_imp(delegate, gensym(name), p1, p2, p3, p4, nullptr, nullptr, nullptr, nullptr);
}

// Packs a number into a pointer-sized argument: status 404 travels as the pointer value 404 and
// must never be dereferenced.
void *as_arg(long v)
{
    return reinterpret_cast<void *>(static_cast<t_ptr_int>(v));
}

}

// Members are initialised in the order of their declaration, so the bindings are built when the
// delegate is already set but m_internalContext is not. Their constructor must not read the latter
// through the client.
ZovCefClient::ZovCefClient(CefRefPtr<CefBaseRefCounted> renderHandler, t_object *clientDelegate, bool internalContext)
    : m_renderHandler(std::move(renderHandler)), m_clientDelegate(clientDelegate),
      m_bindings(std::make_unique<ZovCefJSBindingsBrowserProcess>(this)), m_internalContext(internalContext)
{
    zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "ZovCefClient::ZovCefClient(): this=%p renderHandler=%p clientDelegate=%p\n",
                  static_cast<void *>(this), static_cast<void *>(m_renderHandler.get()), static_cast<void *>(clientDelegate));
}

// Defined here, where the bindings class is complete: the header only declares it, and unique_ptr
// needs the full type to delete it.
ZovCefClient::~ZovCefClient()
{
    zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "ZovCefClient::~ZovCefClient(): this=%p browser id=%d\n",
                  static_cast<void *>(this), browserId());
}

int ZovCefClient::BrowserInstanceCount()
{
    return zov_cef_browsercount();
}

// Waits for a delegate call made under m_lock to finish. After it returns, the loading state,
// address and title reports find null and skip the delegate.
void ZovCefClient::ClearClientDelegate()
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_clientDelegate = nullptr;
    m_audioTarget = nullptr;
}

// Without an engine, or without its post_task, the load is dropped and not parked.
void ZovCefClient::postLoad(const CefString &url)
{
    const cef_library_calls *engine = cef_library_open();
    if (!engine || !engine->post_task)
        return;
    engine->post_task(run_load, new load_task{this, url});
}

void ZovCefClient::LoadUrl(const char *url)
{
    postLoad(url ? CefString(url) : CefString());
}

void ZovCefClient::DoLoadUrl(const CefString &url)
{
    zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE,
                  "ZovCefClient::DoLoadUrl: this=%p id=%d m_browserCreatePending=%d m_browserClosePending=%d",
                  static_cast<void *>(this), browserId(), m_browserCreatePending ? 1 : 0, m_browserClosePending ? 1 : 0);
    // The owner may have let go between the posting of the task and its run. Everything below asks
    // the delegate for its settings.
    if (!m_clientDelegate) {
        zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "ZovCefClient::DoLoadUrl: client has been freed, returning");
        return;
    }
    if (m_browserCreatePending || m_browserClosePending) {
        zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "ZovCefClient::DoLoadUrl(%s): %s pending will wait", url.c_str(),
                      m_browserCreatePending ? "create" : "close");
        // There is one slot, so the latest address wins. With A being created, loads of B and then
        // C leave only C, which OnAfterCreated() posts and which then loads into the browser made
        // for A.
        m_pendingUrl = url;
        return;
    }
    const cef_library_calls *engine = cef_library_open();
    if (m_browser) {
        zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "ZovCefClient::DoLoadUrl: browser already exists: this=%p id=%d, loading there",
                      static_cast<void *>(this), browserId());
        // A load the engine does not take is logged and not tried again.
        if (!engine || !engine->load_url || !engine->load_url(m_browser->GetIdentifier(), url.c_str()))
            zovlogger_log(nullptr, ZOVLOG_LEVEL_ERROR, "ZovCefClient::DoLoadUrl: browser with id %d returned NULL frame!",
                          browserId());
        return;
    }

    const long renderMode = static_cast<long>(object_attr_getlong(m_clientDelegate, gensym("rendermode")));
    void *parent = nullptr;
    // The delegate writes its window through the pointer it is given; parent stays null if it
    // writes nothing.
    delegate_method(m_clientDelegate, "nativewindow", &parent);
    // This size stands when there is no patcher, no view, or no rectangle for the box in that
    // view.
    int width = 360;
    int height = 240;
    t_jrgba colour = {1, 1, 1, 1};
    if (t_object *patcher = jbox_get_patcher(m_clientDelegate)) {
        t_object *view = jpatcher_get_firstview(patcher);
        t_rect r = {0, 0, 0, 0};
        if (view && jbox_get_rect_for_view(m_clientDelegate, view, &r) == ERR_NONE) {
            const double zoom = jgraphics_getglobalzoomfactor();
            // Box units times the global zoom, rounded to the nearest pixel: a width of 101 at
            // zoom 1.5 gives 151.5 and so 152.
            width = static_cast<int>(std::lround(r.width * zoom));
            height = static_cast<int>(std::lround(r.height * zoom));
        }
        if (view)
            object_attr_getcolor(view, gensym("bgcolor"), &colour);
        else
            object_attr_getcolor(patcher, gensym("locked_bgcolor"), &colour);
    }
    // Overrides whatever alpha the colour attribute held: render mode 2 gets a fully transparent
    // background, the other modes an opaque one.
    colour.alpha = renderMode == 2 ? 0 : 1;

    const cef_browser_create info{url.c_str(), width, height, static_cast<int>(renderMode),
                                  juce_color_from_jrgba(&colour).getARGB(), m_internalContext ? 1 : 0, 30,
                                  reinterpret_cast<uintptr_t>(parent)};
    // Zeroed first, so that a callback nobody fills in is null. The three calls below add the
    // handlers kept in other files, and all must be in place before create_browser() receives the
    // table.
    cef_browser_events events{};
    events.user = this;
    events.created = on_created;
    events.closed = on_closed;
    events.load_start = on_load_start;
    events.load_end = on_load_end;
    events.address = on_address;
    events.title = on_title;
    events.loading = on_loading;
    events.terminated = on_terminated;
    events.permission = on_permission;
    zov_cef_client_pageevents(events);
    zov_cef_client_extraevents(events);
    zov_cef_client_schemeevents(events);
    zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "ZovCefClient::DoLoadUrl: will call CefBrowserHost::CreateBrowser: this=%p",
                  static_cast<void *>(this));
    // Set before the call and not after it: OnAfterCreated() clears the flag, and setting it later
    // could undo that and leave every following load waiting.
    m_browserCreatePending = true;
    // The engine holds the client for as long as its browser lives.
    AddRef();
    const int made = engine && engine->create_browser ? engine->create_browser(&info, &events) : 0;
    if (!made) {
        // No created event will come to clear the flag, so it is cleared here; otherwise all later
        // loads would be parked for good.
        m_browserCreatePending = false;
        zovlogger_log(nullptr, ZOVLOG_LEVEL_ERROR, "ZovCefClient::DoLoadUrl: CreateBrowser failed");
        // Gives back the reference taken for the engine, as on_closed() will not run for a browser
        // that was never made.
        Release();
        return;
    }
    // Off-screen frames go to the render handler from the first one on.
    if (renderMode != 1)
        cef_render_handler_attach(m_renderHandler.get(), made, this);
}

// Only asks for the close: m_browser stays set until OnBeforeClose(). While a creation is still
// pending there is no browser yet and the call does nothing; OnAfterCreated() closes the new
// browser if the delegate is gone by then.
void ZovCefClient::CloseBrowser()
{
    const cef_library_calls *engine = cef_library_open();
    if (!m_browser || !engine || !engine->close_browser)
        return;
    zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "ZovCefClient::CloseBrowser: this=%p id=%d browser=%p",
                  static_cast<void *>(this), browserId(), static_cast<void *>(m_browser.get()));
    // Raised before the engine is called, so that a close reported during the call still finds it
    // set and clears it last.
    m_browserClosePending = true;
    engine->close_browser(m_browser->GetIdentifier());
}

void ZovCefClient::OnAfterCreated(CefRefPtr<CefBrowser> browser)
{
    zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "ZovCefClient::OnAfterCreated: this=%p browser=%p id=%d",
                  static_cast<void *>(this), static_cast<void *>(browser.get()), browser->GetIdentifier());
    if (m_browser)
        zovlogger_log(nullptr, ZOVLOG_LEVEL_ERROR, "ZovCefClient::OnAfterCreated: this=%p error, old browser still exists, id=%d",
                      static_cast<void *>(this), browserId());
    // Must come before the CloseBrowser() below, which returns at once without a browser.
    m_browser = browser;
    zov_cef_browseropened();
    m_browserCreatePending = false;
    zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "ZovCefClient::OnAfterCreated: instance count now %d", zov_cef_browsercount());
    // Its owner went while it was being made: nobody will show it.
    if (!m_clientDelegate) {
        m_pendingUrl.reset();
        CloseBrowser();
        return;
    }
    if (m_pendingUrl) {
        CefString url = std::move(*m_pendingUrl);
        // Moving the text out leaves the optional engaged. Without the reset, OnBeforeClose()
        // would find an address still waiting and post it again.
        m_pendingUrl.reset();
        postLoad(url);
    }
}

// The result has no effect here, since on_closed() ignores it and goes on to OnBeforeClose().
bool ZovCefClient::DoClose(CefRefPtr<CefBrowser> browser)
{
    zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "ZovCefClient::DoClose: this=%p browser=%p m_browser=%p",
                  static_cast<void *>(this), static_cast<void *>(browser.get()), static_cast<void *>(m_browser.get()));
    return false;
}

void ZovCefClient::OnBeforeClose(CefRefPtr<CefBrowser> browser)
{
    zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "ZovCefClient::OnBeforeClose: this=%p id=%d browser=%p m_browser=%p",
                  static_cast<void *>(this), browser->GetIdentifier(), static_cast<void *>(browser.get()),
                  static_cast<void *>(m_browser.get()));
    // Compared with IsSame() because on_closed() wraps the identifier in a new object, so the
    // pointers differ. A different browser's close leaves the flags and the count alone.
    if (m_browser && m_browser->IsSame(browser)) {
        m_browser = nullptr;
        m_browserClosePending = false;
        // Read before zov_cef_browserclosed() is told, so this browser is still counted: 1 means
        // it is the last, and the log shows 0 left.
        const bool completes = zov_cef_browsercount() == 1;
        zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "ZovCefClient::OnBeforeClose: instance count now %d",
                      zov_cef_browsercount() - 1);
        if (completes)
            zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "ZovCefClient::OnBeforeClose: triggering quit completion!");
        zov_cef_browserclosed();
    }
    // A load that waited for the close runs as a new task, finds no browser and makes a fresh one.
    if (m_pendingUrl) {
        CefString url = std::move(*m_pendingUrl);
        m_pendingUrl.reset();
        postLoad(url);
    }
}

// The delegate's method runs with m_lock held, here and in the address and title reports. It must
// not call ClearClientDelegate() from inside, because the mutex is not recursive.
void ZovCefClient::OnLoadingStateChange(bool isLoading, bool canGoBack, bool canGoForward)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_clientDelegate)
        delegate_method(m_clientDelegate, "onloadingstatechange", as_arg(isLoading), as_arg(canGoBack), as_arg(canGoForward));
}

void ZovCefClient::OnAddressChange(const CefString &url)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_clientDelegate)
        delegate_method(m_clientDelegate, "onaddresschange", const_cast<char *>(url.c_str()));
}

void ZovCefClient::OnTitleChange(const CefString &title)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_clientDelegate)
        delegate_method(m_clientDelegate, "ontitlechange", const_cast<char *>(title.c_str()));
}

void ZovCefClient::OnLoadStart()
{
    zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "ZovCefClient::OnLoadStart: this=%p m_clientDelegate=%p",
                  static_cast<void *>(this), static_cast<void *>(m_clientDelegate));
    if (m_clientDelegate)
        delegate_method(m_clientDelegate, "onloadstart");
}

void ZovCefClient::OnLoadEnd(int httpStatusCode)
{
    zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "ZovCefClient::OnLoadEnd: this=%p m_clientDelegate=%p",
                  static_cast<void *>(this), static_cast<void *>(m_clientDelegate));
    if (m_clientDelegate)
        delegate_method(m_clientDelegate, "onloadend", as_arg(httpStatusCode));
}

void ZovCefClient::OnRenderProcessTerminated(int status)
{
    static const char *const texts[] = {"terminated abnormally", "was killed", "crashed", "ran out of memory"};
    // The range check guards the table: status 2 gives "crashed", while -1 or 4 gives the text for
    // an unknown reason.
    const char *text = status >= 0 && status < 4 ? texts[status] : "terminated for unknown reason";
    object_error(m_clientDelegate, "Zov CEF Helper %s", text);
    zovlogger_log(nullptr, ZOVLOG_LEVEL_ERROR, "ZovCefClient: OnRenderProcessTerminated: %s", text);
}

// Compares the whole value and not a single bit: 0x2000 is granted, but 0x2001, which asks for
// something more as well, is not.
bool ZovCefClient::OnShowPermissionPrompt(uint32_t requestedPermissions, const CefString &origin)
{
    zovlogger_log(nullptr, ZOVLOG_LEVEL_INFO, "veza: permissions (%x) requested for [%s]", requestedPermissions,
                  origin.c_str());
    // Only that exact request is granted; everything else is the engine's default.
    return requestedPermissions == 0x2000;
}
