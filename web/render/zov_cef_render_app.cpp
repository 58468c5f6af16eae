/*
 * Keeps the set of browsers marked internal at creation and forwards context and message events to
 * the page bindings. The mark is looked up as each context is created, so OnBrowserCreated has to
 * come before the browser's contexts for them to count as internal.
 */
#include "web/render/zov_cef_render_app.h"

#include "web/render/cef_v8_value.h"

void ZovCefRenderApp::OnBrowserCreated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDictionaryValue> extraInfo)
{
    // Only browsers whose flag is true get an entry; a missing or false flag leaves the map
    // untouched.
    if (browser && extraInfo && extraInfo->HasKey("ORVInternalContext") && extraInfo->GetBool("ORVInternalContext"))
        m_internalBrowsers[browser->GetIdentifier()] = true;
}

void ZovCefRenderApp::OnBrowserDestroyed(CefRefPtr<CefBrowser> browser)
{
    if (browser)
        m_internalBrowsers.erase(browser->GetIdentifier());
}

bool ZovCefRenderApp::IsInternal(const CefRefPtr<CefBrowser> &browser) const
{
    if (!browser)
        return false;
    // find, unlike operator[], adds no entry for an unknown browser, which simply reads as not
    // internal.
    const auto it = m_internalBrowsers.find(browser->GetIdentifier());
    return it != m_internalBrowsers.end() && it->second;
}

void ZovCefRenderApp::OnContextCreated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                       CefRefPtr<CefV8Context> context)
{
    m_renderBindings.OnContextCreated(browser, frame, context, IsInternal(browser));
}

void ZovCefRenderApp::OnContextReleased(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                        CefRefPtr<CefV8Context> context)
{
    m_renderBindings.OnContextReleased(browser, frame, context);
}

bool ZovCefRenderApp::OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                               cef_process_id_t source, CefRefPtr<CefProcessMessage> message)
{
    return m_renderBindings.OnProcessMessageReceived(browser, frame, source, message);
}
