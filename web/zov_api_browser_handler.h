// The application side of a page's promise queries ("sendQueryToBrowser"):
// values out of the box, console lines, named dictionaries read and
// replaced. Every query is answered once with "sendQueryToRenderer".
// Main thread, under the client's lock.
#pragma once

#include "web/engine/cef_process_message.h"

#include <map>
#include <string>

class ZovCefClient;

class ZovAPIBrowserProcessMessageHandler {
public:
    /** The client is not owned; of it only the delegate is used. */
    explicit ZovAPIBrowserProcessMessageHandler(ZovCefClient *client);

    /** True when the message was a query (it has then been answered). */
    bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, cef_process_id_t source,
                                  CefRefPtr<CefProcessMessage> message);

private:
    // (the query's list or none, its arguments value as sent, result
    // in/out) -> success. The console requests post a value that is not a
    // list (a native sendQuery call can send any one value) as it stands.
    using Operation = bool (*)(ZovCefClient *client, const CefRefPtr<CefListValue> &list,
                               const CefRefPtr<CefValue> &sent, CefRefPtr<CefValue> &result);

    ZovCefClient *m_client;
    std::map<std::string, Operation> processMessageImplMap;
};
