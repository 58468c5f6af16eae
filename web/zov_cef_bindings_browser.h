// The application side of the page bindings of one browser client: the
// process messages its pages send, handed on to the owner of the view.
// Main thread.
#pragma once

#include "web/engine/cef_process_message.h"

#include <memory>

class ZovCefClient;

class ZovCefJSBindingsBrowserProcess {
public:
    explicit ZovCefJSBindingsBrowserProcess(ZovCefClient *client);
    ~ZovCefJSBindingsBrowserProcess();
    ZovCefJSBindingsBrowserProcess(const ZovCefJSBindingsBrowserProcess &) = delete;
    ZovCefJSBindingsBrowserProcess &operator=(const ZovCefJSBindingsBrowserProcess &) = delete;

    /** True when the message was one of the bindings'. */
    bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, cef_process_id_t source,
                                  CefRefPtr<CefProcessMessage> message);

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};
