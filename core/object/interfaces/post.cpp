/*
 * Formats text and sends it to one of three places. The console functions meet in post_va, which
 * formats into a stack buffer and passes the row on with its kind and sender; the symbol variants
 * get there later, through a deferred call. cpost writes to the logger instead, unless the
 * environment turns it off, and debug_printf writes a short line to standard error.
 */
#include "core/object/interfaces/post.h"

#include "core/object/messages/dispatch.h"
#include "core/object/interfaces/logging_support.h"
#include "core/object/interfaces/zovcore_interface.h"
#include "core/symbols/text/tokenizer.h"
#include "zov/sched.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The posting functions below do not test this flag, so code that posts traces has to check it
// first.
std::atomic<short> g_zov_debug{0};

namespace {

// Longer debugger text is cut at 199 bytes.
constexpr size_t kDebugTextSize = 200;

// -1 until the first cpost reads the environment, then 1 (off) or 0 (on).
std::atomic<int> gDisableCpost{-1};

void post_va(void *x, long kind, const char *fmt, va_list args) __attribute__((format(printf, 3, 0)));

// A null format posts nothing. The text lives on this stack frame, so it is valid only until the
// call returns.
void post_va(void *x, long kind, const char *fmt, va_list args)
{
    if (!fmt)
        return;
    char buf[kZovTextBufferSize];
    zov_vformat(buf, sizeof buf, fmt, args);
    zovcore_object_poststring(static_cast<t_object *>(x), kind, POST_ROWFLAGS_FORMATTED, buf);
}

// The deferred halves of post_sym and error_sym.
void post_sym_now(void *x, t_symbol *s, long, t_atom *)
{
    object_post(x, "%s", s->s_name);
}

void error_sym_now(void *x, t_symbol *s, long, t_atom *)
{
    object_error(x, "%s", s->s_name);
}

// Stands in for the platform's debugger-string call: the length-prefixed
// text as one line on standard error.
void debugger_string(const unsigned char *pstr)
{
    // Room for the longest text a one-byte length can give, 255 bytes, plus the newline. No
    // terminator is needed because fwrite gets the count.
    char line[257];
    size_t n = pstr[0];
    std::memcpy(line, pstr + 1, n);
    line[n] = '\n';
    std::fwrite(line, 1, n + 1, stderr);
}

// Only the exact value "disabled" turns cpost off. The answer is kept, so changing the variable
// after the first cpost has no effect.
bool cpost_disabled()
{
    int d = gDisableCpost.load(std::memory_order_relaxed);
    if (d < 0) {
        // Racing first calls read the same environment and store the same answer.
        const char *v = std::getenv("ZOV_LOGGING");
        d = (v && std::strcmp(v, "disabled") == 0) ? 1 : 0;
        gDisableCpost.store(d, std::memory_order_relaxed);
    }
    return d != 0;
}

}

extern "C" {

void post(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    post_va(nullptr, POST_KIND_POST, fmt, ap);
    va_end(ap);
}

void error(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    post_va(nullptr, POST_KIND_ERROR, fmt, ap);
    va_end(ap);
}

void warn(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    post_va(nullptr, POST_KIND_WARNING, fmt, ap);
    va_end(ap);
}

void bug(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    post_va(nullptr, POST_KIND_BUG, fmt, ap);
    va_end(ap);
}

void object_post(void *x, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    post_va(x, POST_KIND_POST, fmt, ap);
    va_end(ap);
}

void object_error(void *x, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    post_va(x, POST_KIND_ERROR, fmt, ap);
    va_end(ap);
}

void object_warn(void *x, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    post_va(x, POST_KIND_WARNING, fmt, ap);
    va_end(ap);
}

void object_bug(void *x, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    post_va(x, POST_KIND_BUG, fmt, ap);
    va_end(ap);
}

// The caller still owns args and must call va_end on it; its value is not usable for further
// reading after this call.
void object_post_va(void *x, long kind, const char *fmt, va_list args)
{
    post_va(x, kind, fmt, args);
}

// Passed as an argument, not as the format, so a percent sign in the text is printed as it stands.
void poststring(const char *s)
{
    if (s)
        post("%s", s);
}

void xsetpost(long)
{
    post("\n");
}

// The buffer starts as an empty string because the atom's text is appended to it. An atom that
// yields no text posts no row.
void postatom(const t_atom *a)
{
    char buf[kZovTextBufferSize];
    buf[0] = '\0';
    appendatom_size(a, buf, sizeof buf);
    if (buf[0])
        post("%s", buf);
}

// The symbol itself is queued and formatted only when the deferred call runs. The name is checked
// here because post_sym_now reads it unchecked.
void post_sym(void *x, t_symbol *s)
{
    if (s && s->s_name)
        defer_medium(x, fn_cast<method>(post_sym_now), s, 0, nullptr);
}

void error_sym(void *x, t_symbol *s)
{
    if (s && s->s_name)
        defer_medium(x, fn_cast<method>(error_sym_now), s, 0, nullptr);
}

void cpost(const char *fmt, ...)
{
    if (!fmt || cpost_disabled())
        return;
    char buf[kZovTextBufferSize];
    va_list ap;
    va_start(ap, fmt);
    zov_vformat(buf, sizeof buf, fmt, ap);
    va_end(ap);
    zovlogger_log(nullptr, ZOVLOG_LEVEL_INFO, "%s", buf);
}

// Text is cut to 199 bytes and turned into a length-prefixed string: "abc" becomes the byte 3
// followed by the three letters.
void debug_printf(const char *fmt, ...)
{
    if (!fmt)
        return;
    char buf[kDebugTextSize];
    va_list ap;
    va_start(ap, fmt);
    zov_vformat(buf, sizeof buf, fmt, ap);
    va_end(ap);
    unsigned char pstr[256];
    // The 200-byte buffer already keeps the length below this limit; the limit keeps it within the
    // single length byte if the buffer grows.
    size_t n = std::min<size_t>(std::strlen(buf), 255);
    pstr[0] = static_cast<unsigned char>(n);
    std::memcpy(pstr + 1, buf, n);
    debugger_string(pstr);
}

}
