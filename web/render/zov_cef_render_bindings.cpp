/*
 * Makes the page handlers for each new script context and offers them the messages that arrive.
 * The makers are set for the whole process, and the handlers they return are kept by frame
 * identifier in two maps, one per kind, until the frame's context is released. Makers must be set
 * before a context is created, as contexts that already exist are not revisited.
 */
#include "web/render/zov_cef_render_bindings.h"

#include "web/render/cef_v8_value.h"

#include <map>
#include <vector>

namespace {

zov_render_handler_makers s_makers{nullptr, nullptr};

using handler_map = std::map<CefString, CefRefPtr<ZovCefRenderHandler>>;

// Holds each handler by a reference of its own while it is called: a
// handler's answer may release its frame's entry.
bool offer(const handler_map &handlers, CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
           cef_process_id_t source, CefRefPtr<CefProcessMessage> message)
{
    std::vector<CefRefPtr<ZovCefRenderHandler>> held;
    held.reserve(handlers.size());
    for (const auto &entry : handlers)
        held.push_back(entry.second);
    bool handled = false;
    // No early stop: every handler sees the message even after one has claimed it.
    for (const CefRefPtr<ZovCefRenderHandler> &h : held)
        if (h->OnProcessMessageReceived(browser, frame, source, message))
            handled = true;
    return handled;
}

}

struct ZovCefJSBindingsRenderProcess::Impl {
    handler_map m_apiHandlers;
    handler_map m_extensionHandlers;
};

CefRefPtr<CefV8Context> zov_render_framecontext(const CefRefPtr<CefFrame> &frame)
{
    // The cast yields null for a null frame as well as for one of another class, so both give a
    // null context.
    auto *f = dynamic_cast<ZovCefRenderFrame *>(frame.get());
    return f ? f->GetV8Context() : nullptr;
}

void zov_render_sethandlermakers(const zov_render_handler_makers *makers)
{
    // The struct is copied, so the caller's need not outlive the call. Null switches both kinds
    // off for later contexts; handlers already made stay.
    s_makers = makers ? *makers : zov_render_handler_makers{nullptr, nullptr};
}

ZovCefJSBindingsRenderProcess::ZovCefJSBindingsRenderProcess() : m_impl(std::make_unique<Impl>()) {}

// Defined here because destroying the unique_ptr needs the complete Impl.
ZovCefJSBindingsRenderProcess::~ZovCefJSBindingsRenderProcess() = default;

void ZovCefJSBindingsRenderProcess::OnContextCreated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                                     CefRefPtr<CefV8Context> context, bool internal)
{
    if (!frame)
        return;
    const CefString id = frame->GetIdentifier();
    // Every context gets its handlers made; a frame keeps those of its first
    // context until that frame's release.
    if (s_makers.api)
        if (CefRefPtr<ZovCefRenderHandler> h = s_makers.api(browser, frame, context))
            m_impl->m_apiHandlers.emplace(id, h);
    // Unlike the api maker, this one is also told whether the browser is internal. A maker may
    // return null, and then nothing is stored.
    if (s_makers.extension)
        if (CefRefPtr<ZovCefRenderHandler> h = s_makers.extension(browser, frame, context, internal))
            m_impl->m_extensionHandlers.emplace(id, h);
}

void ZovCefJSBindingsRenderProcess::OnContextReleased(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame,
                                                      CefRefPtr<CefV8Context>)
{
    if (!frame)
        return;
    const CefString id = frame->GetIdentifier();
    // This drops the maps' references only; a handler being called through offer lives on until
    // that loop's own copies go.
    m_impl->m_apiHandlers.erase(id);
    m_impl->m_extensionHandlers.erase(id);
}

bool ZovCefJSBindingsRenderProcess::OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                                             cef_process_id_t source,
                                                             CefRefPtr<CefProcessMessage> message)
{
    // Both results are taken before they are combined: a direct || would keep the message from the
    // extension handlers once an api handler had claimed it.
    const bool api = offer(m_impl->m_apiHandlers, browser, frame, source, message);
    const bool extension = offer(m_impl->m_extensionHandlers, browser, frame, source, message);
    return api || extension;
}
