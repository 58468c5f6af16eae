/*
 * Looks up the curl functions that downloads need by name at run time and hands them out as one
 * table of typed pointers. Callers go through url_library, which runs open_library once and keeps
 * its answer, null included, so a failed opening is not tried again. The table counts only as a
 * whole: one missing function makes the answer null.
 */
#include "platform/url/url_library.h"

#include <dlfcn.h>
#include <initializer_list>

namespace {

template <typename F>
bool bind(void *library, F &call, const char *name)
{
    call = reinterpret_cast<F>(dlsym(library, name));
    return call != nullptr;
}

const url_calls *open_library()
{
    void *library = nullptr;
    for (const char *name : {"libcurl-gnutls.so.4", "libcurl.so.4"})
        if ((library = dlopen(name, RTLD_NOW | RTLD_LOCAL)))
            break;
    if (!library)
        return nullptr;
    static url_calls c{};
    // The chain stops at the first name not found and leaves the later pointers null, which is why
    // a part-filled table is not handed out.
    const bool all = bind(library, c.easy_init, "curl_easy_init") && bind(library, c.easy_setopt, "curl_easy_setopt") &&
                     bind(library, c.easy_perform, "curl_easy_perform") &&
                     bind(library, c.easy_getinfo, "curl_easy_getinfo") &&
                     bind(library, c.easy_cleanup, "curl_easy_cleanup") &&
                     bind(library, c.easy_strerror, "curl_easy_strerror") && bind(library, c.url, "curl_url") &&
                     bind(library, c.url_set, "curl_url_set") && bind(library, c.url_get, "curl_url_get") &&
                     bind(library, c.url_cleanup, "curl_url_cleanup") && bind(library, c.free, "curl_free");
    return all ? &c : nullptr;
}

} // namespace

// Opened once, by the first download, and kept; curl's global set-up runs
// implicitly in the first easy handle (the library is thread-safe since 7.84).
const url_calls *url_library(void)
{
    // The language lets one thread run this initialiser while others wait, so downloads that start
    // together share one table.
    static const url_calls *const calls = open_library();
    return calls;
}
