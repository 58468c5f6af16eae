// "zovcefbrowser": an off-screen browser for any other object, without a box
// of its own. The owner makes it by class name in "nobox" with itself as the
// one argument, drives it through the code-only methods below, and receives
// the frames and geometry questions as direct calls of its own methods
// (owner, proxy, ...): "getrootscreenrect", "getviewrect" (four doubles x, y,
// width, height, cleared first), "getscreenpoint" (two doubles, view x, view
// y), "onpopupshow" (flag), "onpopupsize" (x, y, width, height as four double
// arguments), "onpaint" (popup flag, rectangle count, that many groups of
// four doubles, pixels, width, height) and "oncursorchange" (the cursor kind,
// CEF_CURSOR_*, as a pointer-size integer; answers whether it was handled).
// The owner's methods run with the proxy's render handler locked and must not
// free the proxy. Main thread.
#pragma once

#include "web/cef_library.h"
#include "web/view/cef_render_handler.h"
#include "zov/jgraphics.h"
#include "zov/object.h"

#include <cstdint>
#include <optional>

class ZovCefClient;
class ZovCefRenderHandler;

struct t_zovcefbrowser {
    t_object ob;
    t_object *owner;                   // receives the callbacks
    ZovCefRenderHandler *renderhandler; // one reference held
    ZovCefClient *cefclient;           // one reference held
};

// Registers the "nobox" class "zovcefbrowser" (later calls do nothing).
void zovcefbrowser_initclass();

// The class's constructor and destructor (object_new and object_free call them).
t_zovcefbrowser *zovcefbrowser_new(t_object *owner);
void zovcefbrowser_free(t_zovcefbrowser *x);

// The browser's host, or none while the client has no browser.
std::optional<CefBrowserHost> zovcefbrowser_host(const t_zovcefbrowser *x);

// The methods; all that reach the browser do nothing while it has no host.
void zovcefbrowser_loadurl(t_zovcefbrowser *x, t_symbol *url);
void zovcefbrowser_resized(t_zovcefbrowser *x);
void zovcefbrowser_focusgained(t_zovcefbrowser *x);
void zovcefbrowser_focuslost(t_zovcefbrowser *x);
void zovcefbrowser_key(t_zovcefbrowser *x, t_object *view, long keycode, long modifiers, long textcharacter);
void zovcefbrowser_keyup(t_zovcefbrowser *x, t_object *view, long keycode, long modifiers, long textcharacter);
void zovcefbrowser_mouseenter(t_zovcefbrowser *x, t_object *view, t_pt pt, long modifiers);
void zovcefbrowser_mousemove(t_zovcefbrowser *x, t_object *view, t_pt pt, long modifiers);
void zovcefbrowser_mousedrag(t_zovcefbrowser *x, t_object *view, t_pt pt, long modifiers);
void zovcefbrowser_mouseleave(t_zovcefbrowser *x, t_object *view, t_pt pt, long modifiers);
void zovcefbrowser_mousedown(t_zovcefbrowser *x, t_object *view, t_pt pt, long modifiers);
void zovcefbrowser_mouseup(t_zovcefbrowser *x, t_object *view, t_pt pt, long modifiers);
void zovcefbrowser_mousewheel(t_zovcefbrowser *x, t_object *view, t_pt pt, long modifiers, double wheelx,
                              double wheely);
// The page's cursor, passed to the owner's "oncursorchange" when it has one;
// its answer, else 0.
long zovcefbrowser_oncursorchange(t_zovcefbrowser *x, void *cursor);

// The input rules, for the methods and their tests.
// The program's modifier bits as the engine's event flags. The program's
// command key is Ctrl here and its control key Super, so command gives the
// engine's control flag and control its command (Super) flag.
uint32_t zovcefbrowser_modifiers(long modifiers) noexcept;
// The buttons a press or release sends, in order (left, right, middle);
// returns how many of the three were written.
int zovcefbrowser_buttons(long modifiers, cef_mouse_button_type_t out[3]) noexcept;
// A wheel increment as the framework's delta: truncated, times 10.
int zovcefbrowser_wheeldelta(double increment) noexcept;
// The key event of a press, release or character.
CefKeyEvent zovcefbrowser_keyevent(cef_key_event_type_t type, long keycode, long modifiers,
                                   long textcharacter) noexcept;
