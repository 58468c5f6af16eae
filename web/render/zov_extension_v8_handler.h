// window.zov of one script context: each call one process message to the
// application, its answers calls of the page callbacks kept by id
// ("zov_v8_callback"), and the application's calls of global page
// functions ("zov_v8_message"). Web-process main thread only.
#pragma once

#include "web/render/cef_v8_value.h"
#include "web/render/zov_cef_render_bindings.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class ZovExtensionV8Handler : public ZovCefRenderHandler, public CefV8Handler {
public:
    /** Builds window.zov in context; "onCodeChange" only when internal. */
    ZovExtensionV8Handler(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefV8Context> context,
                          bool internal);

    /** An unknown name throws "Invalid method arguments"; bad arguments do nothing. */
    bool Execute(const CefString &name, CefRefPtr<CefV8Value> object, const CefV8ValueList &arguments,
                 CefRefPtr<CefV8Value> &retval, CefString &exception) override;
    bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, cef_process_id_t source,
                                  CefRefPtr<CefProcessMessage> message) override;

    /** The frame maps' maker. */
    static CefRefPtr<ZovCefRenderHandler> Make(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                               CefRefPtr<CefV8Context> context, bool internal);

private:
    // What a request needs of its arguments and sends.
    struct FunctionDef {
        const char *message;
        enum { NAMED_CALLBACK, CALLBACK, SET_DICT, VALUES, STRING_FIRST } kind;
    };

    void Send(const FunctionDef &def, const CefV8ValueList &arguments);
    bool CallBack(CefRefPtr<CefListValue> args);
    bool CallPageFunction(CefRefPtr<CefBrowser> browser, CefRefPtr<CefListValue> args);

    std::map<int32_t, std::pair<CefRefPtr<CefV8Context>, CefV8ValueList>> callbacks;
    std::vector<std::string> internalOnlyFunctions;
    std::map<std::string, FunctionDef> zovFunctionDefs;
    // Requests leave through this browser's main frame.
    CefRefPtr<CefBrowser> m_browser;
};
