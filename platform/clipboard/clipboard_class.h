// The "nobox" class "clipboard": the patcher's view of the system
// clipboard, made without arguments. Its direct calls: "datatypes" (the
// e_clipboard_datatype bits of the clipboard text), "hasdatatype" (bits →
// 1 when any is there), "todictionary" (t_dictionary ** → 0, -1 or the read
// or parse error), "fromdictionary" (dictionary → 0 or the write error),
// "fromdictionary_compress" (dictionary, compress flag) and "tobinbuf"
// (message buffer, long * header flag → 0 or the read error).
#pragma once

extern "C" {

// Registers the class; later calls do nothing.
void clipboard_initclass(void);

}
