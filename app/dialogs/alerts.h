// Modal questions and warnings: the "OK" warning any thread may raise, the
// yes-no-cancel and save-changes questions, three-button alerts and text
// dialogs with an optional check box.
#pragma once

#include "zov/types.h"

#include <cstdarg>

extern "C" {

ZOV_API extern char g_zov_advise_nosave;
ZOV_API extern char g_zov_advise_nocancel;

// 1 first button, 3 second, 2 third; another end gives 2 when a third label
// was given, else 3. 0 at once without a message.
ZOV_API long wind_advise_impl(void *view, const char *message, const char *explanation, const char *b1,
                              const char *b2, const char *b3, char on1, char on2, char on3);
ZOV_API void ouchstring(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
ZOV_API void ouchstring_va(const char *fmt, va_list args);
ZOV_API void warn_exec(void);
ZOV_API long advise(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
ZOV_API long advise_explain(const char *message, const char *explanation, const char *b1, const char *b2,
                            const char *b3);
ZOV_API long wind_advise(t_object *wind, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
ZOV_API void wind_nosave(void);
ZOV_API void wind_nocancel(void);
ZOV_API long wind_advise_explain(t_object *wind, const char *message, const char *explanation, const char *b1,
                                 const char *b2, const char *b3);
// 1 default button, 2 "No" (flags 0x10 or 0x40), else 0. The text handed
// out stays valid until the next text dialog returns one.
ZOV_API long cocoa_utils_textdialog(const char *title, const char *text, const char *checklabel, long flags,
                                    char **textout, long *checkstate);
ZOV_API long install_showtext_withtoggle(const char *title, const char *text, const char *checklabel,
                                         long *checkstate);

}

// What shows an alert: the form running the program installs one; without
// it every alert ends as Escape would end it.
struct alert_request {
    void *view;              // the window's native view, or null
    const char *message;
    const char *explanation; // "" when absent
    const char *labels[3];   // null: no such button
    bool enabled[3];
};
// The button pressed (0 to 2), -1 for Escape or closing, or kAlertNotShown
// when no alert could be shown (which ends it as Escape would).
using alert_presenter = int (*)(const alert_request &request);
constexpr int kAlertNotShown = -2;

struct text_request {
    const char *title;
    const char *text;
    const char *checklabel; // null: the check box keeps its own title
    bool field;             // a text field holds the text
    bool password;
    bool checkbox;
    bool checked;           // the box's first state
    const char *yes;        // default button
    const char *no;         // null: none
    const char *cancel;     // null: none
};
struct text_answer {
    int button = -1; // 0 default, 1 "No", 2 "Cancel", -1 Escape or closing
    bool checked = false;
    char *text = nullptr; // the field's UTF-8 text, from sysmem_newptr
};
using text_presenter = text_answer (*)(const text_request &request);

void alerts_setpresenters(alert_presenter alerts, text_presenter texts);
// The pending warning from another thread; "" when none (tests).
const char *alerts_pendingwarning(void);
