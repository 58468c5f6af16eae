#include "web/engine/cef_process_message.h"

void DoSendProcessMessage(CefRefPtr<CefBrowser> browser, cef_process_id_t target, CefRefPtr<CefProcessMessage> message)
{
    // Without a main frame the message has nowhere to go.
    if (!browser)
        return;
    if (CefRefPtr<CefFrame> frame = browser->GetMainFrame())
        frame->SendProcessMessage(target, message);
}
