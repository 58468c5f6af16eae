#include "app/interface/jmenu_records.h"

#include <cstring>

// Menus show their texts through a toolkit that rejects broken UTF-8: a
// text is cut at the last whole character within the limit.
void jmenu_cuttext(const char *text, char *out, size_t limit)
{
    const char *t = text ? text : "";
    size_t n = std::strlen(t);
    if (n > limit) {
        n = limit;
        while (n > 0 && (static_cast<unsigned char>(t[n]) & 0xC0) == 0x80)
            --n;
    }
    std::memcpy(out, t, n);
    out[n] = 0;
}
