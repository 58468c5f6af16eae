// The X clipboard behind the systemclip_ functions: the CLIPBOARD
// selection only (the toolkit also reads PRIMARY), images from PNG, JPEG
// or GIF data, and a change number counted from the server's selection
// events. Text put here is served to other programs from the message
// thread. Without a display the text kept in memory stays.
#pragma once

// True when a display was there and the X clipboard now serves.
bool systemclip_x11_install();
// Back to the text kept in memory; the connection closes.
void systemclip_x11_uninstall();
