// The web process's page bindings: for every script context of a frame the
// two page objects' handlers, kept per frame until that frame's context
// goes, and every process message from the application handed to all of
// them. Web-process main thread only, so no lock.
#pragma once

#include "web/engine/cef_process_message.h"

#include <memory>

class CefV8Context;

// A page object's handler as the frame maps hold it.
class ZovCefRenderHandler : public CefBaseRefCounted {
public:
    /** True when the message concerned this handler. */
    virtual bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                          cef_process_id_t source, CefRefPtr<CefProcessMessage> message) = 0;
};

// A frame of this web process, which also knows its window's script context.
class ZovCefRenderFrame : public CefFrame {
public:
    /** Null while the frame has no window object. */
    virtual CefRefPtr<CefV8Context> GetV8Context() = 0;
};
/** The frame's script context; null for none or a frame of no web process. */
CefRefPtr<CefV8Context> zov_render_framecontext(const CefRefPtr<CefFrame> &frame);

// How the page objects' handlers are made; a maker left null makes none, and
// its map stays empty.
struct zov_render_handler_makers {
    CefRefPtr<ZovCefRenderHandler> (*api)(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                          CefRefPtr<CefV8Context> context);
    CefRefPtr<ZovCefRenderHandler> (*extension)(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                                CefRefPtr<CefV8Context> context, bool internal);
};
/** Installs the makers (null: none); before the first context. */
void zov_render_sethandlermakers(const zov_render_handler_makers *makers);

class ZovCefJSBindingsRenderProcess {
public:
    ZovCefJSBindingsRenderProcess();
    ~ZovCefJSBindingsRenderProcess();
    ZovCefJSBindingsRenderProcess(const ZovCefJSBindingsRenderProcess &) = delete;
    ZovCefJSBindingsRenderProcess &operator=(const ZovCefJSBindingsRenderProcess &) = delete;

    /** A frame's first context keeps its handlers until that frame's release. */
    void OnContextCreated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefV8Context> context,
                          bool internal);
    void OnContextReleased(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefV8Context> context);
    /** Every handler sees the message; true when any claimed it. */
    bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, cef_process_id_t source,
                                  CefRefPtr<CefProcessMessage> message);

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};
