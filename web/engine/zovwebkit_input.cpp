// Input of an off-screen view: the application's mouse, wheel, key and focus
// events become synthesized GDK events dispatched to the view's windows.
#include "web/engine/zovwebkit_paint.h"
#include "web/engine/zovwebkit_extras.h"

// Plain C names and default visibility let a program look these functions up by name in the built
// library.
#define ZOVWEBKIT_API extern "C" __attribute__((visibility("default")))

namespace {

// The framework's event flags as GDK state bits.
guint gdk_state(int modifiers)
{
    // Each row pairs one framework bit with one GDK mask, so flags combine freely: modifiers 18 is
    // 16 + 2 and gives GDK_BUTTON1_MASK | GDK_SHIFT_MASK. Bits absent from the table are dropped.
    struct flag {
        int framework;
        guint gdk;
    };
    static const flag table[] = {
        {2, GDK_SHIFT_MASK},   {4, GDK_CONTROL_MASK}, {8, GDK_MOD1_MASK},    {128, GDK_SUPER_MASK},
        {16, GDK_BUTTON1_MASK}, {32, GDK_BUTTON2_MASK}, {64, GDK_BUTTON3_MASK},
    };
    guint state = 0;
    for (const flag &f : table)
        if (modifiers & f.framework)
            state |= f.gdk;
    return state;
}

// Null when the display has no default seat; dispatch then sends the event without a device.
GdkDevice *pointer_of(GtkWidget *widget)
{
    GdkSeat *seat = gdk_display_get_default_seat(gtk_widget_get_display(widget));
    return seat ? gdk_seat_get_pointer(seat) : nullptr;
}

GdkDevice *keyboard_of(GtkWidget *widget)
{
    GdkSeat *seat = gdk_display_get_default_seat(gtk_widget_get_display(widget));
    return seat ? gdk_seat_get_keyboard(seat) : nullptr;
}

// Dispatches the event as if it came from the display, then frees it.
void dispatch(GdkEvent *event, GdkDevice *device)
{
    if (device)
        gdk_event_set_device(event, device);
    // The handlers run before gtk_main_do_event returns, so the event can be freed right after it.
    // Freeing also drops the window reference taken when the event was built.
    gtk_main_do_event(event);
    gdk_event_free(event);
}

// What one input call works on, looked up anew each time. The pointers are borrowed, with no
// reference taken, so a target must not be kept beyond the call.
struct target {
    GtkWidget *window = nullptr;
    WebKitWebView *view = nullptr;
    GdkWindow *view_window = nullptr;
};

bool target_of(int browser, target &t)
{
    // Fails for an unknown browser and for one that is not off-screen, so the senders below do
    // nothing for either.
    if (!zovwebkit_paint_target(browser, &t.window, &t.view))
        return false;
    // A view has no GDK window until it is realized, and an event must name one: input that comes
    // earlier is dropped.
    t.view_window = gtk_widget_get_window(GTK_WIDGET(t.view));
    return t.view_window != nullptr;
}

// Builds an event aimed at the view's own window; the caller fills in the rest. gdk_event_free
// releases the event's window, so the event needs a reference of its own: without it each event
// would use up one that belongs to the view.
GdkEvent *pointer_event(GdkEventType type, const target &t)
{
    GdkEvent *event = gdk_event_new(type);
    event->any.window = GDK_WINDOW(g_object_ref(t.view_window));
    event->any.send_event = TRUE;
    return event;
}

}

ZOVWEBKIT_API void zovwebkit_send_mouse_move(int browser, int x, int y, int modifiers, int leave)
{
    target t;
    if (!target_of(browser, t))
        return;
    // A leave is a crossing event rather than a motion, which tells the view that the pointer is
    // no longer over it.
    if (leave) {
        GdkEvent *event = pointer_event(GDK_LEAVE_NOTIFY, t);
        event->crossing.time = GDK_CURRENT_TIME;
        event->crossing.x = x;
        event->crossing.y = y;
        event->crossing.mode = GDK_CROSSING_NORMAL;
        event->crossing.detail = GDK_NOTIFY_ANCESTOR;
        event->crossing.state = gdk_state(modifiers);
        dispatch(event, pointer_of(t.window));
        return;
    }
    GdkEvent *event = pointer_event(GDK_MOTION_NOTIFY, t);
    event->motion.time = GDK_CURRENT_TIME;
    event->motion.x = x;
    event->motion.y = y;
    // The off-screen window has no place of its own on the screen, so the root position simply
    // repeats the local one.
    event->motion.x_root = x;
    event->motion.y_root = y;
    event->motion.state = gdk_state(modifiers);
    dispatch(event, pointer_of(t.window));
}

// Sends one press or release, with buttons counted from 0. For clicks 2 and up 0 the view gets
// GDK_BUTTON_PRESS and then GDK_2BUTTON_PRESS; with up set the click count is ignored and a single
// release goes out.
ZOVWEBKIT_API void zovwebkit_send_mouse_click(int browser, int x, int y, int modifiers, int button, int up,
                                              int clicks)
{
    target t;
    // The button indexes a table of three below, so its range is checked first.
    if (!target_of(browser, t) || button < 0 || button > 2)
        return;
    // GDK numbers the middle button 2 and the right one 3.
    static const guint buttons[] = {1, 2, 3};
    // The call to itself below passes up 0 and clicks 1, which selects the plain press here, so it
    // goes one level deep and no further.
    const GdkEventType type = up ? GDK_BUTTON_RELEASE : clicks == 2 ? GDK_2BUTTON_PRESS : clicks >= 3 ? GDK_3BUTTON_PRESS
                                                                                                        : GDK_BUTTON_PRESS;
    // A double click is a press followed by the double press, as X reports it.
    if (type == GDK_2BUTTON_PRESS || type == GDK_3BUTTON_PRESS)
        zovwebkit_send_mouse_click(browser, x, y, modifiers, button, 0, 1);
    GdkEvent *event = pointer_event(type, t);
    event->button.time = GDK_CURRENT_TIME;
    event->button.x = x;
    event->button.y = y;
    event->button.x_root = x;
    event->button.y_root = y;
    event->button.button = buttons[button];
    event->button.state = gdk_state(modifiers);
    dispatch(event, pointer_of(t.window));
}

ZOVWEBKIT_API void zovwebkit_send_mouse_wheel(int browser, int x, int y, int modifiers, double dx, double dy)
{
    target t;
    if (!target_of(browser, t))
        return;
    GdkEvent *event = pointer_event(GDK_SCROLL, t);
    event->scroll.time = GDK_CURRENT_TIME;
    event->scroll.x = x;
    event->scroll.y = y;
    event->scroll.x_root = x;
    event->scroll.y_root = y;
    event->scroll.state = gdk_state(modifiers);
    // GDK reads delta_x and delta_y only with the smooth direction; the other directions stand for
    // whole steps. The deltas are passed on unscaled.
    event->scroll.direction = GDK_SCROLL_SMOOTH;
    event->scroll.delta_x = dx;
    event->scroll.delta_y = dy;
    dispatch(event, pointer_of(t.window));
}

ZOVWEBKIT_API void zovwebkit_send_key(int browser, const cef_key_event *key)
{
    target t;
    // The character event carries nothing new: a GDK key press brings its text.
    if (!key || key->type == 3 || !target_of(browser, t) || !zovwebkit_extras_key_goes(browser, *key))
        return;
    GdkKeymap *keymap = gdk_keymap_get_for_display(gtk_widget_get_display(t.window));
    const guint state = gdk_state(key->modifiers);
    guint keyval = 0;
    guint code = static_cast<guint>(key->native_key_code);
    gint group = 0;
    // Code 0 skips the translation and takes the fallback, as does a code the keymap cannot
    // translate. The state takes part, so the same code gives another keyval with Shift held.
    if (!code || !gdk_keymap_translate_keyboard_state(keymap, code, static_cast<GdkModifierType>(state), 0, &keyval,
                                                      &group, nullptr, nullptr)) {
        // No hardware code: the key from its character, and its code from the keymap.
        keyval = gdk_unicode_to_keyval(key->character ? key->character : key->unmodified_character);
        GdkKeymapKey *keys = nullptr;
        gint n = 0;
        // Several keys may produce the keyval; the first one is taken. With no entry, code and
        // group stay as they were and the event still carries the keyval.
        if (gdk_keymap_get_entries_for_keyval(keymap, keyval, &keys, &n) && n > 0) {
            code = keys[0].keycode;
            group = keys[0].group;
        }
        g_free(keys);
    }
    GdkEvent *event = gdk_event_new(key->type == 2 ? GDK_KEY_RELEASE : GDK_KEY_PRESS);
    // Keys go to the top-level window, not to the view's: GTK passes them on to the window's focus
    // widget, which zovwebkit_set_focus makes the view.
    event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(t.window)));
    event->key.send_event = TRUE;
    event->key.time = GDK_CURRENT_TIME;
    event->key.state = state;
    event->key.keyval = keyval;
    event->key.hardware_keycode = static_cast<guint16>(code);
    event->key.group = static_cast<guint8>(group);
    // The mark surrounds the dispatch exactly, which works because the handlers have run by the
    // time dispatch returns. An early return between the two calls would leave it set.
    zovwebkit_extras_dispatching(browser, true);
    dispatch(event, keyboard_of(t.window));
    zovwebkit_extras_dispatching(browser, false);
}

ZOVWEBKIT_API void zovwebkit_set_focus(int browser, int focus)
{
    target t;
    if (!target_of(browser, t))
        return;
    // Only gaining focus changes the window's focus widget. On a loss the view keeps that role and
    // is just told of the change.
    if (focus)
        gtk_widget_grab_focus(GTK_WIDGET(t.view));
    // Straight to the view: the off-screen top level's own focus handling
    // asks the X server about a window it has none of.
    GdkEvent *event = gdk_event_new(GDK_FOCUS_CHANGE);
    event->focus_change.window = GDK_WINDOW(g_object_ref(t.view_window));
    event->focus_change.send_event = TRUE;
    event->focus_change.in = focus ? TRUE : FALSE;
    // This event does not pass through dispatch, so the device is set and the event freed here.
    if (GdkDevice *keyboard = keyboard_of(t.window))
        gdk_event_set_device(event, keyboard);
    gtk_widget_send_focus_change(GTK_WIDGET(t.view), event);
    gdk_event_free(event);
}
