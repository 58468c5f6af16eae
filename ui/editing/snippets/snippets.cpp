// Snippet files. Names are cut to what one file name may hold here (255
// bytes with the extension), which is less than the 503 characters the
// names themselves may have.
#include "ui/editing/snippets/snippets.h"

#include "core/object/interfaces/zovdb_interface.h"
#include "ui/editing/snippets/patcher_snippets.h"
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

// The user's "Snippets" folder, made when asked; 0 without one.
short user_folder(bool make)
{
    const short user = path_userzovfolder();
    short folder = 0;
    if (!user)
        return 0;
    if (path_getpath(user, "Snippets", &folder) == 0)
        return folder;
    if (make && path_createfolder(user, "Snippets", &folder) == 0)
        return folder;
    return 0;
}

} // namespace

extern "C" {

short snippet_userfolder(void)
{
    return user_folder(false);
}

void snippet_verify_filename(const char *wanted, char *name, short folder)
{
    std::string candidate = plain(wanted);
    snippet_cut(candidate, k_name_limit);
    if (taken(candidate, folder)) {
        const std::string base = without_number(plain(wanted));
        for (long n = 1;; ++n) {
            const std::string suffix = " " + std::to_string(n);
            std::string stem = base;
            snippet_cut(stem, k_name_limit - suffix.size());
            candidate = stem + suffix;
            if (!taken(candidate, folder))
                break;
        }
    }
    std::memcpy(name, candidate.c_str(), candidate.size() + 1);
}

t_atom_long snippet_savetouserfolder(t_dictionary *snippet, t_dictionary *info)
{
    t_symbol *wanted = nullptr;
    if (!snippet || !info || dictionary_getsym(info, gensym("name"), &wanted) != ERR_NONE || !wanted ||
        !wanted->s_name[0])
        return 0;
    // The name is the file's before it is written, so the file holds it too.
    char name[512];
    const short folder = user_folder(true);
    if (!folder)
        return 0;
    snippet_verify_filename(wanted->s_name, name, folder);
    dictionary_appendsym(info, gensym("name"), gensym(name));
    const t_atom_long id = snippet_save_underfreename(snippet, name, nullptr);
    return id > 0 ? id : 0;
}

}

void snippet_cut(std::string &text, size_t limit)
{
    if (text.size() <= limit)
        return;
    size_t at = limit;
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xc0) == 0x80)
        --at;
    text.resize(at);
}

short snippet_makeuserfolder(void)
{
    return user_folder(true);
}

t_atom_long snippet_save_underfreename(t_dictionary *snippet, const char *wanted, char *used)
{
    const short folder = user_folder(true);
    if (!snippet || !wanted || !wanted[0] || !folder)
        return -1;
    char name[512];
    snippet_verify_filename(wanted, name, folder);
    if (used)
        std::memcpy(used, name, std::strlen(name) + 1);
    const std::string file = std::string(name) + k_extension;
    if (dictionary_write(snippet, file.c_str(), folder) != ERR_NONE)
        return -1;
    char full[MAX_PATH_CHARS];
    t_atom_long id = 0;
    if (path_topathname(folder, file.c_str(), full) != 0 || interface_zovdb_addfile(full, &id) != 0)
        return 0;
    return id;
}
