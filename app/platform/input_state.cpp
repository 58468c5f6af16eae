/*
 * Answers which keys and mouse buttons are down by asking the X server at the moment of the call,
 * so nothing is tracked between calls. A query for a single key turns a Mac key code into one bit
 * of the server's key map, and the functions returning short wrap those returning long. The
 * connection is opened at first use, guarded by one mutex and then kept.
 */
#include "app/platform/input_state.h"

#include "platform/keycodes/mac_keycodes.h"

#include <X11/Xlib.h>

#include <mutex>

namespace {

std::mutex s_lock;
Display *s_display = nullptr;
bool s_tried = false;
bool (*s_foreground)() = nullptr;

// Under the lock.
Display *display()
{
    // The flag is set before the attempt, so a failed open is not tried again: s_display then
    // stays null and later calls report nothing held.
    if (!s_tried) {
        s_tried = true;
        s_display = XOpenDisplay(nullptr);
    }
    return s_display;
}

bool held(int mac)
{
    const int evdev = mac_keycode_to_evdev(mac);
    if (evdev < 0)
        return false;
    std::lock_guard<std::mutex> hold(s_lock);
    Display *d = display();
    if (!d)
        return false;
    char keys[32] = {};
    XQueryKeymap(d, keys);
    // X key codes are evdev codes moved up by 8.
    const int code = evdev + 8;
    // The map has one bit per key code, eight to a byte: evdev 30 is X code 38, so byte 4, bit 6.
    // A code of 256 or more would lie past the 32 bytes.
    return code < 256 && (keys[code / 8] & (1 << (code % 8))) != 0;
}

}

void input_state_setforeground(bool (*fn)())
{
    s_foreground = fn;
}

extern "C" {

long cocoa_utils_optiondown(void)
{
    return held(MAC_KEY_OPTION);
}

long cocoa_utils_shiftdown(void)
{
    return held(MAC_KEY_SHIFT);
}

long cocoa_utils_cmddown(void)
{
    return held(MAC_KEY_COMMAND);
}

long cocoa_utils_alphalockdown(void)
{
    return held(MAC_KEY_CAPSLOCK);
}

long cocoa_utils_ctrldown(void)
{
    return held(MAC_KEY_CONTROL);
}

long cocoa_utils_keydown(short keycode)
{
    return held(keycode);
}

long cocoa_utils_cmdperioddown(void)
{
    // The foreground test comes first, so nothing is asked of the server while another application
    // is in front. held takes the lock itself and the mutex is not recursive, so it must not be
    // called with s_lock held.
    if (!s_foreground || !s_foreground() || !held(MAC_KEY_PERIOD))
        return 0;
    return held(MAC_KEY_COMMAND);
}

long cocoa_utils_leftmousebuttondown(void)
{
    std::lock_guard<std::mutex> hold(s_lock);
    Display *d = display();
    if (!d)
        return 0;
    Window root = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    // Xlib writes through all of these pointers, so each needs a variable although only the mask
    // is used.
    XQueryPointer(d, DefaultRootWindow(d), &root, &child, &rx, &ry, &wx, &wy, &mask);
    return (mask & Button1Mask) ? 1 : 0;
}

short OptionKeyDown(void)
{
    return static_cast<short>(cocoa_utils_optiondown());
}

short ShiftKeyDown(void)
{
    return static_cast<short>(cocoa_utils_shiftdown());
}

short CmdKeyDown(void)
{
    return static_cast<short>(cocoa_utils_cmddown());
}

short AlphaLockDown(void)
{
    return static_cast<short>(cocoa_utils_alphalockdown());
}

short CtrlKeyDown(void)
{
    return static_cast<short>(cocoa_utils_ctrldown());
}

short CmdPeriodDown(void)
{
    return static_cast<short>(cocoa_utils_cmdperioddown());
}

short AnyKeyDown(void)
{
    return 0;
}

short CurrentOptionKeysDown(void)
{
    // Command and shift together give 0x100 | 0x200 = 0x300. Each modifier is a separate query, so
    // the mask is not one snapshot.
    short mask = 0;
    if (cocoa_utils_cmddown())
        mask |= 0x100;
    if (cocoa_utils_shiftdown())
        mask |= 0x200;
    if (cocoa_utils_alphalockdown())
        mask |= 0x400;
    if (cocoa_utils_optiondown())
        mask |= 0x800;
    if (cocoa_utils_ctrldown())
        mask |= 0x1000;
    return mask;
}

short IsKeyDown(short keycode)
{
    return static_cast<short>(cocoa_utils_keydown(keycode));
}

short IsLeftMouseButtonDown(void)
{
    return static_cast<short>(cocoa_utils_leftmousebuttondown());
}

}
