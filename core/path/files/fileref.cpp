// File references: an item's platform reference with the facts cached
// beside it, made from path names or from names in folders.
#include "core/path/paths/pathobject.h"

#include "core/path/collectives/xpcoll.h"
#include "core/path/files/fileformat.h"
#include "zov/charset.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstring>
#include <string>
#include <strings.h>

namespace {

// Builds a t_fileref from a path name or a name in a folder, then answers questions about it from
// cached fields. Each way of making one ends in fileref_fromfsref_catinfo_doit, which clears the
// record, follows a link if asked and reads the facts. Name, parent, package state and type may be
// filled in later, on first request, with zero or a flag marking what is still unknown.
// path_resolvefile_pack puts these steps together and turns a name into the folder and own name of
// what it leads to.
constexpr uint32_t kTypeFolder = path_fourcc("fold");

std::string last_component(const char *path)
{
    std::string p = path;
    // Trailing separators go first, so "/a/b/" gives "b" and not an empty name. A bare "/" does
    // give an empty name.
    while (p.size() > 1 && (p.back() == '/' || p.back() == ':' || p.back() == '\\'))
        p.pop_back();
    size_t sep = p.find_last_of("/:\\");
    return sep == std::string::npos ? p : p.substr(sep + 1);
}

// The text in NFC (unchanged when it needs nothing).
std::string conformed(const char *s)
{
    char *out = nullptr;
    long size = 0;
    if (!zovstring_conform(s, static_cast<long>(std::strlen(s)), &out, &size))
        return s;
    // The text is copied so that the buffer from the conversion can be freed at once.
    std::string r(out);
    sysmem_freeptr(out);
    return r;
}

void apply_facts(t_fileref *r, const platform_catinfo &cat)
{
    // Only the folder bit is renewed; the other flags survive a second reading.
    r->fr_flags &= ~static_cast<uint64_t>(FILEREF_FOLDER);
    if (cat.folder) {
        r->fr_flags |= FILEREF_FOLDER;
        r->fr_type = kTypeFolder;
        // Package state: 0 undecided, 1 package, 2 not a package. A folder must still be examined,
        // a plain file is settled at once.
        r->fr_package = 0;
    } else {
        r->fr_type = 0; // this platform stores no type codes
        r->fr_package = 2;
    }
    r->fr_creator = 0;
    r->fr_created = cat.created;
    r->fr_modified = cat.modified;
    r->fr_accessed = cat.accessed;
    r->fr_size = cat.size;
}

// The path id of the item's folder, asked of the platform and kept when it
// is not known yet; 0 when there is none.
short parent_of(t_fileref *r)
{
    // A failed lookup leaves 0, so the next call asks again.
    if (r->fr_parent == 0) {
        t_pathobject parent;
        if (pathobject_parentof(fileref_platform(r), &parent) == 0)
            r->fr_parent = pathobject_genpath_pack(&parent);
    }
    return r->fr_parent;
}

short read_facts(t_fileref *r)
{
    platform_catinfo cat;
    if (platform_files_catinfo(fileref_platform(r), &cat))
        return -1;
    apply_facts(r, cat);
    return 0;
}

short parent_id(t_pathobject *parent)
{
    if (parent->po_id)
        return parent->po_id;
    return pathobject_genpath_pack(parent);
}

} // namespace

short fileref_fromfsref_catinfo_doit(t_fileref *r, const platform_fileref *ref, const platform_catinfo *cat,
                                     const char *name, t_pathobject *parent, bool follow)
{
    if (!r || !ref)
        return -1;
    // Zero marks the cached fields as unknown, so the record must be cleared before use. ref must
    // not point into r, as it is copied only after this.
    std::memset(r, 0, sizeof *r);
    *fileref_platform(r) = *ref;
    bool resolved = false;
    if (follow && (!cat || cat->link)) {
        if (platform_files_resolvelink(fileref_platform(r)))
            return -1;
        // The facts passed in describe the link itself. Once it has been followed they no longer
        // apply, and those of the target are read instead.
        resolved = cat != nullptr;
    }
    if (cat && !resolved)
        apply_facts(r, *cat);
    else if (read_facts(r))
        return -1;
    // A link keeps the name it was asked for by. Without a name the field stays null and
    // fileref_getname derives it later.
    if (name)
        r->fr_name = gensym(name);
    if (parent)
        r->fr_parent = parent_id(parent);
    return 0;
}

short fileref_fromstring_impl(t_fileref *r, const char *pathname, bool follow)
{
    if (!r || !pathname)
        return -1;
    std::memset(r, 0, sizeof *r);
    char posix[MAX_PATH_CHARS];
    std::string nfc = conformed(pathname);
    if (path_nameconform(nfc.c_str(), posix, pathstyle_native, pathform_posix))
        return -1;
    platform_fileref ref;
    if (platform_files_ref(posix, follow, &ref))
        return -1;
    return fileref_fromfsref_catinfo_doit(r, &ref, nullptr, last_component(posix).c_str(), nullptr, follow);
}

short pathobject_getfileref_name_doit(t_pathobject *po, t_fileref *r, const char *name, bool follow)
{
    if (!po || !r)
        return -1;
    if (!name || !*name)
        return fileref_fromfsref_catinfo_doit(r, &po->po_ref, nullptr, nullptr, nullptr, true);
    platform_fileref ref;
    if (platform_files_child(&po->po_ref, name, follow, &ref))
        return -1;
    return fileref_fromfsref_catinfo_doit(r, &ref, nullptr, last_component(name).c_str(), po, follow);
}

short fileref_frompath(t_fileref *r, short path, const char *name)
{
    if (path == 0)
        return fileref_fromstring_impl(r, name, kFollowAliases);
    t_pathobject folder;
    // Path 0 takes the name as a full path and negative ids are looked up as folders; positive ids
    // are refused.
    if (path > 0 || !path_indexlookup(path, &folder))
        return -1;
    return pathobject_getfileref_name_doit(&folder, r, name, kFollowAliases);
}

short fileref_resolvealias(t_fileref *r, bool chains, bool *isfolder, bool *wasalias)
{
    (void)chains; // links are always followed to the end of their chain
    if (!r)
        return -1;
    platform_catinfo cat;
    if (platform_files_catinfo(fileref_platform(r), &cat))
        return -1;
    if (wasalias)
        *wasalias = cat.link;
    if (cat.link) {
        // Name and folder are carried over, so the record goes on under the link's name with the
        // target's facts. When the link cannot be followed the call still returns 0, with wasalias
        // set.
        t_symbol *name = r->fr_name;
        short parent = r->fr_parent;
        if (platform_files_resolvelink(fileref_platform(r)) == 0 && read_facts(r) == 0) {
            r->fr_name = name;
            r->fr_parent = parent;
        }
    }
    if (isfolder)
        *isfolder = (r->fr_flags & FILEREF_FOLDER) && !(r->fr_flags & FILEREF_PACKAGE);
    return 0;
}

// Goes from the cheapest test to the dearest: the flag, the stored verdict, known suffixes, then
// fileformat_ispkg, which needs the parent folder. A positive verdict also sets fr_type.
long fileref_ispackage(t_fileref *r)
{
    if (!r)
        return 0;
    if (r->fr_flags & FILEREF_PACKAGE)
        return 1;
    if (r->fr_package == 1 || r->fr_package == 2)
        return r->fr_package == 1;
    char name[MAX_PATH_CHARS] = "";
    fileref_getname(r, name);
    const char *dot = std::strrchr(name, '.');
    if (!dot)
        return 0;
    if (!strcasecmp(dot, ".zvo") || !strcasecmp(dot, ".component")) {
        r->fr_package = 1;
        r->fr_type = !strcasecmp(dot, ".zvo") ? path_fourcc("iLaX") : path_fourcc("AUpi");
        return 1;
    }
    char suffix[256];
    uint32_t type = 0;
    if (parent_of(r) && fileformat_ispkg(name, r->fr_parent, suffix, &type)) {
        r->fr_package = 1;
        uint32_t registered = 0;
        // A type registered for the name goes before the one reported by the package test.
        r->fr_type = fileformat_type(name, &registered) ? registered : type;
        return 1;
    }
    r->fr_package = 2;
    return 0;
}

short fileref_getname(t_fileref *r, char *name)
{
    // Returns 0 even when there is no name, and then leaves the buffer as it was. Callers here set
    // it to an empty string first for that reason. It must hold MAX_PATH_CHARS.
    if (!r || !name)
        return 0;
    if (!r->fr_name) {
        const platform_fileref *ref = fileref_platform(r);
        if (!ref->path)
            return 0;
        r->fr_name = gensym(last_component(conformed(ref->path->s_name).c_str()).c_str());
    }
    std::strncpy(name, r->fr_name->s_name, MAX_PATH_CHARS - 1);
    // strncpy writes no terminator when the name is cut.
    name[MAX_PATH_CHARS - 1] = 0;
    return 0;
}

uint32_t fileref_getfiletype(t_fileref *r, bool pkgtest)
{
    if (!r)
        return 0;
    // The first answer is final: a later call with another pkgtest value gets the same type.
    if (r->fr_flags & FILEREF_TYPE_SETTLED)
        return r->fr_type;
    if (r->fr_flags & FILEREF_FOLDER) {
        // A folder found to be a package keeps the type fileref_ispackage gave it.
        if (!(pkgtest && fileref_ispackage(r)) && !(r->fr_flags & FILEREF_PACKAGE) && r->fr_package != 1)
            r->fr_type = kTypeFolder;
    } else {
        char name[MAX_PATH_CHARS] = "";
        fileref_getname(r, name);
        // By suffix; with the package test also by content, which settles
        // a suffix of several types and a file without a known one.
        uint32_t type = 0;
        bool typed = parent_of(r) ? fileformat_filetype_foldertest(name, r->fr_parent, &type, nullptr, 0, pkgtest, 0)
                                  : fileformat_type(name, &type);
        r->fr_type = typed ? type : 0;
    }
    r->fr_flags |= FILEREF_TYPE_SETTLED;
    return r->fr_type;
}

short fileref_getdatesandsize(t_fileref *r, uint64_t *modified, uint64_t *accessed, uint64_t *created,
                              uint64_t *size)
{
    // Cleared before anything can fail, so a caller ignoring the result sees zeros.
    for (uint64_t *p : {modified, accessed, created, size})
        if (p)
            *p = 0;
    if (!r)
        return -1;
    // A creation date of 0 stands for facts not read yet.
    if (!r->fr_created && read_facts(r))
        return -1;
    if (modified)
        *modified = r->fr_modified;
    if (accessed)
        *accessed = r->fr_accessed;
    if (created)
        *created = r->fr_created;
    if (size)
        *size = r->fr_size;
    return 0;
}

// Rewrites name in place, so it needs room for MAX_PATH_CHARS. A folder comes back as its own id
// with an empty name, anything else as the id of its folder and its name there.
short path_resolvefile_pack(char *name, short path, short *outpath, bool packages_as_files)
{
    t_fileref r;
    if (!name || fileref_frompath(&r, path, name))
        return -1;
    bool isfolder = false;
    if (fileref_resolvealias(&r, true, &isfolder, nullptr))
        return -1;
    // A package is a folder on disk, but is then reported like a file, inside its parent.
    if (isfolder && packages_as_files && fileref_ispackage(&r))
        isfolder = false;
    t_pathobject folder;
    if (isfolder) {
        pathobject_fromref(&folder, fileref_platform(&r));
        name[0] = 0;
    } else {
        if (pathobject_parentof(fileref_platform(&r), &folder))
            return -1;
        // The item's own name: a link's target's, not the name asked for.
        char own[MAX_PATH_CHARS] = "";
        // Dropping the cached name makes fileref_getname take it from the resolved path.
        r.fr_name = nullptr;
        fileref_getname(&r, own);
        std::strcpy(name, own);
    }
    short id = pathobject_genpath_pack(&folder);
    // At this point name has already been changed, though the call fails and outpath is not set.
    if (!id)
        return -1;
    if (outpath)
        *outpath = id;
    return 0;
}

extern "C" {

short path_resolvefile(char *name, short path, short *outpath)
{
    return path_resolvefile_pack(name, path, outpath, true);
}

short path_getzovfiletype(const char *name, short path, uint32_t *type)
{
    static const uint32_t types[] = {path_fourcc("zovb"), path_fourcc("TEXT"), path_fourcc("TrnX")};
    // Starts zeroed, so the type reported is 0 unless the call fills it in.
    t_fileinfo info{};
    short err = path_extendedfileinfo(name, path, &info, types, 3, 1);
    if (type)
        *type = info.type;
    return err;
}

short path_fileinfo(const char *name, short path, t_fileinfo *info)
{
    return path_extendedfileinfo(name, path, info, nullptr, 0, 0);
}

short path_fileisresource(const char *name, short path)
{
    return path < 0 ? 0 : xpcoll_sourcetype(name, path);
}

}
