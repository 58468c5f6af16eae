// Folder records: their text and key, equality, and the folders named by
// path names.
#include "core/path/paths/pathobject.h"

#include "core/path/files/fileformat.h"
#include "core/path/paths/path_folders.h"
#include "zov/symbol.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

bool is_separator(char c)
{
    return c == '/' || c == ':' || c == '\\';
}

// A reference whose catalog lookup fails counts as no folder, so callers need no separate error
// case.
bool is_folder(const platform_fileref *ref)
{
    platform_catinfo cat;
    return platform_files_catinfo(ref, &cat) == 0 && cat.folder;
}

} // namespace

// Lowers byte by byte after reversing: "/Ab/C" becomes "c/ba/". Paths that differ only in ASCII
// case share one symbol, so keys can be compared as pointers. A null pathname is keyed as empty
// text.
t_symbol *pathobject_revlowerhash(const char *pathname)
{
    std::string key(pathname ? pathname : "");
    std::reverse(key.begin(), key.end());
    for (char &c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return gensym(key.c_str());
}

void pathobject_cleartext(t_pathobject *po)
{
    // Text and key go together: pathobject_maketext takes a non-null key as proof that the text is
    // current and would keep the old one.
    po->po_path[0] = 0;
    po->po_key = nullptr;
}

void pathobject_maketext(t_pathobject *po)
{
    if (po->po_key)
        return;
    if (!po->po_path[0]) {
        // Without a path in the reference both text and key stay empty; callers test for that, as
        // no error is returned.
        if (!po->po_ref.path)
            return;
        std::strncpy(po->po_path, po->po_ref.path->s_name, MAX_PATH_CHARS - 1);
        // strncpy leaves no terminator when the source fills the buffer; a longer path is cut to
        // MAX_PATH_CHARS - 1 characters.
        po->po_path[MAX_PATH_CHARS - 1] = 0;
    }
    po->po_key = pathobject_revlowerhash(po->po_path);
}

void pathobject_fromref(t_pathobject *po, const platform_fileref *ref)
{
    // The id belonged to the folder held before; 0 makes pathobject_equal compare by key and
    // reference instead.
    po->po_id = 0;
    po->po_ref = *ref;
    pathobject_cleartext(po);
}

// Two nonzero ids decide alone. Otherwise the keys must match and the platform must confirm the
// same item: "/A/b" and "/a/B" share a key but may be two folders. Either record may have its text
// made or remade here.
bool pathobject_equal(t_pathobject *a, t_pathobject *b)
{
    if (!a || !b)
        return false;
    if (a->po_id && b->po_id)
        return a->po_id == b->po_id;
    pathobject_maketext(a);
    pathobject_maketext(b);
    // Testing one key for null is enough: if only the other is null, the two differ.
    if (!a->po_key || a->po_key != b->po_key)
        return false;
    if (platform_files_same(&a->po_ref, &b->po_ref))
        return true;
    // Same key, different items: a name that changed case or was reused.
    pathobject_cleartext(a);
    pathobject_cleartext(b);
    pathobject_maketext(a);
    pathobject_maketext(b);
    return false;
}

short pathobject_fromstring(t_pathobject *po, const char *pathname)
{
    char posix[MAX_PATH_CHARS];
    if (!po || !pathname || path_nameconform(pathname, posix, pathstyle_native, pathform_posix))
        return -1;
    platform_fileref ref;
    // The record is written only after every test has passed, so a failure leaves it as it was.
    if (platform_files_ref(posix, kFollowAliases, &ref) || !is_folder(&ref))
        return -1;
    pathobject_fromref(po, &ref);
    pathobject_maketext(po);
    return 0;
}

short pathobject_tostring(t_pathobject *po, char *out)
{
    if (!po || !out)
        return -1;
    pathobject_maketext(po);
    if (!po->po_path[0])
        return -1;
    return path_nameconform(po->po_path, out, pathstyle_default, pathform_absolute);
}

short pathobject_getname(t_pathobject *po, char *name)
{
    if (!po || !name)
        return -1;
    pathobject_maketext(po);
    // A record without text returns 0 and leaves name unwritten, where pathobject_tostring returns
    // -1.
    if (!po->po_path[0])
        return 0;
    // The root has no last component to take, so it goes by the boot volume's name.
    if (!std::strcmp(po->po_path, "/")) {
        std::snprintf(name, MAX_PATH_CHARS, "%s", path_bootname());
        return 0;
    }
    char absolute[MAX_PATH_CHARS];
    if (path_nameconform(po->po_path, absolute, pathstyle_default, pathform_absolute))
        return -1;
    path_lastname(absolute, name);
    return 0;
}

short pathobject_topotentialname(t_pathobject *po, const char *name, char *out, short check)
{
    if (!po || !out)
        return -1;
    // An empty name means the folder itself, and check is not consulted.
    if (!name || !*name)
        return pathobject_tostring(po, out);
    // The reference is dropped; only whether the name resolves matters. Without check, a path can
    // be built for an item yet to be created.
    if (check) {
        t_fileref r;
        if (pathobject_getfileref_name_doit(po, &r, name, kFollowAliases))
            return -1;
    }
    char folder[MAX_PATH_CHARS];
    if (pathobject_tostring(po, folder))
        return -1;
    std::string joined = folder;
    // A folder text such as "Disk:/" already ends in a separator, while "Disk:/a" needs one before
    // the name.
    if (joined.empty() || !is_separator(joined.back()))
        joined += '/';
    joined += name;
    // A length equal to MAX_PATH_CHARS is refused too, as the terminator needs the last place.
    if (joined.size() >= MAX_PATH_CHARS)
        return -1;
    return path_nameconform(joined.c_str(), out, pathstyle_slash, pathform_absolute);
}

short pathobject_subfolder(const t_pathobject *po, const char *name, t_pathobject *out)
{
    if (!po || !name || !*name || !out)
        return -1;
    platform_fileref child;
    // The child is found through the folder's reference, so the path text is not needed. It is
    // complete before out is written, so out may be the same record as po.
    if (platform_files_child(&po->po_ref, name, kFollowAliases, &child) || !is_folder(&child))
        return -1;
    pathobject_fromref(out, &child);
    return 0;
}

short pathobject_parentof(const platform_fileref *item, t_pathobject *out)
{
    platform_fileref parent;
    if (platform_files_parent(item, &parent))
        return -1;
    pathobject_fromref(out, &parent);
    return 0;
}

// Splits a path into folder and name: a folder "/a/b" gives itself and an empty filename, a file
// "/a/b.txt" gives "/a" and "b.txt".
short pathobject_parse(const char *pathname, t_pathobject *po, char *filename, long flags)
{
    if (!po || !pathname)
        return -1;
    t_fileref r;
    if (fileref_fromstring_impl(&r, pathname, kFollowAliases))
        return -1;
    bool isfolder = r.fr_flags & FILEREF_FOLDER, wasalias = false;
    // Bit 0 of flags skips this step only; the lookup above has already been made with
    // kFollowAliases.
    if (!(flags & 1) && fileref_resolvealias(&r, true, &isfolder, &wasalias))
        return -1;
    // A package is a folder on disk but is handled like a file, giving its parent and its own
    // name.
    if (isfolder && !fileref_ispackage(&r)) {
        pathobject_fromref(po, fileref_platform(&r));
        if (filename)
            filename[0] = 0;
        return 0;
    }
    if (pathobject_parentof(fileref_platform(&r), po))
        return -1;
    // The item's own name beside its folder: a link's target's, not the
    // name asked for, which the target's folder need not hold.
    if (filename) {
        r.fr_name = nullptr;
        fileref_getname(&r, filename);
    }
    return 0;
}

short pathobject_getfileinfo(const t_pathobject *po, const char *name, t_fileinfo *info, const uint32_t *types,
                             short count, short pkgtest)
{
    if (!po || !info)
        return -1;
    // The lookup takes a record it may change, so it works on a copy and po stays const.
    t_pathobject folder = *po;
    t_fileref r;
    if (pathobject_getfileref_name_doit(&folder, &r, name, kFollowAliases))
        return -1;
    // A followed reference names the target: ask the name itself whether it is a link.
    platform_fileref raw;
    platform_catinfo cat{};
    // The order matters: cat.link is read only once the lookup has returned 0.
    bool link = name && *name && platform_files_child_catinfo(&po->po_ref, name, &raw, &cat) == 0 && cat.link;
    bool isfolder = r.fr_flags & FILEREF_FOLDER;
    // The package test first, so that a package keeps the type it gives.
    bool package = isfolder && fileref_ispackage(&r);
    info->creator = 0;
    info->type = 0; // this platform stores no type codes
    if (count > 0 && types) {
        uint32_t found = 0;
        // A suffix several types share (".pat": binary or text) is settled by
        // the file's content, which needs the folder's id to open it. The
        // item is known to be no folder, so the folder test is left out.
        const bool typed =
            !isfolder && name &&
            (po->po_id ? fileformat_filetype_foldertest(name, po->po_id, &found, types, count, pkgtest, 0)
                       : fileformat_type(name, &found));
        // A type outside the caller's list is not reported; info->type stays 0.
        if (typed && std::find(types, types + count, found) != types + count)
            info->type = found;
    } else {
        info->type = fileref_getfiletype(&r, pkgtest);
    }
    // Plain assignment drops whatever flags the caller's record held. The bits then add up: a
    // package carries the folder flag too.
    info->flags = isfolder ? FILEINFO_FOLDER : 0;
    if (link)
        info->flags |= FILEINFO_ALIAS;
    if (package)
        info->flags |= FILEINFO_PACKAGE;
    return 0;
}
