// The browser client of one web view: owns its engine browser, makes it on
// the first load, orders later loads against the engine's asynchronous
// creation and closing, and reports page events to the object that owns the
// view (the client delegate) through its code-only methods. Main thread.
#pragma once

#include "web/engine/cef_values.h"
#include "zov/types.h"

#include <cstdint>
#include <mutex>
#include <optional>

// One engine browser, known by its identifier.
class CefBrowser : public CefBaseRefCounted {
public:
    explicit CefBrowser(int id) : m_id(id) {}
    int GetIdentifier() const noexcept { return m_id; }
    bool IsSame(const CefRefPtr<CefBrowser> &other) const noexcept { return other && other->m_id == m_id; }

private:
    int m_id;
};

class ZovCefClient : public CefBaseRefCounted {
public:
    /** renderHandler may be null; the delegate is not owned. */
    ZovCefClient(CefRefPtr<CefBaseRefCounted> renderHandler, t_object *clientDelegate, bool internalContext);
    ~ZovCefClient() override;

    /** Loads url (null or empty: nothing) in a later turn, never inside the call. */
    void LoadUrl(const char *url);
    /** The load itself, on the engine's thread (the main thread). */
    void DoLoadUrl(const CefString &url);
    void CloseBrowser();

    // The engine's reports.
    void OnAfterCreated(CefRefPtr<CefBrowser> browser);
    bool DoClose(CefRefPtr<CefBrowser> browser);
    void OnBeforeClose(CefRefPtr<CefBrowser> browser);
    void OnLoadingStateChange(bool isLoading, bool canGoBack, bool canGoForward);
    void OnAddressChange(const CefString &url);
    void OnTitleChange(const CefString &title);
    void OnLoadStart();
    void OnLoadEnd(int httpStatusCode);
    void OnRenderProcessTerminated(int status);
    /** True grants the permissions; false leaves them to the engine (denied). */
    bool OnShowPermissionPrompt(uint32_t requestedPermissions, const CefString &origin);

    /** The owner lets go: it clears the delegate under the lock first. */
    void ClearClientDelegate();

    CefRefPtr<CefBrowser> GetBrowser() const { return m_browser; }
    CefRefPtr<CefBaseRefCounted> GetRenderHandler() const { return m_renderHandler; }

    /** Browsers reported created and not yet closed, over all clients. */
    static int BrowserInstanceCount();

private:
    int browserId() const noexcept { return m_browser ? m_browser->GetIdentifier() : 0; }
    void postLoad(const CefString &url);

    std::mutex m_lock;
    CefRefPtr<CefBrowser> m_browser;
    CefRefPtr<CefBaseRefCounted> m_renderHandler;
    bool m_browserCreatePending = false;
    bool m_browserClosePending = false;
    std::optional<CefString> m_pendingUrl;
    t_object *m_clientDelegate = nullptr;
    bool m_internalContext = false;
};
