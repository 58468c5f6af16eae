// Snippet files. Names are cut to what one file name may hold here (255
// bytes with the extension), which is less than the 503 characters the
// names themselves may have.
#include "app/services/snippets.h"

#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

constexpr char k_extension[] = ".zovsnip";
constexpr size_t k_name_limit = std::min<size_t>(503, 255 - (sizeof k_extension - 1));

bool taken(const std::string &name, short folder)
{
    uint64_t modified = 0;
    return path_getfilemoddate((name + k_extension).c_str(), folder, &modified) == 0;
}

// A "/" would name a folder: the file would land outside "Snippets".
std::string plain(const char *wanted)
{
    std::string name = wanted ? wanted : "";
    std::replace(name.begin(), name.end(), '/', '-');
    return name;
}

// Cut at a character boundary, so that no UTF-8 sequence is split.
void cut(std::string &name, size_t limit)
{
    if (name.size() <= limit)
        return;
    size_t at = limit;
    while (at > 0 && (static_cast<unsigned char>(name[at]) & 0xc0) == 0x80)
        --at;
    name.resize(at);
}

// The wanted name without a last word of digits only (or an empty one).
std::string without_number(std::string name)
{
    const size_t space = name.rfind(' ');
    if (space == std::string::npos)
        return name;
    const bool digits = std::all_of(name.begin() + static_cast<std::ptrdiff_t>(space) + 1, name.end(),
                                    [](unsigned char c) { return std::isdigit(c); });
    if (digits)
        name.resize(space);
    return name;
}

} // namespace

extern "C" {

void snippet_verify_filename(const char *wanted, char *name, short folder)
{
    std::string candidate = plain(wanted);
    cut(candidate, k_name_limit);
    if (taken(candidate, folder)) {
        const std::string base = without_number(plain(wanted));
        for (long n = 1;; ++n) {
            const std::string suffix = " " + std::to_string(n);
            std::string stem = base;
            cut(stem, k_name_limit - suffix.size());
            candidate = stem + suffix;
            if (!taken(candidate, folder))
                break;
        }
    }
    std::memcpy(name, candidate.c_str(), candidate.size() + 1);
}

t_object *snippet_savetouserfolder(t_dictionary *snippet, t_dictionary *info)
{
    const short user = path_userzovfolder();
    short folder = 0;
    if (!snippet || !info || !user)
        return nullptr;
    if (path_getpath(user, "Snippets", &folder) != 0 && path_createfolder(user, "Snippets", &folder) != 0)
        return nullptr;
    t_symbol *wanted = nullptr;
    if (dictionary_getsym(info, gensym("name"), &wanted) != ERR_NONE || !wanted || !wanted->s_name[0])
        return nullptr;
    char name[512];
    snippet_verify_filename(wanted->s_name, name, folder);
    dictionary_appendsym(info, gensym("name"), gensym(name));
    const std::string file = std::string(name) + k_extension;
    if (dictionary_write(snippet, file.c_str(), folder) != ERR_NONE)
        return nullptr;
    // The file database has no entry for new files yet.
    return nullptr;
}

}
