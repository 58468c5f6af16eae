// The system clipboard behind the systemclip_ functions: kept in memory
// until a display's clipboard registers itself here.
#pragma once

#include "zov/types.h"

#include <string>

struct systemclip_backend {
    // The text put, exactly as given.
    void (*puttext)(const std::string &text);
    // The clipboard's text, empty when it holds none.
    std::string (*gettext)();
    // As systemclip_getimage.
    long (*getimage)(void **surface);
    // Grows with every change by any program.
    long (*changenumber)();
};

// Null goes back to the text kept in memory.
ZOV_API void systemclip_setbackend(const systemclip_backend *backend);
