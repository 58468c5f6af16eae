// libX11, xcb and xkbcommon's X part are opened by the first of their own
// calls, not when the program starts: a program of its own, run with a
// display. Each answer through the forwarding definitions is the library's.
#include "platform/x11/x11_library.h"

#include "support/library_loaded.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>

#include <cstdlib>

namespace {

using zov_test::library_loaded;

TEST(x11_library, each_is_opened_by_its_first_call_and_answers_as_itself)
{
#ifndef __SANITIZE_ADDRESS__
    // The sanitizer build links the X libraries for its leak checker.
    EXPECT_FALSE(library_loaded("libX11.so.6"));
    EXPECT_FALSE(library_loaded("libxcb.so.1"));
    EXPECT_FALSE(library_loaded("libxkbcommon-x11.so.0"));
#endif
    const char *name = std::getenv("DISPLAY");
    ASSERT_NE(name, nullptr) << "run with a display";
    EXPECT_EQ(XOpenDisplay(":zov_no_such_display"), nullptr);
    EXPECT_TRUE(library_loaded("libX11.so.6"));
    EXPECT_TRUE(x11_library());

    Display *display = XOpenDisplay(name);
    ASSERT_NE(display, nullptr);
    void *x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(x11, nullptr);
    auto own_intern = reinterpret_cast<decltype(&XInternAtom)>(dlsym(x11, "XInternAtom"));
    ASSERT_NE(own_intern, nullptr);
    for (const char *atom : {"ZOV_FORWARDED_ATOM", "CLIPBOARD", "_NET_WM_NAME"}) {
        Atom forwarded = XInternAtom(display, atom, False);
        EXPECT_NE(forwarded, static_cast<Atom>(None)) << atom;
        EXPECT_EQ(forwarded, own_intern(display, atom, True)) << atom;
    }
    EXPECT_EQ(XCloseDisplay(display), 0);
    dlclose(x11);

#ifndef __SANITIZE_ADDRESS__
    EXPECT_FALSE(library_loaded("libxkbcommon-x11.so.0"));
#endif
    int screen = -1;
    xcb_connection_t *connection = xcb_connect(name, &screen);
    ASSERT_EQ(xcb_connection_has_error(connection), 0);
    EXPECT_GE(screen, 0);
    EXPECT_TRUE(xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr));
    EXPECT_TRUE(library_loaded("libxkbcommon-x11.so.0"));
    EXPECT_GE(xkb_x11_get_core_keyboard_device_id(connection), 0);
    xcb_disconnect(connection);
}

} // namespace
