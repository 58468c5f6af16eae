/*
 * Turns a stored key code into the text its key types: the code becomes an evdev code, then an X
 * keycode, whose first symbol is read from an xkb keymap. The keymap is made once, at the first
 * request, and serves both exported functions; one mutex covers its making and the lookups in it.
 * createStringForKey allocates a new copy for each call, while getStringForKey answers from a
 * table filled on its first call.
 */
#include "platform/keycodes/key_layout.h"

#include "platform/keycodes/mac_keycodes.h"
#include "zov/sysmem.h"

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {

// The X keycode of an evdev code.
constexpr int kEvdevOffset = 8;

struct keymap_handle {
    xkb_context *context = nullptr;
    xkb_keymap *keymap = nullptr;
    // The server's active layout when the keymap came from there, else 0, the first layout.
    xkb_layout_index_t group = 0;

    keymap_handle()
    {
        context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        if (!context)
            return;
        const char *display = std::getenv("DISPLAY");
        if (display && *display && from_server())
            return;
        // Null names take XKB_DEFAULT_RULES, _MODEL, _LAYOUT, _VARIANT and
        // _OPTIONS, and the library's defaults ("us") for what they lack.
        keymap = xkb_keymap_new_from_names(context, nullptr, XKB_KEYMAP_COMPILE_NO_FLAGS);
    }
    ~keymap_handle()
    {
        if (keymap)
            xkb_keymap_unref(keymap);
        if (context)
            xkb_context_unref(context);
    }
    keymap_handle(const keymap_handle &) = delete;
    keymap_handle &operator=(const keymap_handle &) = delete;

    bool from_server()
    {
        xcb_connection_t *conn = xcb_connect(nullptr, nullptr);
        if (!conn)
            return false;
        bool ok = false;
        if (!xcb_connection_has_error(conn) &&
            xkb_x11_setup_xkb_extension(conn, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                        XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr,
                                        nullptr)) {
            int32_t device = xkb_x11_get_core_keyboard_device_id(conn);
            if (device >= 0)
                keymap = xkb_x11_keymap_new_from_device(context, conn, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
            // Success hangs on the keymap alone: if the state cannot be read, group stays 0. The
            // keymap is held on the client side, so it outlives the connection closed below.
            if (keymap) {
                if (xkb_state *state = xkb_x11_state_new_from_device(keymap, conn, device)) {
                    group = xkb_state_serialize_layout(state, XKB_STATE_LAYOUT_EFFECTIVE);
                    xkb_state_unref(state);
                }
                ok = true;
            }
        }
        xcb_disconnect(conn);
        return ok;
    }
};

bool is_dead(xkb_keysym_t sym)
{
    return sym >= XKB_KEY_dead_grave && sym <= XKB_KEY_dead_greek;
}

// One code point as UTF-8, or an empty text.
std::string key_text(const keymap_handle &k, long keycode)
{
    if (!k.keymap || keycode < 0 || keycode > 127)
        return {};
    int evdev = mac_keycode_to_evdev(static_cast<int>(keycode));
    if (evdev < 0)
        return {};
    // Evdev code 30, for example, is X keycode 38.
    const xkb_keycode_t xkey = static_cast<xkb_keycode_t>(evdev + kEvdevOffset);
    xkb_layout_index_t layouts = xkb_keymap_num_layouts_for_key(k.keymap, xkey);
    if (layouts == 0)
        return {};
    // A key may have fewer layouts than the keymap: with group 2 active, a key that has one layout
    // is read from layout 0.
    xkb_layout_index_t group = k.group < layouts ? k.group : 0;
    const xkb_keysym_t *syms = nullptr;
    if (xkb_keymap_key_get_syms_by_level(k.keymap, xkey, group, 0, &syms) < 1 || !syms || is_dead(syms[0]))
        return {};
    // Keys such as Shift have a symbol but no code point; they give 0 and so no text.
    uint32_t cp = xkb_keysym_to_utf32(syms[0]);
    if (cp == 0)
        return {};
    char buf[8] = {};
    if (xkb_keysym_to_utf8(syms[0], buf, sizeof buf) <= 0)
        return {};
    return buf;
}

keymap_handle &handle()
{
    static keymap_handle h;
    return h;
}

std::mutex s_make;

}

extern "C" {

char *createStringForKey(long keycode)
{
    std::string text;
    {
        std::lock_guard lock(s_make);
        text = key_text(handle(), keycode);
    }
    if (text.empty())
        return nullptr;
    // The extra cleared byte is the terminator, which the copy leaves out: a two-byte character
    // takes 3 bytes.
    auto *out = static_cast<char *>(sysmem_newptrclear(static_cast<t_ptr_size>(text.size() + 1)));
    if (out)
        std::memcpy(out, text.data(), text.size());
    return out;
}

const char *getStringForKey(long keycode)
{
    // Built once: later layout changes do not reach readable names.
    static const std::array<std::string, 128> table = [] {
        std::array<std::string, 128> t;
        std::lock_guard lock(s_make);
        for (long i = 0; i < 128; ++i)
            t[static_cast<size_t>(i)] = key_text(handle(), i);
        return t;
    }();
    if (keycode < 0 || keycode > 127 || table[static_cast<size_t>(keycode)].empty())
        return nullptr;
    // The text belongs to the table, so the caller must not free it, unlike the one from
    // createStringForKey.
    return table[static_cast<size_t>(keycode)].c_str();
}

}
