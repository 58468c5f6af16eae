// Whether the toolkit's desktop may be asked for. Free of toolkit headers,
// so that the program's main can set it.
#pragma once

/** True while the toolkit's message manager runs, unless the program is the
    headless one. Asking for the desktop opens a display, and without DISPLAY
    the toolkit tries ":0", some other program's server, whose end would end
    the headless program too. */
bool jgraphics_desktop_running();
/** Set by the headless program before it starts, for its whole run: the
    audio devices make the toolkit's message manager there too. */
void jgraphics_headless_set(bool headless);
