/*
 * Passes the engine's scheme requests to the client's owner by method name, after splitting the
 * URL; a null or unsplittable one is dropped without a log.
 */
#include "web/zov_cef_client_scheme.h"

#include "web/schemes/zov_scheme_message.h"
#include "web/zov_cef_client.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <string>

namespace {

void on_scheme_request(void *user, int, const char *url)
{
    auto *client = static_cast<ZovCefClient *>(user);
    zov_cef_client_schemerequest(client->GetClientDelegate(), url);
}

}

void zov_cef_client_schemeevents(cef_browser_events &events)
{
    events.scheme_request = on_scheme_request;
}

void zov_cef_client_schemerequest(t_object *owner, const char *url)
{
    static t_symbol *const callback = gensym("zovurlcallback");
    std::string scheme;
    std::string rest;
    if (!owner || !url || !cweb_zovurl_split(url, scheme, rest) || !zgetfn(owner, callback))
        return;
    // Both strings are locals of this call, so the owner must copy what it wants to keep after
    // returning.
    object_method_imp(owner, callback, const_cast<char *>(scheme.c_str()), const_cast<char *>(rest.c_str()), nullptr,
                      nullptr, nullptr, nullptr, nullptr, nullptr);
}
