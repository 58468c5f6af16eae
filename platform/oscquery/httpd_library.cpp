/*
 * Looks up the libmicrohttpd functions at run time and hands them out as one table of pointers.
 * The table is all or nothing: a single missing symbol makes the result null, so a caller that
 * gets a table can use every slot. The first result is kept, null included, so a failed opening is
 * not tried again.
 */
#include "platform/oscquery/httpd_library.h"

#include <dlfcn.h>

namespace {

template <typename F>
bool bind(void *library, F &call, const char *name)
{
    call = reinterpret_cast<F>(dlsym(library, name));
    return call != nullptr;
}

const httpd_calls *open_library()
{
    void *library = dlopen("libmicrohttpd.so.12", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return nullptr;
    // Static because the caller keeps a pointer to it after this function returns.
    static httpd_calls c{};
    const bool all = bind(library, c.start_daemon, "MHD_start_daemon") &&
                     bind(library, c.stop_daemon, "MHD_stop_daemon") &&
                     bind(library, c.create_response_from_buffer, "MHD_create_response_from_buffer") &&
                     bind(library, c.add_response_header, "MHD_add_response_header") &&
                     bind(library, c.queue_response, "MHD_queue_response") &&
                     bind(library, c.destroy_response, "MHD_destroy_response") &&
                     bind(library, c.get_connection_info, "MHD_get_connection_info") &&
                     bind(library, c.get_connection_values, "MHD_get_connection_values") &&
                     bind(library, c.lookup_connection_value, "MHD_lookup_connection_value") &&
                     bind(library, c.get_daemon_info, "MHD_get_daemon_info");
    return all ? &c : nullptr;
}

} // namespace

// Opened once, by the first server that starts, and kept.
const httpd_calls *httpd_library(void)
{
    static const httpd_calls *const calls = open_library();
    return calls;
}
