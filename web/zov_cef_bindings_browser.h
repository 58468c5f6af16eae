// The application side of the page bindings of one browser client: carries
// out what its pages ask through window.zov (and, through the query
// handler, window.ZovAPI), hands the box's messages to the page's bound
// callbacks and handlers, and sends the page the colour theme.
// Main thread.
#pragma once

#include "web/engine/cef_process_message.h"
#include "zov/types.h"

#include <cstdint>
#include <memory>

class ZovCefClient;

class ZovCefJSBindingsBrowserProcess {
public:
    explicit ZovCefJSBindingsBrowserProcess(ZovCefClient *client);
    ~ZovCefJSBindingsBrowserProcess();
    ZovCefJSBindingsBrowserProcess(const ZovCefJSBindingsBrowserProcess &) = delete;
    ZovCefJSBindingsBrowserProcess &operator=(const ZovCefJSBindingsBrowserProcess &) = delete;

    /** True for the page's queries and its dictionary, outlet and inlet requests. */
    bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, cef_process_id_t source,
                                  CefRefPtr<CefProcessMessage> message);
    /** A message to the box: to the callback bound to its selector and to the page's handlers. */
    void OnAnything(t_symbol *selector, long argc, t_atom *argv);
    /** Answers the page's callback with the current colour theme. */
    void SendCurrentTheme(CefRefPtr<CefBrowser> browser, int32_t callbackId, bool remove);

    /** Whether the page asked to follow the theme, and under which callback. */
    bool ThemeChangeRegistered() const noexcept;
    int32_t ThemeChangeCallbackId() const noexcept;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};
