/*
 * Fills in the engine's command line and custom schemes, and passes its requests for pump work to
 * the current event loop handler.
 */
#include "web/zov_cef_app.h"

#include "web/zov_cef_event_loop.h"

void ZovCefApp::OnBeforeCommandLineProcessing(const CefString &, CefRefPtr<CefCommandLine> commandLine)
{
    if (!commandLine)
        return;
    commandLine->AppendSwitch("enable-media-stream");
    commandLine->AppendSwitch("allow-file-access-from-files");
    // Port 0 adds no switch; port 8080 would name the localhost origin on 8080.
    if (m_remoteDebuggingPort != 0)
        commandLine->AppendSwitchWithValue("--remote-allow-origins",
                                           "http://localhost:" + std::to_string(m_remoteDebuggingPort));
    commandLine->AppendSwitchWithValue("autoplay-policy", "no-user-gesture-required");
    if (!m_proxyUrl.empty())
        commandLine->AppendSwitch("--proxy-server=" + m_proxyUrl);
}

void ZovCefApp::OnRegisterCustomSchemes(CefSchemeRegistrar *registrar)
{
    if (!registrar)
        return;
    registrar->AddCustomScheme("zov", 0);
    registrar->AddCustomScheme("zovmessage", 0);
}

void ZovCefApp::OnScheduleMessagePumpWork(int64_t delayMs)
{
    // With no current handler the request is dropped.
    if (ZovCefEventLoopHandler *h = ZovCefEventLoopHandler::current())
        h->scheduleMessagePumpWork(delayMs);
}
