// The system clipboard kept in memory: one UTF-8 text and its change
// number, until a display's clipboard takes over. Main thread only, as the
// toolkit's clipboard is.
#include "platform/clipboard/systemclip_backend.h"
#include "zov/clipboard.h"

#include <cstring>
#include <string>

namespace {

std::string s_text;
long s_changenumber = 0;
// Only recorded: every call answers the same inside and outside a context.
t_object *s_patchercontext = nullptr;
const systemclip_backend *s_backend = nullptr;

long put(const char *text, t_ptr_size length)
{
    std::string given(text && length > 0 ? text : "", text && length > 0 ? static_cast<size_t>(length) : 0);
    if (s_backend) {
        s_backend->puttext(given);
        return 0;
    }
    s_text = std::move(given);
    ++s_changenumber;
    return 0;
}

}

void systemclip_setbackend(const systemclip_backend *backend)
{
    s_backend = backend;
}

extern "C" {

void systemclip_beginpatchercontext(t_object *patcher)
{
    s_patchercontext = patcher;
}

void systemclip_endpatchercontext(t_object *)
{
    s_patchercontext = nullptr;
}

long systemclip_puttext(const char *text, t_ptr_size length)
{
    return put(text, length);
}

long systemclip_puttext_open(const char *text, int32_t length)
{
    return put(text, length);
}

long systemclip_gettext(long *length, t_handle text)
{
    const std::string current = s_backend ? s_backend->gettext() : s_text;
    const size_t n = std::strlen(current.c_str());
    if (length)
        *length = static_cast<long>(n);
    if (!text || sysmem_resizehandle(text, static_cast<t_ptr_size>(n + 1)) != 0)
        return -1;
    std::memcpy(*text, current.c_str(), n + 1);
    return 0;
}

long systemclip_getimage(void **surface)
{
    return s_backend ? s_backend->getimage(surface) : -1;
}

long systemclip_changenumber(void)
{
    return s_backend ? s_backend->changenumber() : s_changenumber;
}

long systemclip_privatechangenumber(void)
{
    return systemclip_changenumber();
}

long systemclip_clear(void)
{
    return -1;
}

}
