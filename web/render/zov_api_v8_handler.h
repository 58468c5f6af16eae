// window.ZovAPI of one script context: promise-based queries to the web-view
// box ("sendQueryToBrowser", answered by "sendQueryToRenderer") and page
// handlers called by name when the box receives a message ("OnAnything").
// Web-process main thread only.
#pragma once

#include "web/render/cef_v8_value.h"
#include "web/render/zov_cef_render_bindings.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class ZovAPIV8Handler : public ZovCefRenderHandler, public CefV8Handler {
public:
    /** Builds window.ZovAPI in context and runs its page script there. */
    ZovAPIV8Handler(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefV8Context> context);

    bool Execute(const CefString &name, CefRefPtr<CefV8Value> object, const CefV8ValueList &arguments,
                 CefRefPtr<CefV8Value> &retval, CefString &exception) override;
    /** True for every answer to a query, held here or not; false otherwise. */
    bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, cef_process_id_t source,
                                  CefRefPtr<CefProcessMessage> message) override;

    /** The frame maps' maker. */
    static CefRefPtr<ZovCefRenderHandler> Make(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                               CefRefPtr<CefV8Context> context);

private:
    struct HandlerFunction {
        std::string name;
        CefRefPtr<CefV8Value> function;
        CefRefPtr<CefV8Context> context;
    };
    struct Query {
        int32_t id;
        CefRefPtr<CefV8Context> context;
        CefRefPtr<CefV8Value> object;
    };
    using Operation = void (ZovAPIV8Handler::*)(const CefV8ValueList &arguments, CefString &exception);

    void SendQuery(const CefV8ValueList &arguments, CefString &exception);
    void AddHandler(const CefV8ValueList &arguments, CefString &exception);
    void AddHandlers(const CefV8ValueList &arguments, CefString &exception);
    void RemoveHandler(const CefV8ValueList &arguments, CefString &exception);
    void RemoveHandlers(const CefV8ValueList &arguments, CefString &exception);
    void HandleAnswer(CefRefPtr<CefListValue> args);
    void HandleAnything(CefRefPtr<CefListValue> args);

    std::vector<HandlerFunction> handlers;
    std::map<int32_t, std::unique_ptr<Query>> queries;
    std::map<std::string, Operation> zovAPIFunctionDefs;
    // Queries leave through this browser's main frame: a context's calls
    // all come from its own page.
    CefRefPtr<CefBrowser> m_browser;
};
