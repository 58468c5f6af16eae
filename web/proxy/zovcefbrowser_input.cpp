// The owner's keys, pointer and wheel as the engine's events.
#include "web/proxy/zovcefbrowser.h"

#include <cmath>

namespace {

// The framework's wheel delta is in pixels; the engine's scroll unit is one
// wheel notch, which a page sees as this many (measured).
constexpr double k_pixels_per_unit = 28.0;

// The position is cut toward zero, not rounded: 10.9 becomes 10 and -0.5 becomes 0.
CefMouseEvent mouse_event(t_pt pt, long modifiers)
{
    CefMouseEvent event;
    event.x = static_cast<int>(pt.x);
    event.y = static_cast<int>(pt.y);
    event.modifiers = zovcefbrowser_modifiers(modifiers);
    return event;
}

// Enter, move and drag all send the same event. A drag is told apart only by the button bits in
// its modifiers.
void send_move(t_zovcefbrowser *x, t_pt pt, long modifiers, bool leave)
{
    if (auto host = zovcefbrowser_host(x))
        host->SendMouseMoveEvent(mouse_event(pt, modifiers), leave);
}

// One event goes out for each button bit that is set, all at the same position. Without a button
// bit nothing is sent, so a release must come with modifiers that still name the button being let
// go.
void send_clicks(t_zovcefbrowser *x, t_pt pt, long modifiers, bool up)
{
    auto host = zovcefbrowser_host(x);
    if (!host)
        return;
    const CefMouseEvent event = mouse_event(pt, modifiers);
    cef_mouse_button_type_t buttons[3];
    const int count = zovcefbrowser_buttons(modifiers, buttons);
    // The click count is 1 in every event, so a double click arrives as two single ones.
    for (int i = 0; i < count; ++i)
        host->SendMouseClickEvent(event, buttons[i], up, 1);
}

}

uint32_t zovcefbrowser_modifiers(long modifiers) noexcept
{
    struct flag {
        long program;
        uint32_t framework;
    };
    // Two of the program's bits, 0x08 and 0x80, give the same Alt flag, so the table cannot be
    // read backwards. For example 0x12 gives shift with the left button, and 0x81 gives control
    // with Alt.
    static const flag table[] = {
        {0x01, EVENTFLAG_CONTROL_DOWN}, // command: the Ctrl key here
        {0x02, EVENTFLAG_SHIFT_DOWN},
        {0x04, EVENTFLAG_COMMAND_DOWN}, // control: the Super key here
        {0x08, EVENTFLAG_ALT_DOWN},
        {0x10, EVENTFLAG_LEFT_MOUSE_BUTTON},
        {0x20, EVENTFLAG_RIGHT_MOUSE_BUTTON},
        {0x40, EVENTFLAG_MIDDLE_MOUSE_BUTTON},
        {0x80, EVENTFLAG_ALT_DOWN},
        {0x100, EVENTFLAG_CAPS_LOCK_ON},
    };
    uint32_t out = 0;
    // A bit without a row is dropped.
    for (const flag &f : table)
        if (modifiers & f.program)
            out |= f.framework;
    return out;
}

// The entries are packed from the front: 0x50 writes left and middle and returns 2. The third
// entry then stays unset and must not be read.
int zovcefbrowser_buttons(long modifiers, cef_mouse_button_type_t out[3]) noexcept
{
    int n = 0;
    if (modifiers & 0x10)
        out[n++] = MBT_LEFT;
    if (modifiers & 0x20)
        out[n++] = MBT_RIGHT;
    if (modifiers & 0x40)
        out[n++] = MBT_MIDDLE;
    return n;
}

int zovcefbrowser_wheeldelta(double increment) noexcept
{
    // The cast comes before the multiplication, so the result is a multiple of 10: 1.7 gives 10,
    // -1.7 gives -10 and 0.9 gives 0.
    return static_cast<int>(increment) * 10;
}

CefKeyEvent zovcefbrowser_keyevent(cef_key_event_type_t type, long keycode, long modifiers, long textcharacter) noexcept
{
    CefKeyEvent event;
    event.type = type;
    event.modifiers = zovcefbrowser_modifiers(modifiers);
    event.windows_key_code = 0;
    // The engine reads a native code as the X server's key code; the
    // program's key code is a character, so the engine finds the key from it.
    event.native_key_code = 0;
    // Both characters are cut to one 16-bit unit.
    event.character = static_cast<char16_t>(textcharacter);
    // The key code goes in here, and this is the character the engine finds the key from.
    event.unmodified_character = static_cast<char16_t>(keycode);
    event.is_system_key = 0;
    event.focus_on_editable_field = 0;
    return event;
}

void zovcefbrowser_key(t_zovcefbrowser *x, t_object *, long keycode, long modifiers, long textcharacter)
{
    auto host = zovcefbrowser_host(x);
    if (!host)
        return;
    // One press is two events, the key going down and then the character it types. They differ
    // only in their type, and the order matters: the character belongs to the key already down.
    host->SendKeyEvent(zovcefbrowser_keyevent(KEYEVENT_RAWKEYDOWN, keycode, modifiers, textcharacter));
    host->SendKeyEvent(zovcefbrowser_keyevent(KEYEVENT_CHAR, keycode, modifiers, textcharacter));
}

// A release is a single event, as it types nothing.
void zovcefbrowser_keyup(t_zovcefbrowser *x, t_object *, long keycode, long modifiers, long textcharacter)
{
    if (auto host = zovcefbrowser_host(x))
        host->SendKeyEvent(zovcefbrowser_keyevent(KEYEVENT_KEYUP, keycode, modifiers, textcharacter));
}

void zovcefbrowser_mouseenter(t_zovcefbrowser *x, t_object *, t_pt pt, long modifiers)
{
    send_move(x, pt, modifiers, false);
}

void zovcefbrowser_mousemove(t_zovcefbrowser *x, t_object *, t_pt pt, long modifiers)
{
    send_move(x, pt, modifiers, false);
}

void zovcefbrowser_mousedrag(t_zovcefbrowser *x, t_object *, t_pt pt, long modifiers)
{
    send_move(x, pt, modifiers, false);
}

// The last position is still sent, with the flag that tells the engine the pointer is gone.
void zovcefbrowser_mouseleave(t_zovcefbrowser *x, t_object *, t_pt pt, long modifiers)
{
    send_move(x, pt, modifiers, true);
}

void zovcefbrowser_mousedown(t_zovcefbrowser *x, t_object *, t_pt pt, long modifiers)
{
    send_clicks(x, pt, modifiers, false);
}

void zovcefbrowser_mouseup(t_zovcefbrowser *x, t_object *, t_pt pt, long modifiers)
{
    send_clicks(x, pt, modifiers, true);
}

// An increment of 1 gives a delta of 10, sent as -10 / 28, about -0.36 of a scroll unit. The
// divisor is a double, which keeps that fraction; with whole numbers it would become 0. An
// increment smaller than 1 is still sent, with no movement.
void zovcefbrowser_mousewheel(t_zovcefbrowser *x, t_object *, t_pt pt, long modifiers, double wheelx, double wheely)
{
    auto host = zovcefbrowser_host(x);
    if (!host)
        return;
    // The framework's deltas are positive upward, the engine's downward.
    host->SendMouseWheelEvent(mouse_event(pt, modifiers), -zovcefbrowser_wheeldelta(wheelx) / k_pixels_per_unit,
                              -zovcefbrowser_wheeldelta(wheely) / k_pixels_per_unit);
}
