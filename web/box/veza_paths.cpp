// The web-view box's file URLs.
#include "web/box/veza_paths.h"

#include "zov/path.h"

#include <cstring>

namespace {

constexpr const char file_prefix[] = "file://";
constexpr size_t file_prefix_length = sizeof file_prefix - 1;

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool is_file_url(const char *s)
{
    return s && !std::strncmp(s, file_prefix, file_prefix_length);
}

} // namespace

std::string cwebRemoveEscapeChars(const std::string &text)
{
    if (text.find('%') == std::string::npos)
        return text;
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
            hex_value(text[i + 2]) >= 0) {
            out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

t_symbol *cweb_fileurl_portable(t_symbol *s, short patcherfolder)
{
    if (!s || !is_file_url(s->s_name))
        return s;
    const std::string decoded = cwebRemoveEscapeChars(s->s_name + file_prefix_length);
    short folder = 0;
    char name[MAX_PATH_CHARS] = "";
    if (path_frompathname(decoded.c_str(), &folder, name) || !name[0])
        return s;
    if ((patcherfolder && folder == patcherfolder) || path_insearchpath(folder))
        return gensym((std::string(file_prefix) + name).c_str());
    return s;
}

std::string cweb_fileurl_resolve(const char *s)
{
    if (!s)
        return "";
    if (!is_file_url(s) || s[file_prefix_length] == '/')
        return s;
    std::string decoded = cwebRemoveEscapeChars(s + file_prefix_length);
    if (decoded.size() > MAX_PATH_CHARS - 1)
        decoded.resize(MAX_PATH_CHARS - 1);
    char name[MAX_PATH_CHARS];
    std::strcpy(name, decoded.c_str());
    short folder = 0;
    uint32_t type = 0;
    if (locatefile_extended(name, &folder, &type, nullptr, 0))
        return s;
    char native[MAX_PATH_CHARS] = "";
    if (path_toabsolutesystempath(folder, name, native))
        return s;
    return std::string(file_prefix) + native;
}
