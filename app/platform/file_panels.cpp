/*
 * Turns file type lists into what a file panel needs, asks a replaceable presenter for paths and
 * converts the answer into a name and a folder number. Opening goes through a pattern text, which
 * cocoa_utils_typelist_topatterns writes and panel_filters splits again. Saving goes through a
 * menu of types instead; building it also records in a shared map which list entry each extension
 * stands for, so that the extension of the saved name can be turned back into a type. Until a
 * presenter is set, the dialogs end as if cancelled.
 */
#include "app/platform/file_panels.h"

#include "app/dialogs/alerts.h"
#include "core/path/files/fileformat.h"
#include "zov/linklist.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uint32_t kText = 0x54455854;   // 'TEXT'
constexpr uint32_t kFolder = 0x666f6c64; // 'fold'
constexpr size_t kPatternChars = 1023;
constexpr size_t kListChars = 255;
constexpr size_t kExtensionChars = 64;
constexpr long kSuffixes = 64;

panel_presenter s_presenter = nullptr;

// The list entry each extension of the last save menu stands for.
std::map<std::string, t_filetype> &s_type2type()
{
    // Later menus overwrite entries but remove none, so a lookup has to check first that the
    // extension is in the menu at hand.
    static std::map<std::string, t_filetype> map;
    return map;
}

char lower(char c)
{
    // tolower is undefined for most negative values, which a plain char can have for bytes above
    // 127.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// "*" any run, "?" one character; case ignored.
bool wildcard(const char *pattern, const char *text)
{
    // star marks the last asterisk met and resume the text position it was tried from. On a
    // mismatch the asterisk swallows one character more: for "*.zvo" on "a.b.zvo" the first dot
    // matches, z against b fails, and matching starts again one position further on until ".zvo"
    // fits at the end.
    const char *star = nullptr, *resume = nullptr;
    while (*text) {
        if (*pattern == '*') {
            star = pattern++;
            resume = text;
        } else if (*pattern == '?' || (*pattern && lower(*pattern) == lower(*text))) {
            ++pattern;
            ++text;
        } else if (star) {
            pattern = star + 1;
            text = ++resume;
        } else {
            return false;
        }
    }
    // The text is used up: what remains of the pattern may only be asterisks, so "a*" matches "a"
    // but "a?" does not.
    while (*pattern == '*')
        ++pattern;
    return !*pattern;
}

std::string leaf(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool is_folder(const std::string &path)
{
    struct stat s = {};
    return stat(path.c_str(), &s) == 0 && S_ISDIR(s.st_mode);
}

void add_pair(std::vector<panel_type> &menu, const std::string &extension, const std::string &description,
              const t_filetype &entry)
{
    if (extension.empty() || description.empty())
        return;
    const std::string ext = extension.substr(0, kExtensionChars);
    // Extensions with the same description share one menu entry, each listed once: "aif" and
    // "aiff", both described as "Audio", give one entry with two extensions.
    auto same = std::find_if(menu.begin(), menu.end(),
                             [&](const panel_type &t) { return t.description == description; });
    if (same == menu.end())
        menu.push_back({{ext}, description});
    else if (std::find(same->extensions.begin(), same->extensions.end(), ext) == same->extensions.end())
        same->extensions.push_back(ext);
    s_type2type()[ext] = entry;
}

std::string path_of_folder(short folder)
{
    char name[MAX_PATH_CHARS];
    if (!folder || path_topathname(folder, "", name))
        return {};
    char native[MAX_PATH_CHARS];
    return path_nameconform(name, native, 3, 3) == 0 ? native : name;
}

// Byte for byte: names are kept as the file system gives them.
bool split_chosen(const std::string &full, char *name, short *path, bool potential)
{
    char conformed[MAX_PATH_CHARS];
    if (path_nameconform(full.c_str(), conformed, 0, 3))
        std::snprintf(conformed, sizeof conformed, "%s", full.c_str());
    short folder = 0;
    char file[MAX_PATH_CHARS] = "";
    const short err = potential ? path_frompotentialpathname(conformed, &folder, file)
                                : path_frompathname(conformed, &folder, file);
    // Both outputs are written only after this test, so a failed conversion leaves the caller's
    // values alone.
    if (err)
        return false;
    std::strcpy(name, file);
    *path = folder;
    return true;
}

panel_answer present(const panel_request &r)
{
    // A default answer has no paths, which the callers read as a cancelled panel.
    return s_presenter ? s_presenter(r) : panel_answer{};
}

// The open panel on a pattern text; the chosen paths, none when cancelled.
std::vector<std::string> open_with_patterns(const char *title, short start, const char *patterns, long flags)
{
    panel_request r;
    r.title = title ? title : "";
    r.folder = path_of_folder(start);
    r.filters = panel_filters(patterns);
    r.flags = flags;
    return present(r).paths;
}

} // namespace

void file_panels_setpresenter(panel_presenter fn)
{
    s_presenter = fn;
}

std::vector<std::string> panel_filters(const char *patterns)
{
    std::vector<std::string> filters;
    std::string piece;
    // Trims blanks and drops pieces with nothing else in them: "*.zvo, ;*.txt" gives "*.zvo" and
    // "*.txt".
    auto flush = [&] {
        const size_t a = piece.find_first_not_of(" \t");
        const size_t b = piece.find_last_not_of(" \t");
        if (a != std::string::npos)
            filters.push_back(piece.substr(a, b - a + 1));
        piece.clear();
    };
    for (const char *c = patterns ? patterns : ""; *c; ++c) {
        if (*c == ',' || *c == ':' || *c == ';')
            flush();
        else
            piece += *c;
    }
    flush();
    return filters;
}

bool panel_name_matches(const char *name, const std::vector<std::string> &filters)
{
    for (const std::string &f : filters)
        if (wildcard(f.c_str(), name))
            return true;
    // An empty filter list matches nothing here, while panel_shows takes it as no restriction.
    return false;
}

bool panel_is_package(const std::string &path)
{
    if (!is_folder(path))
        return false;
    const std::string name = leaf(path);
    for (const char *suffix : {".zvo", ".app"}) {
        const size_t n = std::strlen(suffix);
        // The name must be longer than the suffix, so a folder called just ".app" is no package;
        // case matters.
        if (name.size() > n && name.compare(name.size() - n, n, suffix) == 0)
            return true;
    }
    return false;
}

bool panel_shows(const std::string &path, const std::vector<std::string> &filters)
{
    if (filters.empty())
        return true;
    if (panel_name_matches(leaf(path).c_str(), filters))
        return true;
    struct stat s = {};
    if (lstat(path.c_str(), &s) == 0 && S_ISLNK(s.st_mode)) {
        // A link that loops or leads nowhere is hidden.
        char target[PATH_MAX];
        if (!realpath(path.c_str(), target))
            return false;
        if (is_folder(target))
            return true;
        return panel_name_matches(target, filters);
    }
    // Ordinary folders stay visible whatever the filters say; a package is shown only when its
    // name matched above.
    return is_folder(path) && !panel_is_package(path);
}

std::vector<panel_type> panel_type_menu(const t_filetypelist *list, const char *defaultname)
{
    std::vector<panel_type> menu;
    if (!list || list->ftl_count == 0)
        return menu;
    // A single untyped or plain text entry offers no choice, so the menu stays empty and saving
    // leaves the typed extension alone.
    if (list->ftl_count == 1 && list->ftl_entries[0].ft_kind == 0 &&
        (list->ftl_entries[0].ft_u.ft_type == 0 || list->ftl_entries[0].ft_u.ft_type == kText))
        return menu;
    for (int64_t i = 0; i < list->ftl_count && i < FILETYPELIST_MAX; ++i) {
        const t_filetype &e = list->ftl_entries[i];
        if (e.ft_kind == 1 && e.ft_u.ft_suffix && e.ft_u.ft_suffix->s_name[0]) {
            t_symbol *desc = fileformat_suffixtodesc(e.ft_u.ft_suffix);
            // Menu extensions carry no dot, so the first character is skipped; a suffix without a
            // description is dropped by add_pair.
            add_pair(menu, e.ft_u.ft_suffix->s_name + 1, desc ? desc->s_name : "", e);
        } else if (e.ft_kind == 0) {
            t_symbol *suffixes[kSuffixes] = {};
            t_symbol *descriptions[kSuffixes] = {};
            long n = 0;
            fileformat_typetosuffix_description(e.ft_u.ft_type, suffixes, descriptions, &n);
            for (long k = 0; k < n && k < kSuffixes; ++k)
                if (suffixes[k] && descriptions[k] && suffixes[k]->s_name[0])
                    add_pair(menu, suffixes[k]->s_name + (suffixes[k]->s_name[0] == '.' ? 1 : 0),
                             descriptions[k]->s_name, e);
        }
    }
    // The default name's extension picks the first entry.
    const char *dot = defaultname ? std::strrchr(defaultname, '.') : nullptr;
    if (menu.size() > 1 && dot && dot[1]) {
        const std::string ext(dot + 1);
        // Entry 0 needs no test. The match trades places with it, so A, B, C with a match in C
        // becomes C, B, A.
        for (size_t i = 1; i < menu.size(); ++i) {
            const auto &x = menu[i].extensions;
            if (std::find(x.begin(), x.end(), ext) != x.end()) {
                std::swap(menu[0], menu[i]);
                break;
            }
        }
    }
    return menu;
}

std::string panel_complete_description(const panel_type &type)
{
    std::string list;
    for (const std::string &ext : type.extensions) {
        const std::string item = (list.empty() ? "" : ", ") + std::string("*.") + ext;
        // Stops at the first extension that would pass the limit, so none is cut in half; "txt"
        // and "json" give "*.txt, *.json".
        if (list.size() + item.size() > kListChars)
            break;
        list += item;
    }
    return type.description + " (" + list + ")";
}

std::string panel_save_name(std::string &path, const std::vector<panel_type> &menu, size_t chosen)
{
    // Only the leaf is searched, so a dot in a folder name is not taken for an extension.
    const std::string name = leaf(path);
    const size_t dot = name.find_last_of('.');
    std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    if (chosen < menu.size() && !menu[chosen].extensions.empty()) {
        const auto &x = menu[chosen].extensions;
        // A name that already has one of the chosen type's extensions is kept; otherwise the
        // type's first one is added behind it. With the type "txt", "song" becomes "song.txt" and
        // "song.wav" becomes "song.wav.txt".
        if (std::find(x.begin(), x.end(), ext) == x.end()) {
            path += "." + x.front();
            ext = x.front();
        }
    }
    return ext;
}

t_filetype panel_type_for_extension(const std::vector<panel_type> &menu, const std::string &extension)
{
    t_filetype none = {};
    for (const panel_type &t : menu)
        if (std::find(t.extensions.begin(), t.extensions.end(), extension) != t.extensions.end()) {
            auto it = s_type2type().find(extension);
            return it == s_type2type().end() ? none : it->second;
        }
    return none;
}

extern "C" {

void cocoa_utils_typelist_topatterns(const t_filetypelist *list, char *out)
{
    std::string text;
    // A suffix that does not fit is skipped, not cut, and a shorter one after it may still go in.
    // ".txt" becomes "*.txt".
    auto add = [&text](const char *suffix) {
        const std::string item = (text.empty() ? "" : ",") + std::string("*") + suffix;
        if (text.size() + item.size() <= kPatternChars)
            text += item;
    };
    for (int64_t i = 0; list && i < list->ftl_count && i < FILETYPELIST_MAX; ++i) {
        const t_filetype &e = list->ftl_entries[i];
        if (e.ft_kind == 1 && e.ft_u.ft_suffix) {
            add(e.ft_u.ft_suffix->s_name);
        } else if (e.ft_kind == 0) {
            t_symbol *suffixes[kSuffixes] = {};
            long n = 0;
            fileformat_typetosuffix(e.ft_u.ft_type, suffixes, &n);
            for (long k = 0; k < n && k < kSuffixes; ++k)
                if (suffixes[k])
                    add(suffixes[k]->s_name);
        }
    }
    // The caller's buffer has to hold 1024 bytes, the terminator included.
    std::memcpy(out, text.c_str(), text.size() + 1);
}

short cocoa_utils_openfiledialog_filetypelist(const char *title, short start, char *name, short *path,
                                              t_filetype *type, t_filetypelist *list, char folders)
{
    char patterns[kPatternChars + 1];
    cocoa_utils_typelist_topatterns(list, patterns);
    const std::vector<std::string> chosen = open_with_patterns(title, start, patterns, folders ? 2 : 1);
    if (chosen.empty() || !split_chosen(chosen.front(), name, path, false))
        return 1;
    if (type)
        fileformat_filetypelist_containsfiletype(name, type, list);
    return 0;
}

short cocoa_utils_openfiledialog(const char *title, short start, char *name, short *path, uint32_t *type,
                                 const uint32_t *types, short count, char folders)
{
    t_filetypelist *list = filetypelist_from_types(types, count);
    t_filetype record = {};
    record.ft_kind = 0;
    record.ft_u.ft_type = type ? *type : 0;
    const short result = cocoa_utils_openfiledialog_filetypelist(title, start, name, path, &record, list, folders);
    // A match by suffix carries no type code, so the caller gets 0.
    if (result == 0 && type)
        *type = record.ft_kind == 0 ? record.ft_u.ft_type : 0;
    sysmem_freeptr(list);
    return result;
}

short cocoa_utils_openmultiplefiledialog(const char *title, short start, linklist **list, void *,
                                         const uint32_t *types, short count, long flags)
{
    // Cleared first, so a cancelled panel leaves no stale pointer with the caller.
    if (list)
        *list = nullptr;
    t_filetypelist *typelist = filetypelist_from_types(types, count);
    char patterns[kPatternChars + 1];
    cocoa_utils_typelist_topatterns(typelist, patterns);
    sysmem_freeptr(typelist);
    const std::vector<std::string> chosen = open_with_patterns(title, start, patterns, flags);
    if (chosen.empty())
        return 1;
    if (!list)
        return 0;
    *list = linklist_new();
    // The items are plain memory blocks, not objects, and the flag makes the list free them that
    // way.
    linklist_flags(*list, CONTAINER_FLAG_MEMORY);
    for (const std::string &full : chosen) {
        auto *item = static_cast<t_panel_item *>(sysmem_newptrclear(sizeof(t_panel_item)));
        if (!item)
            continue;
        // A package is a folder on disk but is handed out as a file, with its own name and type.
        if (is_folder(full) && !panel_is_package(full)) {
            char ignored[MAX_PATH_CHARS];
            path_frompathname(full.c_str(), &item->path, ignored);
            item->type = kFolder;
        } else if (split_chosen(full, item->name, &item->path, false)) {
            uint32_t t = 0;
            fileformat_type(item->name, &t);
            item->type = t;
        }
        linklist_append(*list, item);
    }
    return 0;
}

short cocoa_utils_savedialog_filetypelist(void *, char *name, short *path, t_filetype *type, t_filetypelist *list,
                                          short start, const char *defaultname, const char *prompt,
                                          const char *message, char)
{
    panel_request r;
    r.save = true;
    r.title = prompt ? prompt : "";
    r.message = message ? message : "";
    r.folder = path_of_folder(start);
    r.types = panel_type_menu(list, defaultname);
    std::string file(defaultname ? defaultname : "");
    // The default name loses its extension because panel_save_name adds the chosen type's:
    // "take.txt" is offered as "take". panel_type_menu has already used the extension to pick the
    // first entry.
    if (!r.types.empty()) {
        const size_t dot = file.find_last_of('.');
        if (dot != std::string::npos)
            file = file.substr(0, dot);
        file = file.substr(0, 2048);
        // Done last, since the menu groups extensions by the plain description.
        for (panel_type &t : r.types)
            t.description = panel_complete_description(t);
    }
    r.filename = file;
    const panel_answer a = present(r);
    if (a.paths.empty())
        return -1;
    std::string chosen = a.paths.front();
    // Completed before the test for an existing file, so the question is about the name that will
    // be used.
    const std::string extension = panel_save_name(chosen, r.types, a.type);
    // Replacing a file asks first.
    if (access(chosen.c_str(), F_OK) == 0) {
        const std::string question = "\"" + leaf(chosen) + "\" already exists. Do you want to replace it?";
        if (wind_advise_impl(nullptr, question.c_str(), nullptr, "Replace", "Cancel", nullptr, 1, 1, 0) != 1)
            return -1;
    }
    if (!split_chosen(chosen, name, path, true))
        return -1;
    // With a menu the final extension decides the type, even when the user typed it; without one
    // the first list entry stands, and with no list the record stays zeroed.
    if (type) {
        *type = {};
        if (!r.types.empty())
            *type = panel_type_for_extension(r.types, extension);
        else if (list && list->ftl_count > 0)
            *type = list->ftl_entries[0];
    }
    return 0;
}

}
