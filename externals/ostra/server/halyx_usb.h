// The USB side: devices attached through usbmuxd are bridged, frame by
// frame, to the server's own listening port, so the server sees each as one
// more TCP client. Set-up and teardown run on the main thread.
#pragma once

// (Re)starts listening to usbmuxd; silently nothing when it is absent.
void halyx_usb_setup();
// 1 when listening to usbmuxd.
long halyx_usb_is_setup();
void halyx_usb_teardown();
