// libFuzzer target for the plain text of HTML pages (built by
// tests/fuzz/build.sh remove_html). Any text is reduced into a buffer as
// large as the input plus one: it must end without a crash or a hang, and
// the text never outgrows the input.
#include "database/index/remove_html.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string html(reinterpret_cast<const char *>(data), size);
    // Exactly the room the interface promises, so that the sanitizer sees
    // a write past it.
    char *out = static_cast<char *>(std::malloc(std::strlen(html.c_str()) + 1));
    remove_html(html.c_str(), out);
    if (std::strlen(out) > std::strlen(html.c_str()))
        std::abort();
    std::free(out);
    return 0;
}
