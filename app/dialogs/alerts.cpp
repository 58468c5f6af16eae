/*
 * Builds requests for modal alerts and text dialogs, hands them to the installed presenters and
 * turns the answers into the callers' return codes. The question functions format their text and
 * meet in wind_advise_impl, which settles what Escape means. Warnings take another path: on the
 * main thread they show at once, while on other threads they wait in a one-place buffer, guarded
 * by a lock, for a deferred warn_exec. Text from a dialog is kept in a buffer owned here, which
 * the next returned text replaces.
 */
#include "app/dialogs/alerts.h"

#include "core/object/messages/dispatch.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/systhread.h"
#include "zov/utils.h"

#include <cstdio>
#include <cstring>
#include <mutex>

// One-shot switches: wind_advise reads both and clears them, so each affects a single question.
char g_zov_advise_nosave = 0;
char g_zov_advise_nocancel = 0;

namespace {

alert_presenter s_alerts = nullptr;
text_presenter s_texts = nullptr;

// The warning raised on another thread until the main thread shows it; the
// test for empty and the copy are one step under the lock.
std::mutex s_warn_lock;
char s_wind_warn_buf[256] = "";

// Owned here; callers get this pointer and must not free it.
char *s_returned_text = nullptr;

// Cuts at the limit on a whole UTF-8 character.
void format_cut(char *out, size_t size, const char *fmt, va_list args)
{
    out[0] = 0;
    if (!fmt)
        return;
    char big[4096];
    // Formatting uses a copy, so the caller's args are not consumed.
    va_list copy;
    va_copy(copy, args);
    std::vsnprintf(big, sizeof big, fmt, copy);
    va_end(copy);
    size_t n = std::strlen(big);
    if (n >= size) {
        // With size 256 and a 300-byte text, n starts at 255. If byte 255 is a continuation byte
        // (10xxxxxx), n steps back to the character's lead byte, and the copy ends before it.
        n = size - 1;
        while (n > 0 && (static_cast<unsigned char>(big[n]) & 0xc0) == 0x80)
            --n;
    }
    std::memcpy(out, big, n);
    out[n] = 0;
}

void show_warning(const char *text)
{
    alert_request r = {nullptr, text, "", {"OK", nullptr, nullptr}, {true, false, false}};
    // No window system: the warning becomes an error row.
    if (!s_alerts || s_alerts(r) == kAlertNotShown)
        error("%s", text);
}

void warn_deferred(void *, t_symbol *, short, t_atom *)
{
    warn_exec();
}

// A null window gives a null view, so the alert has no parent window.
void *view_of(t_object *wind)
{
    return wind ? object_method_imp(wind, gensym("getsyswind"), nullptr, nullptr, nullptr, nullptr, nullptr,
                                    nullptr, nullptr, nullptr)
                : nullptr;
}

}

void alerts_setpresenters(alert_presenter alerts, text_presenter texts)
{
    s_alerts = alerts;
    s_texts = texts;
}

const char *alerts_pendingwarning(void)
{
    return s_wind_warn_buf;
}

extern "C" {

long wind_advise_impl(void *view, const char *message, const char *explanation, const char *b1, const char *b2,
                      const char *b3, char on1, char on2, char on3)
{
    if (!message)
        return 0;
    // The first label is never null, so there is at least one button; a null second or third label
    // means no such button.
    alert_request r = {view,
                       message,
                       explanation ? explanation : "",
                       {b1 ? b1 : "", b2, b3},
                       {on1 != 0, on2 != 0, on3 != 0}};
    int pressed = s_alerts ? s_alerts(r) : kAlertNotShown;
    // Escape and closing press "Cancel" when the alert has one, so that they
    // never answer "Don't Save".
    for (int i = 0; pressed < 0 && i < 3; ++i)
        if (r.labels[i] && std::strcmp(r.labels[i], "Cancel") == 0)
            pressed = i;
    // The codes are not in button order: the second button gives 3 and the third 2. For "Save",
    // "Cancel", "Don't Save", Escape is first mapped to index 1 and so returns 3. An end with no
    // "Cancel" to press falls through to the last line.
    if (pressed == 0)
        return 1;
    if (pressed == 1)
        return 3;
    return b3 && *b3 ? 2 : 3;
}

void ouchstring_va(const char *fmt, va_list args)
{
    // The same size as s_wind_warn_buf, which receives all of it below; change the two together.
    char text[256];
    format_cut(text, sizeof text, fmt, args);
    if (systhread_ismainthread()) {
        show_warning(text);
        return;
    }
    {
        std::lock_guard<std::mutex> hold(s_warn_lock);
        // One warning waits at a time: the first stays and later ones are dropped until it has
        // been taken. Its deferred call is already on the way, so none is added.
        if (s_wind_warn_buf[0])
            return;
        std::memcpy(s_wind_warn_buf, text, sizeof text);
    }
    // Queued after the lock is released, since warn_exec takes the same lock.
    defer(nullptr, fn_cast<method>(warn_deferred), nullptr, 0, nullptr);
}

void ouchstring(const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    ouchstring_va(fmt, args);
    va_end(args);
}

// Takes the text and empties the buffer under the lock, then shows it with the lock released. A
// thread that warns while the alert is open is therefore not blocked and can queue the next one.
// With nothing pending the call does nothing.
void warn_exec(void)
{
    char text[256];
    {
        std::lock_guard<std::mutex> hold(s_warn_lock);
        std::memcpy(text, s_wind_warn_buf, sizeof text);
        s_wind_warn_buf[0] = 0;
    }
    if (text[0])
        show_warning(text);
}

// Returns 1 for "Yes", 3 for "No" and 2 for "Cancel" or Escape.
long advise(const char *fmt, ...)
{
    char text[256];
    va_list args;
    va_start(args, fmt);
    format_cut(text, sizeof text, fmt, args);
    va_end(args);
    return wind_advise_impl(nullptr, text, nullptr, "Yes", "No", "Cancel", 1, 1, 1);
}

long advise_explain(const char *message, const char *explanation, const char *b1, const char *b2, const char *b3)
{
    return wind_advise_impl(nullptr, message, explanation, b1, b2, b3, 1, 1, 1);
}

long wind_advise(t_object *wind, const char *fmt, ...)
{
    char text[2048];
    va_list args;
    va_start(args, fmt);
    format_cut(text, sizeof text, fmt, args);
    va_end(args);
    // Read and cleared before the alert runs, so the switches cannot carry over to the next
    // question. A switched-off button is disabled rather than removed, which keeps the button
    // positions and return codes the same: 1 save, 3 cancel, 2 don't save.
    const char save = g_zov_advise_nosave ? 0 : 1;
    const char cancel = g_zov_advise_nocancel ? 0 : 1;
    g_zov_advise_nosave = 0;
    g_zov_advise_nocancel = 0;
    return wind_advise_impl(view_of(wind), text, nullptr, "Save", "Cancel", "Don't Save", save, cancel, 1);
}

void wind_nosave(void)
{
    g_zov_advise_nosave = 1;
}

void wind_nocancel(void)
{
    g_zov_advise_nocancel = 1;
}

long wind_advise_explain(t_object *wind, const char *message, const char *explanation, const char *b1,
                         const char *b2, const char *b3)
{
    return wind_advise_impl(view_of(wind), message, explanation, b1, b2, b3, 1, 1, 1);
}

long cocoa_utils_textdialog(const char *title, const char *text, const char *checklabel, long flags, char **textout,
                            long *checkstate)
{
    // Flag bits: 0x02 password, 0x04 no field, 0x08 no "Cancel", 0x10 "Yes" and "No", 0x20 check
    // box, 0x40 "Yes" and "No" without "Cancel".
    const bool yesno = flags & (0x10 | 0x40);
    text_request r = {};
    r.title = title ? title : "";
    r.text = text ? text : "";
    r.field = !(flags & 0x04);
    r.password = flags & 0x02;
    r.checkbox = flags & 0x20;
    r.checklabel = checklabel && *checklabel ? checklabel : nullptr;
    r.checked = checkstate && *checkstate;
    r.yes = str_tr(yesno ? "Yes" : "OK");
    r.no = yesno ? str_tr("No") : nullptr;
    r.cancel = flags & (0x08 | 0x40) ? nullptr : str_tr("Cancel");
    // Cleared only after the first state has been read into the request, so cancelling leaves no
    // old value in the outputs.
    if (checkstate)
        *checkstate = 0;
    if (textout)
        *textout = nullptr;
    // Without a presenter the default answer has button -1, which returns 0 like a cancel.
    text_answer a = s_texts ? s_texts(r) : text_answer{};
    if ((flags & 0x20) && checkstate)
        *checkstate = a.checked ? 1 : 0;
    if (a.button == 0) {
        if (r.field) {
            // The previous text is freed only now, when a new one replaces it. A missing text
            // becomes an empty string, so the default button always hands out a valid pointer.
            // Setting a.text to null keeps the free below from releasing the text just kept.
            sysmem_freeptr(s_returned_text);
            s_returned_text = a.text ? a.text : static_cast<char *>(sysmem_newptrclear(1));
            a.text = nullptr;
            if (textout)
                *textout = s_returned_text;
        }
        sysmem_freeptr(a.text);
        return 1;
    }
    sysmem_freeptr(a.text);
    return a.button == 1 && yesno ? 2 : 0;
}

long install_showtext_withtoggle(const char *title, const char *text, const char *checklabel, long *checkstate)
{
    // 0x24 is 0x20 and 0x04: a check box and no text field, so there is no text to hand out.
    return cocoa_utils_textdialog(title, text, checklabel, 0x24, nullptr, checkstate);
}

}
