// The system clipboard kept in memory: one UTF-8 text and its change
// number. Main thread only, as the toolkit's clipboard is.
#include "zov/clipboard.h"

#include <cstring>
#include <string>

namespace {

std::string s_text;
long s_changenumber = 0;
// Only recorded: every call answers the same inside and outside a context.
t_object *s_patchercontext = nullptr;

long put(const char *text, t_ptr_size length)
{
    s_text.assign(text && length > 0 ? text : "", text && length > 0 ? static_cast<size_t>(length) : 0);
    ++s_changenumber;
    return 0;
}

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
    const size_t n = std::strlen(s_text.c_str());
    if (length)
        *length = static_cast<long>(n);
    if (!text || sysmem_resizehandle(text, static_cast<t_ptr_size>(n + 1)) != 0)
        return -1;
    std::memcpy(*text, s_text.c_str(), n + 1);
    return 0;
}

long systemclip_getimage(void **)
{
    return -1;
}

long systemclip_changenumber(void)
{
    return s_changenumber;
}

long systemclip_privatechangenumber(void)
{
    return s_changenumber;
}

long systemclip_clear(void)
{
    return -1;
}

}
