/*
 * Turns a toolkit string list into engine symbols, keeping the order and replacing entries that
 * merely state their own position with a prefixed name.
 */
#include "audio/devices/device_names.h"

#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstdio>

void jaudiowrapper_stringarraytosymbols(const juce::StringArray &strings, t_symbol ***symbols, long *count,
                                        const char *prefix)
{
    const long n = strings.size();
    auto *out = static_cast<t_symbol **>(sysmem_newptr(static_cast<t_ptr_size>(n) * sizeof(t_symbol *)));
    for (long i = 0; out && i < n; ++i) {
        const juce::String &text = strings[static_cast<int>(i)];
        // getIntValue reads leading digits, so with prefix "Input" both "2" and "2 Line" at index
        // 1 become "Input 2".
        if (text.getIntValue() == i + 1) {
            char name[256];
            std::snprintf(name, sizeof name, "%s %ld", prefix, i + 1);
            out[i] = gensym(name);
        } else {
            out[i] = gensym(text.toRawUTF8());
        }
    }
    if (symbols)
        *symbols = out;
    else
        sysmem_freeptr(out);
    if (count)
        *count = out ? n : 0;
}
