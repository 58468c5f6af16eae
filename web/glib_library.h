// GLib, opened the first time a message to or from the web engine is put in
// its wire form: the wire form calls GLib's variant functions by name, and
// the definitions beside these functions forward each call to the library
// once it is open. A start without a web view never loads it.
#pragma once

// True once the library is open (opening it if it is not).
bool glib_library();
