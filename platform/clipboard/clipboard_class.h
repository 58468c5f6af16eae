// The "nobox" class "clipboard": the patcher's view of the system
// clipboard, made without arguments. Its direct calls: "datatypes" (the
// e_clipboard_datatype bits of the clipboard text), "hasdatatype" (bits →
// 1 when any is there), "todictionary" (t_dictionary ** → 0, -1 or the read
// or parse error), "fromdictionary" (dictionary → 0 or the write error),
// "fromdictionary_compress" (dictionary, compress flag) and "tobinbuf"
// (message buffer, long * header flag → 0 or the read error), "frombinbuf"
// (message buffer), "getcopytext" (handle: the plain text of an old-format
// copy), "clear" (→ 0), "getdatasize" (type → bytes, 0 when absent),
// "getdata" (handle, type → 0 or error), "setdata" (size, type, data → 0,
// -1 for an image) and "getimage" (surface pointer → 0 or error). Messages:
// "objectcount" (0, 1 or 2 for two or more) and "newfrom" (New From
// Clipboard). Images are PNG bytes.
#pragma once

extern "C" {

// Registers the class; later calls do nothing.
void clipboard_initclass(void);

}
