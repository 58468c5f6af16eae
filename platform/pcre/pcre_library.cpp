#include "platform/pcre/pcre_library.h"

#include "platform/forwarded_calls.h"

#include <pcre.h>

// Every call made of the library: result type, name, parameters, arguments,
// and the answer without it (no pattern, no tables, no study; the library's
// own error codes).
#define ZOV_PCRE_CALLS(X) \
    X(pcre *, pcre_compile, (const char *pattern, int options, const char **errptr, int *erroffset, const unsigned char *tableptr), (pattern, options, errptr, erroffset, tableptr), missing_compile(errptr, erroffset)) \
    X(int, pcre_config, (int what, void *where), (what, where), PCRE_ERROR_BADOPTION) \
    X(int, pcre_exec, (const pcre *code, const pcre_extra *extra, PCRE_SPTR subject, int length, int startoffset, int options, int *ovector, int ovecsize), (code, extra, subject, length, startoffset, options, ovector, ovecsize), PCRE_ERROR_NULL) \
    X(int, pcre_fullinfo, (const pcre *code, const pcre_extra *extra, int what, void *where), (code, extra, what, where), PCRE_ERROR_NULL) \
    X(const unsigned char *, pcre_maketables, (void), (), nullptr) \
    X(pcre_extra *, pcre_study, (const pcre *code, int options, const char **errptr), (code, options, errptr), nullptr) \
    X(void, pcre_free_study, (pcre_extra *extra), (extra), 0)

namespace {

pcre *missing_compile(const char **errptr, int *erroffset)
{
    if (errptr)
        *errptr = "the regular-expression library libpcre is missing";
    if (erroffset)
        *erroffset = 0;
    return nullptr;
}

struct pcre_calls {
    ZOV_PCRE_CALLS(ZOV_FORWARDED_SLOT)
    void (**free_hook)(void *) = nullptr; // the library's pcre_free, what frees its blocks
};

// Opened once, by whichever thread asks first, and kept.
const pcre_calls &library_calls()
{
    static const pcre_calls found = zov_forwarded::open<pcre_calls>("libpcre.so.3", [](void *library, pcre_calls &c) {
        bool ok = zov_forwarded::bind(library, c.free_hook, "pcre_free") && *c.free_hook;
        ZOV_PCRE_CALLS(ZOV_FORWARDED_BIND)
        return ok;
    });
    return found;
}

// Only the library's own blocks are given to it: without the library
// there are none.
void free_forwarded(void *block)
{
    if (block && library_calls().free_hook)
        (*library_calls().free_hook)(block);
}

} // namespace

bool pcre_library_open()
{
    return library_calls().pcre_compile != nullptr;
}

#define ZOV_FORWARD_PCRE(ret, name, params, args, fallback) ZOV_FORWARD(ret, name, params, args, fallback, library_calls)

extern "C" {
ZOV_PCRE_CALLS(ZOV_FORWARD_PCRE)

void (*pcre_free)(void *) = free_forwarded;
}
