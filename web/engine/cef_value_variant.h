// The engine layer's values on the wire between the application and its web
// processes: GVariants that keep all eight types. Decoding checks every
// shape, so a malformed message from a web process is refused, never trusted.
#pragma once

#include "web/engine/cef_values.h"

#include <glib.h>

// A value as "(yv)": its type code and its payload. A new floating variant.
GVariant *cef_value_to_variant(const CefRefPtr<CefValue> &value);
// Null when the variant is not a well-formed value.
CefRefPtr<CefValue> cef_value_from_variant(GVariant *variant);

// A process message as "(sav)": its name and its argument list.
GVariant *cef_message_to_variant(const CefString &name, const CefRefPtr<CefListValue> &args);
// False, leaving name and args alone, when the variant is malformed.
bool cef_message_from_variant(GVariant *variant, CefString &name, CefRefPtr<CefListValue> &args);
