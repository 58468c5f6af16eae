// Folder iteration: the whole folder is read when it is opened, filtered
// and sorted by name without regard to case; items are then handed out
// from the front.
#include "core/path/paths/pathobject.h"

#include "zov/sysmem.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

// A snapshot: items is filled once by read_items, and later changes on disk do not show. next is
// the index of the item to hand out and never passes items.size().
struct _folderstate {
    t_fileref current;
    t_pathobject folder;
    std::vector<t_fileref> items;
    size_t next = 0;
};

namespace {

constexpr uint32_t kTypeFolder = path_fourcc("fold");

bool dropped(const std::string &name)
{
    return name == ".DS_Store" || name == "." || name == "..";
}

// Reads every kept item of the folder into the state.
bool read_items(_folderstate *s, long flags)
{
    if (!s->folder.po_ref.path)
        return false;
    std::vector<std::string> names;
    if (platform_files_list(s->folder.po_ref.path->s_name, &names))
        return false;
    bool follow = !(flags & PATH_FOLDER_NO_ALIASES);
    for (const std::string &name : names) {
        if (dropped(name))
            continue;
        platform_fileref ref;
        platform_catinfo cat;
        if (platform_files_child_catinfo(&s->folder.po_ref, name.c_str(), &ref, &cat))
            continue;
        t_fileref r;
        if (fileref_fromfsref_catinfo_doit(&r, &ref, &cat, name.c_str(), &s->folder, follow))
            continue; // a link that leads nowhere is passed over
        // The folder flag stays set beside the package flag. path_foldernextfile later uses the
        // second one to decide whether to report a folder type.
        if (!(flags & PATH_FOLDER_PACKAGES_AS_FOLDERS) && (r.fr_flags & FILEREF_FOLDER) && fileref_ispackage(&r))
            r.fr_flags |= FILEREF_PACKAGE;
        s->items.push_back(r);
    }
    // Names that differ only in case, such as "Read" and "READ", compare equal and keep the order
    // in which the platform listed them.
    std::stable_sort(s->items.begin(), s->items.end(), [](const t_fileref &a, const t_fileref &b) {
        return strcasecmp(a.fr_name->s_name, b.fr_name->s_name) < 0;
    });
    return true;
}

} // namespace

extern "C" {

t_folderstate *path_openfolder_flags(short path, long flags)
{
    t_pathobject folder;
    if (path > 0 || !path_indexlookup(path, &folder))
        return nullptr;
    auto *s = new (std::nothrow) _folderstate;
    if (!s)
        return nullptr;
    s->folder = folder;
    // Only this member is zeroed. Clearing the whole structure would overwrite the vector, which
    // its constructor has already set up.
    std::memset(&s->current, 0, sizeof s->current);
    if (!read_items(s, flags)) {
        delete s;
        return nullptr;
    }
    return s;
}

t_folderstate *path_openfolder(short path)
{
    return path_openfolder_flags(path, 0);
}

short path_foldernextfileref(t_folderstate *s, t_fileref *ref)
{
    if (!s || s->next >= s->items.size())
        return 0;
    s->current = s->items[s->next++];
    if (ref)
        *ref = s->current;
    return 1;
}

// Bit 1 of flags reports a package as a folder; bit 2 is handed to fileref_getfiletype. name and
// type may be null, but a name buffer should hold MAX_PATH_CHARS.
short path_foldernextfile(t_folderstate *s, uint32_t *type, char *name, short flags)
{
    t_fileref r;
    if (!path_foldernextfileref(s, &r))
        return 0;
    if (name)
        fileref_getname(&r, name);
    if (type) {
        *type = fileref_getfiletype(&r, flags & 2);
        if ((flags & 1) && (r.fr_flags & FILEREF_PACKAGE))
            *type = kTypeFolder;
    }
    return 1;
}

void path_closefolder(t_folderstate *s)
{
    delete s;
}

// Tries the folder itself first, then its sub-folders in name order, each to its full depth before
// the next. The first match ends the search.
short path_resolvefile_recursive(char *name, short path, short *outpath)
{
    if (!name || path == 0 || !outpath)
        return -1;
    // The attempt works on a copy, so a failed one leaves name as it was for the sub-folders. Only
    // a match is written back.
    char tried[MAX_PATH_CHARS];
    std::strcpy(tried, name);
    short result = path_resolvefile_pack(tried, path, outpath, true);
    if (result == 0) {
        std::strcpy(name, tried);
        return 0;
    }
    t_folderstate *s = path_openfolder(path);
    if (!s)
        return result;
    uint32_t type = 0;
    char item[MAX_PATH_CHARS];
    while (path_foldernextfile(s, &type, item, 0)) {
        if (type != kTypeFolder)
            continue;
        short sub = 0;
        if (path_getpath(path, item, &sub))
            continue;
        result = path_resolvefile_recursive(name, sub, outpath);
        if (result == 0)
            break;
    }
    path_closefolder(s);
    return result;
}

// Files whose names start with a dot do not count, and sub-folders are judged by the same rule. A
// folder with ".x" and an empty folder "a" answers 1; a file "b.txt" inside "a" makes it 0.
short path_folder_is_essentially_empty(short path)
{
    t_folderstate *s = path_openfolder_flags(path, PATH_FOLDER_PACKAGES_AS_FOLDERS);
    if (!s)
        return 1;
    bool empty = true;
    t_fileref r;
    while (empty && path_foldernextfileref(s, &r)) {
        char name[MAX_PATH_CHARS] = "";
        fileref_getname(&r, name);
        if (!(r.fr_flags & FILEREF_FOLDER)) {
            empty = name[0] == '.';
        } else {
            short sub = 0;
            empty = path_getpath(path, name, &sub) != 0 || path_folder_is_essentially_empty(sub);
        }
    }
    path_closefolder(s);
    return empty ? 1 : 0;
}

}
