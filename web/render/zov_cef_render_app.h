// The application object's side in each web process: which browsers are the
// application's own views, and the page bindings every script context gets.
// Web-process main thread only.
#pragma once

#include "web/render/zov_cef_render_bindings.h"

#include <cstdint>
#include <map>

class ZovCefRenderApp : public CefBaseRefCounted {
public:
    /** extraInfo may be null; "ORVInternalContext" true marks the browser internal. */
    void OnBrowserCreated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDictionaryValue> extraInfo);
    void OnBrowserDestroyed(CefRefPtr<CefBrowser> browser);
    void OnContextCreated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefV8Context> context);
    void OnContextReleased(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefV8Context> context);
    bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, cef_process_id_t source,
                                  CefRefPtr<CefProcessMessage> message);

    /** True between the browser's creation as internal and its destruction. */
    bool IsInternal(const CefRefPtr<CefBrowser> &browser) const;

private:
    std::map<int32_t, bool> m_internalBrowsers;
    ZovCefJSBindingsRenderProcess m_renderBindings;
};
