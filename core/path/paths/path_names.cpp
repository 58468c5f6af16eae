// Path ids and path names: the calls that turn an id and a name into a
// path name and back, and the folder questions asked by id.
#include "core/path/paths/pathobject.h"

#include "core/object/interfaces/xpcoll_interface.h"
#include "core/path/paths/path_folders.h"
#include "platform/files/files.h"
#include "zov/charset.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstdio>
#include <sys/stat.h>
#include <cstring>
#include <string>

namespace {

// File names are written into 512-byte buffers.
void copy_filename(char *dst, const char *src)
{
    size_t n = std::strlen(src);
    // A longer name is cut without telling the caller. The last byte of the buffer is kept for the
    // terminator, which the copy leaves out.
    if (n > MAX_FILENAME_CHARS - 1)
        n = MAX_FILENAME_CHARS - 1;
    std::memcpy(dst, src, n);
    dst[n] = 0;
}

} // namespace

short path_getpath_pack(short path, const char *name, short *outpath)
{
    t_pathobject folder, sub;
    // Positive ids are turned away before the lookup: path_exists and path_extendedfileinfo hand
    // those to the xpcoll calls instead of treating them as folders.
    if (path > 0 || !path_indexlookup(path, &folder) || pathobject_subfolder(&folder, name, &sub))
        return -1;
    // An id of 0 means failure. It is tested before outpath is written, so a failed call leaves
    // the caller's value alone.
    short id = pathobject_genpath_dir(&sub);
    if (!id)
        return -1;
    if (outpath)
        *outpath = id;
    return 0;
}

extern "C" {

short path_topotentialname(short path, const char *file, char *name, short check)
{
    t_pathobject folder;
    if (!name || path > 0 || !path_indexlookup(path, &folder))
        return -1;
    return pathobject_topotentialname(&folder, file, name, check);
}

short path_topathname(short path, const char *file, char *name)
{
    return path_topotentialname(path, file, name, 1);
}

// Both results are written only once the parse and the id have succeeded, so on -1 the caller's
// values stand; path_fromrelativepath counts on this to keep its cleared id. Success with an empty
// filename means that the whole name is a folder, which mark_folder and path_frompotentialpathname
// test for.
short path_frompathname(const char *name, short *path, char *filename)
{
    if (!name || !path)
        return -1;
    t_pathobject folder;
    char file[MAX_PATH_CHARS] = "";
    if (pathobject_parse(name, &folder, file, 0))
        return -1;
    short id = pathobject_genpath_dir(&folder);
    if (!id)
        return -1;
    *path = id;
    if (filename)
        copy_filename(filename, file);
    return 0;
}

short path_frompotentialpathname(const char *name, short *path, char *filename)
{
    // The filename buffer is required here, while path may be null; in path_frompathname it is the
    // other way round.
    if (!name || !filename)
        return -1;
    short id = 0;
    // The whole name is tried first, so an item that exists never reaches the split below. The
    // local id is needed because path_frompathname refuses a null path.
    if (path_frompathname(name, &id, filename) == 0) {
        if (path)
            *path = id;
        return 0;
    }
    // The folder must exist; the file need not. The name is converted whole
    // before it is split, as parsing it whole converts it: its folder part
    // alone can read otherwise ("../x" lies above the application's folder,
    // ".." alone is a volume's name).
    char converted[MAX_PATH_CHARS], foldername[MAX_PATH_CHARS], file[MAX_PATH_CHARS], inner[MAX_PATH_CHARS];
    if (path_nameconform(name, converted, pathstyle_native, pathform_posix))
        return -1;
    path_splitnames(converted, foldername, file);
    // For a name such as "/new.txt" the folder part may come out empty. "/" is put back so that
    // the parse below has a folder to look up.
    if (!foldername[0] && converted[0] == '/')
        std::strcpy(foldername, "/");
    // A non-empty inner means the folder part itself named a file, so nothing can lie inside it.
    // An empty file part leaves no name to hand back.
    if (!file[0] || path_frompathname(foldername, &id, inner) || inner[0])
        return -1;
    if (path)
        *path = id;
    copy_filename(filename, file);
    return 0;
}

short path_getname(short path, char *name, short *parent)
{
    t_pathobject folder;
    if (!name || path > 0 || !path_indexlookup(path, &folder))
        return -1;
    if (pathobject_getname(&folder, name))
        return -1;
    // The top folder is its own parent and gets its own id back; path_fromrelativepath compares
    // the two ids to notice the top. When the parent cannot be found the result is -1, though name
    // has already been filled.
    if (parent) {
        t_pathobject up;
        if (pathobject_parentof(&folder.po_ref, &up))
            return -1;
        *parent = platform_files_same(&up.po_ref, &folder.po_ref) ? folder.po_id : pathobject_genpath_dir(&up);
    }
    return 0;
}

short path_getpath(short path, const char *name, short *outpath)
{
    return path_getpath_pack(path, name, outpath);
}

// Answers 1 or 0, unlike the neighbouring calls, where 0 is success.
short path_exists(short path, const char *name)
{
    if (path > 0) {
        t_xpcoll *x = interface_xpcoll_fromvolid(path);
        return x && interface_xpcoll_getnamedentry(x, gensym(name ? name : "")) ? 1 : 0;
    }
    t_pathobject folder;
    t_fileref r;
    return path_indexlookup(path, &folder) && pathobject_getfileref_name_doit(&folder, &r, name, kFollowAliases) == 0;
}

short path_getmoddate(short path, uint64_t *date)
{
    t_pathobject folder;
    t_fileref r;
    // The null name asks for the folder's own reference, so the date is that of the folder and not
    // of an item in it.
    if (!date || path > 0 || !path_indexlookup(path, &folder) ||
        pathobject_getfileref_name_doit(&folder, &r, nullptr, true))
        return -1;
    return fileref_getdatesandsize(&r, date, nullptr, nullptr, nullptr);
}

// Only "/" is a volume root: a mount point is a folder of the boot volume.
short path_isroot(short path)
{
    t_pathobject folder;
    if (path > 0 || !path_indexlookup(path, &folder))
        return -1;
    t_pathobject up;
    if (pathobject_parentof(&folder.po_ref, &up))
        return -1;
    // 0 means root. A folder that is no root and an id that cannot be resolved both give -1, so
    // the result must not be used as a plain truth value.
    return platform_files_same(&up.po_ref, &folder.po_ref) ? -1 : 0;
}

// The buffer at ref must have room for a whole platform_fileref. Its bytes are copied as they are,
// so the copy shares the path pointer with the reference it came from; path_fromfsref reads the
// same layout back.
short path_tofsref(short path, const char *name, void *ref)
{
    t_pathobject folder;
    if (!ref || path > 0 || !path_indexlookup(path, &folder))
        return -1;
    if (!name || !*name) {
        std::memcpy(ref, &folder.po_ref, sizeof folder.po_ref);
        return 0;
    }
    platform_fileref item;
    if (platform_files_child(&folder.po_ref, name, kFollowAliases, &item))
        return -1;
    std::memcpy(ref, &item, sizeof item);
    return 0;
}

short path_fromfsref(const void *ref)
{
    if (!ref)
        return 0;
    platform_fileref item;
    std::memcpy(&item, ref, sizeof item);
    platform_catinfo cat;
    // The path pointer is tested before the catalogue is asked. A reference to a file is refused
    // as well, since only folders get ids here; failure is 0, not -1.
    if (!item.path || platform_files_catinfo(&item, &cat) || !cat.folder)
        return 0;
    t_pathobject folder;
    pathobject_fromref(&folder, &item);
    return pathobject_genpath_dir(&folder);
}

short path_extendedfileinfo(const char *name, short path, t_fileinfo *info, const uint32_t *typelist,
                            short numtypes, short resolve)
{
    if (!info)
        return -1;
    // For a positive id just the type is looked up. Creator and flags are cleared even when that
    // fails, and this branch sets no other field of info.
    if (path > 0) {
        info->creator = 0;
        info->flags = 0;
        return interface_xpcoll_gettype(name, path, typelist, numtypes, &info->type) ? -1 : 0;
    }
    t_pathobject folder;
    if (!path_indexlookup(path, &folder))
        return -1;
    return pathobject_getfileinfo(&folder, name, info, typelist, numtypes, resolve);
}

short path_createfolder(short path, const char *name, short *outpath)
{
    return path_docreatefolder(path, name, outpath, 0);
}

short path_fromunicodepathname(const unsigned short *name, short *path, char *filename, short mustexist)
{
    if (!name)
        return -1;
    long len = 0;
    // The text must end with a zero unit; the count passed to the conversion leaves that unit out.
    while (name[len])
        ++len;
    long outlen = 0;
    char *utf8 = charset_unicodetoutf8(name, len, &outlen);
    if (!utf8)
        return -1;
    short err;
    if (mustexist) {
        // The parse is repeated here instead of calling path_frompathname, which refuses a null
        // path: in this branch both outputs may be null.
        t_pathobject folder;
        char file[MAX_PATH_CHARS] = "";
        err = pathobject_parse(utf8, &folder, file, 0);
        short id = err ? 0 : pathobject_genpath_dir(&folder);
        if (!id)
            err = -1;
        if (!err) {
            if (path)
                *path = id;
            if (filename)
                copy_filename(filename, file);
        }
    } else {
        // In this branch a null filename gives -1, because path_frompotentialpathname requires the
        // buffer.
        err = path_frompotentialpathname(utf8, path, filename);
    }
    // Both branches meet here so that the converted text is freed once; a return from inside
    // either of them would leak it.
    sysmem_freeptr(utf8);
    return err;
}

short path_topotentialunicodename(short path, const char *name, unsigned short **out, long *outlength)
{
    if (!out)
        return -1;
    char full[MAX_PATH_CHARS], posix[MAX_PATH_CHARS];
    if (path_topathname(path, name, full) || path_nameconform(full, posix, pathstyle_native, pathform_posix))
        return -1;
    long len = 0;
    // On success this block is handed over through out and is not freed here.
    t_charset_unichar *units = charset_utf8tounicode(posix, &len);
    if (!units)
        return -1;
    *out = reinterpret_cast<unsigned short *>(units);
    if (outlength)
        *outlength = len;
    return 0;
}

short path_infoforopensysfile(t_filehandle f, char *name, short *path)
{
    std::string file;
    // A handle with f_memory set is refused before f_fork is used to ask for a file's path.
    if (!f || f->f_memory || !platform_files_fdpath(f->f_fork, &file))
        return -1;
    platform_fileref item;
    t_pathobject folder;
    if (platform_files_ref(file.c_str(), false, &item) || pathobject_parentof(&item, &folder))
        return -1;
    short id = pathobject_genpath_dir(&folder);
    if (!id)
        return -1;
    // "/a/b.txt" gives "b.txt". Without a slash the npos result plus 1 wraps to 0, and the whole
    // text is taken.
    if (name)
        copy_filename(name, file.substr(file.find_last_of('/') + 1).c_str());
    if (path)
        *path = id;
    return 0;
}

}

bool path_posixname(short path, const char *name, std::string *out)
{
    t_pathobject folder;
    if (!out || path > 0 || !path_indexlookup(path, &folder) || !folder.po_ref.path)
        return false;
    // The root already ends in "/", so it is dropped before joining: "/" and "x" give "/x", not
    // "//x".
    std::string f = folder.po_ref.path->s_name;
    *out = name && *name ? (f == "/" ? "" : f) + "/" + name : f;
    // A text that is too long for a path buffer gives false, yet it has already been stored in
    // out.
    return out->size() < MAX_PATH_CHARS;
}

short path_folder_fromposix(const std::string &posix, bool create)
{
    // The result is ignored because mkdir also fails when the folder exists; the lookup below
    // decides. Only the last folder of the path is made, so its parents must be there.
    if (create)
        ::mkdir(posix.c_str(), 0777);
    t_pathobject folder;
    if (pathobject_fromstring(&folder, posix.c_str()))
        return 0;
    return pathobject_genpath_dir(&folder);
}

extern "C" short path_userdocfolder(void)
{
    return path_folder_fromposix(platform_files_userdir("XDG_DOCUMENTS_DIR", "Documents"), true);
}
