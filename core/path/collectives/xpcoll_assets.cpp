// Support files of a collective turned into real files: entries extracted
// into its temporary folder and zipped folders unpacked there at open, so
// that lookups find them through the folder's cache.
#include "core/path/collectives/xpcoll.h"

#include "core/object/messages/dispatch.h"
#include "core/object/interfaces/zovcore_interface.h"
#include "core/path/files/fileformat.h"
#include "platform/zip/zip_archive.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/symbol.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Packed with the first letter highest: 70 6B 67 40 in hexadecimal.
constexpr uint32_t TYPE_PACKAGE = xp_tag("pkg@");

bool is_folder_type(uint32_t type)
{
    return type == FILETYPE_FOLDER || type == TYPE_PACKAGE;
}

const char *stored_name(const t_xpcentry *e)
{
    // An entry without a stored name gives empty text, so callers can use the result unchecked.
    return e->e_storedname ? e->e_storedname->s_name : "";
}

// The folder name of a "%s/zipfolder" entry, empty for any other name.
std::string zipped_folder(const t_xpcentry *e)
{
    static const std::string tail = "/zipfolder";
    std::string name = stored_name(e);
    // The length test comes first, so the subtraction cannot go below zero. "samples/zipfolder"
    // has 17 characters and the tail 10, which leaves the 7 of "samples"; a bare "/zipfolder"
    // names no folder.
    if (name.size() <= tail.size() || name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
        return {};
    return name.substr(0, name.size() - tail.size());
}

bool is_java(const t_xpcentry *e)
{
    t_symbol *kind = nullptr;
    filekind_getname_fromfilename(stored_name(e), e->e_type, &kind);
    return kind == gensym("java");
}

// Copies the entry of that name into a new zip file of the application's
// temporary folder and has the zip tool unpack it into the destination.
long unzip_entry(t_xpcoll *x, const std::string &entryname, const std::string &zipname, short destination)
{
    // Returns 1 only when the entry was found, copied and unpacked; each failure on the way gives
    // 0.
    t_xpcentry *e = xpcoll_entrynamed(x, entryname.c_str());
    t_filehandle in = nullptr;
    if (!e || xpcoll_openentry(x, e, &in))
        return 0;
    long unpacked = 0;
    t_object *tool = static_cast<t_object *>(object_new(gensym("nobox"), gensym("zovzlib")));
    short temp = path_tempfolder();
    t_filehandle zip = nullptr;
    if (!tool) {
        sysfile_close(in);
        return 0;
    }
    // The order matters: the name is checked before it is used to create a file, and the last test
    // is the one that creates it, so zip is open only in the else branch.
    if (!temp || !zip_name_is_safe(zipname) || path_createsysfile(zipname.c_str(), temp, 0, &zip)) {
        char tempname[MAX_PATH_CHARS] = "";
        path_topathname(temp, "", tempname);
        cpost("error creating file '%s' in temporary folder '%s'\n", zipname.c_str(), tempname);
    } else {
        bool copied = sysfile_spoolcopy(in, zip, e->e_size) == 0;
        // Closed before the tool opens the file by its path, so that everything written is there
        // to read.
        sysfile_close(zip);
        char from[MAX_PATH_CHARS], to[MAX_PATH_CHARS];
        // The tool takes path names, not folder ids, and answers 0 for success, which becomes 1
        // here.
        if (copied && path_topathname(temp, zipname.c_str(), from) == 0 && path_topathname(destination, "", to) == 0)
            unpacked = reinterpret_cast<t_ptr_int>(object_method(tool, gensym("unzip"), from, to)) == 0 ? 1 : 0;
        // The zip is only a stepping stone and goes whether or not unpacking worked.
        path_deletefile(zipname.c_str(), temp);
    }
    object_free(tool);
    sysfile_close(in);
    return unpacked;
}

void no_temppath(t_xpcoll *x)
{
    cpost("error getting temporary path for '%s'\n", x->c_name && *x->c_name->s_name ? x->c_name->s_name : "unknown");
}

} // namespace

extern "C" {

// A null name is refused as well and posted as empty text. x must not be null, since the message
// uses its name.
bool xpcoll_safename(t_xpcoll *x, const char *name)
{
    if (name && zip_name_is_safe(name))
        return true;
    error("%s: refusing the entry name %s", x->c_name->s_name, name ? name : "");
    return false;
}

short xpcoll_createfile(const char *name, short folder, uint32_t type, t_filehandle *f)
{
    std::string rest = name ? name : "";
    size_t slash;
    // Each part before a slash becomes a folder inside the previous one, and folder moves down
    // with it. "a//b/c.txt" makes "a", skips the empty part, makes "b" and leaves "c.txt" for the
    // file.
    while ((slash = rest.find('/')) != std::string::npos) {
        std::string part = rest.substr(0, slash);
        rest.erase(0, slash + 1);
        if (part.empty())
            continue;
        if (short err = path_createfolder(folder, part.c_str(), &folder))
            return err;
    }
    // A name that is empty or ends in a slash leaves no file to create; folders already made stay.
    if (rest.empty())
        return -1;
    return path_createsysfile(rest.c_str(), folder, type, f);
}

short xpcoll_writeentryfile(t_xpcoll *x, t_xpcentry *e, const char *name, short folder, long setdate)
{
    if (!xpcoll_safename(x, name))
        return -1;
    t_filehandle in = nullptr, out = nullptr;
    // The entry is opened before the file is created, so an entry that cannot be read leaves no
    // empty file behind.
    if (xpcoll_openentry(x, e, &in))
        return -1;
    short err = xpcoll_createfile(name, folder, e->e_type, &out);
    if (!err) {
        err = sysfile_spoolcopy(in, out, e->e_size) ? -1 : 0;
        sysfile_close(out);
    }
    sysfile_close(in);
    // Done after the close, because writing changes the file's date. A date of 0 means the entry
    // has none.
    if (!err && setdate && e->e_moddate) {
        // The date goes on the file itself, which may lie in a subfolder.
        char full[MAX_PATH_CHARS], file[MAX_PATH_CHARS];
        short at = 0;
        // Joining and splitting the path again turns the folder and "a/b.txt" into the id of the
        // subfolder "a" and the bare name "b.txt".
        if (path_topathname(folder, name, full) == 0 && path_frompathname(full, &at, file) == 0)
            path_setfilemoddate(file, at, e->e_moddate);
    }
    return err;
}

// Returns 0 both for an extracted entry and for one that is passed over, and -1 only for a
// failure. Folder entries are passed over because they hold a zip, which
// xpcoll_copyassets_folderentry unpacks.
long xpcoll_extracttotempfolder(t_xpcoll *x, t_xpcentry *e)
{
    if (!x || !e || is_folder_type(e->e_type))
        return 0;
    if (e->e_type == FILETYPE_EXTERNAL && xpcoll_isstandalone())
        return 0;
    // Called for its effect too: it makes the folder on first need, and c_temppath is read below.
    if (!xpcoll_temppath_forinstance(x)) {
        no_temppath(x);
        return -1;
    }
    return xpcoll_writeentryfile(x, e, stored_name(e), x->c_temppath, 1) ? -1 : 0;
}

long xpcoll_unzipfolder(t_xpcoll *x, const char *foldername, short destination)
{
    if (!x || !foldername)
        return 0;
    // For "samples" the entry is "samples/zipfolder" and the temporary file "samples.zip".
    return unzip_entry(x, std::string(foldername) + "/zipfolder", std::string(foldername) + ".zip", destination);
}

long xpcoll_unzipmachoextern(t_xpcoll *x, const char *name, short destination)
{
    if (!x || !name)
        return 0;
    char base[MAX_PATH_CHARS];
    std::snprintf(base, sizeof base, "%s", name);
    const uint32_t external = FILETYPE_EXTERNAL;
    // The entry is stored under the name without the external's suffix, while the temporary zip
    // keeps the full name.
    fileformat_stripsuffix(base, &external, 1);
    return unzip_entry(x, std::string(base) + "/zipfile", std::string(name) + ".zip", destination);
}

void xpcoll_copyassets_folderentry(t_xpcoll *x, t_xpcentry *e, const char *foldername)
{
    if (!x || !e || !foldername)
        return;
    if (!xpcoll_temppath_forinstance(x)) {
        no_temppath(x);
        return;
    }
    // A plain folder is unpacked straight into the temporary folder; a package goes one level
    // down, into "packages".
    if (e->e_type != TYPE_PACKAGE) {
        xpcoll_unzipfolder(x, foldername, x->c_temppath);
        return;
    }
    short packages = 0, package = 0, support = 0;
    if (path_createfolder(x->c_temppath, "packages", &packages) || !xpcoll_unzipfolder(x, foldername, packages))
        return;
    // Only a package with a "support" folder has something to hand over; without one the unpacked
    // files are enough.
    if (path_getpath(packages, foldername, &package) == 0 && path_getpath(package, "support", &support) == 0)
        zovcore_packages_handlesupportfolder(support);
}

// Extracts the java files first, then the zipped folders, then the entries flagged for extraction.
// The cache comes last, so that it sees all of them.
void xpcoll_copyassets(t_xpcoll *x)
{
    if (!x)
        return;
    // Holds the count above 0 during the work. From 0 it goes to 1, so a reference taken and
    // dropped meanwhile goes to 2 and back to 1 and cannot free the collective.
    xpcoll_reference(x);
    // Copied: nothing here may change the list, but a copy costs little.
    std::vector<t_xpcentry *> entries = *x->c_entries;
    // No resource files exist here: "rsrc" entries are never copied.
    for (t_xpcentry *e : entries)
        if (is_java(e))
            xpcoll_extracttotempfolder(x, e);
    for (t_xpcentry *e : entries) {
        std::string folder = zipped_folder(e);
        // Both the name and the type must say folder; another entry whose name merely ends in
        // "/zipfolder" is left alone.
        if (!folder.empty() && is_folder_type(e->e_type))
            xpcoll_copyassets_folderentry(x, e, folder.c_str());
    }
    for (t_xpcentry *e : entries)
        if (e->e_flags & XPCOLL_FLAG_EXTRACT)
            xpcoll_extracttotempfolder(x, e);
    // Still 0 when nothing needed extracting, and then there is no folder to index.
    if (x->c_temppath)
        xpcoll_rebuildtempcache(x);
    --x->c_refcount; // dropped without freeing: a collective opened without loading stays
}

}
