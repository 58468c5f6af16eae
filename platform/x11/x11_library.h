// libX11 with its fixes and resize extensions, xcb and xkbcommon's X part,
// opened the first time one of their calls is made: the key layout, the
// input state, the window order, the clipboard and the screen watch call
// them by name, and the definitions beside these functions forward each call
// to its library once it is open. A start without a display loads none of
// them (nor the display-manager and BSD libraries under xcb). Without a
// library its calls fail as without an X server: no display, no connection.
#pragma once

// True once libX11 is open (opening it if it is not).
bool x11_library();
