// File operations by path id and name: open, create, copy, move, rename,
// delete, dates and sizes. The only place that changes the file system.
#include "core/path/paths/pathlist.h"
#include "core/path/paths/pathobject.h"
#include "core/object/interfaces/zovdb_interface.h"

#include "core/path/files/file_error.h"
#include "core/path/files/fileformat.h"
#include "zov/platform.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/xpcoll.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <cstring>
#include <fcntl.h>
#include <stdio.h>
#include <string>
#include <unistd.h>

namespace {

// Set by path_setexistingfile together with the folder id below. take_existing_dates reads both
// for each file that create_item makes, and they stay in force until the next
// path_setexistingfile. An empty name means that no dates are taken over.
char s_existing_name[MAX_PATH_CHARS];
short s_existing_path = 0;
std::atomic<short> s_lasterror{0};

// Hands its argument back, so a return statement can record the result on its way out. Zero is
// recorded too: a successful open clears the error of an earlier one.
short noted(short err)
{
    path_setlasterror(err);
    return err;
}

// Null when memory runs out. The descriptor is not closed then: it stays with the caller, which
// has to close it.
t_filehandle new_record(int fd)
{
    auto *f = static_cast<t_filehandle>(sysmem_newptrclear(sizeof(_filestruct)));
    if (f)
        f->f_fork = fd;
    return f;
}

// The folder of a path id that names one; positive ids (collectives) none.
bool folder_of(short path, t_pathobject *folder)
{
    return path <= 0 && path_indexlookup(path, folder);
}

// The POSIX path of the named item of the folder, whether or not it exists.
bool item_posix(const t_pathobject &folder, const char *name, std::string *out)
{
    if (!folder.po_ref.path || !name || !*name)
        return false;
    // The root already ends in the separator: "a" in "/" gives "/a", not "//a", while "a" in
    // "/tmp" gives "/tmp/a".
    std::string f = folder.po_ref.path->s_name;
    *out = (f == "/" ? "" : f) + "/" + name;
    return out->size() < MAX_PATH_CHARS;
}

// Platform codes for the errno values the folder services answer.
short code_of(long err)
{
    // Positive values are errno numbers and are translated. Zero and negative values are taken to
    // be platform codes already and pass unchanged.
    return err > 0 ? platform_files_error(static_cast<int>(err)) : static_cast<short>(err);
}

short open_ref(const t_fileref &r, t_filehandle *f, short perm)
{
    if (r.fr_flags & FILEREF_FOLDER)
        return platform_files_error(EISDIR);
    const platform_fileref *ref = fileref_platform(&r);
    if (!ref->path)
        return -1;
    int fd = -1;
    if (short err = platform_files_open(ref->path->s_name, perm, &fd))
        return err;
    *f = new_record(fd);
    // No record owns the descriptor yet, so it would leak if it were not closed here.
    if (!*f) {
        platform_files_close(fd);
        return -1;
    }
    return 0;
}

short open_item(const char *name, short path, t_filehandle *f, short perm)
{
    t_pathobject folder;
    t_fileref r;
    if (!folder_of(path, &folder) || pathobject_getfileref_name_doit(&folder, &r, name, kFollowAliases))
        return -1;
    return open_ref(r, f, perm);
}

// The new file takes the dates of the file it replaces, as far as this
// platform lets them be set (modification and access; not the birth time).
void take_existing_dates(int fd)
{
    if (!s_existing_name[0])
        return;
    t_pathobject folder;
    t_fileref old;
    if (!folder_of(s_existing_path, &folder) ||
        pathobject_getfileref_name_doit(&folder, &old, s_existing_name, kFollowAliases))
        return;
    // futimens reads the access time from the first entry and the modification time from the
    // second. The dates of a reference count from 1904, so the difference is taken off: a date
    // equal to kPlatformEpoch1904 becomes 0, the start of 1970.
    struct timespec times[2] = {};
    times[0].tv_sec = static_cast<time_t>(old.fr_accessed - kPlatformEpoch1904);
    times[1].tv_sec = static_cast<time_t>(old.fr_modified - kPlatformEpoch1904);
    ::futimens(fd, times);
}

// Makes the file only when the name leads to nothing. A file already there is opened for reading
// and writing as it is, so a caller that wants it empty must cut it itself.
short create_item(const char *name, short path, t_filehandle *f)
{
    t_pathobject folder;
    if (!folder_of(path, &folder))
        return -1;
    t_fileref r;
    if (pathobject_getfileref_name_doit(&folder, &r, name, kFollowAliases) == 0)
        return open_item(name, path, f, PATH_RW_PERM); // the contents stay
    std::string file;
    if (!item_posix(folder, name, &file))
        return -1;
    int fd = -1;
    if (short err = platform_files_create(file.c_str(), &fd))
        return err;
    take_existing_dates(fd);
    *f = new_record(fd);
    if (!*f) {
        platform_files_close(fd);
        return -1;
    }
    return 0;
}

short copy_or_move(short srcpath, const char *srcname, short dstpath, const char *dstname, bool move)
{
    t_pathobject src, dst;
    if (!srcname || !dstname || !folder_of(srcpath, &src) || !folder_of(dstpath, &dst))
        return -1;
    // Names are compared byte by byte, so "a" and "A" in one folder count as two files and go on
    // to the service.
    if (pathobject_equal(&src, &dst) && !std::strcmp(srcname, dstname))
        return 0;
    t_fileref r;
    char from[MAX_PATH_CHARS], to[MAX_PATH_CHARS], frompx[MAX_PATH_CHARS], topx[MAX_PATH_CHARS];
    // The reference only proves that the source exists; r is not used afterwards. Links are not
    // followed, so a link is checked as an item of its own. The destination need not exist and
    // gets a potential name.
    if (pathobject_getfileref_name_doit(&src, &r, srcname, false) ||
        pathobject_topotentialname(&src, srcname, from, 0) || pathobject_topotentialname(&dst, dstname, to, 0) ||
        path_nameconform(from, frompx, pathstyle_native, pathform_boot) ||
        path_nameconform(to, topx, pathstyle_native, pathform_boot))
        return -1;
    long err = move ? cocoa_utils_movefile(frompx, topx) : cocoa_utils_copyfile(frompx, topx);
    if (!err)
        return 0;
    short code = code_of(err);
    if (move)
        post("pathobject_movefile error %d moving %s to %s", code, frompx, topx);
    else
        post("pathobject_copyfile error %d copying %s to %s", code, frompx, topx);
    return code;
}

// True when the named item of the destination folder is the source folder.
bool is_source(short srcpath, short dstpath, const char *name)
{
    t_pathobject src, dst, target;
    return folder_of(srcpath, &src) && folder_of(dstpath, &dst) && pathobject_subfolder(&dst, name, &target) == 0 &&
           platform_files_same(&src.po_ref, &target.po_ref);
}

// A recursive copy without merge goes as a whole to cocoa_utils_path_copyfolder. In the other
// cases the destination folder is prepared first and the items follow one by one: merge prepares
// it with path_createfolder, while without merge path_docreatefolder deletes a folder of that name
// and makes it anew. Sub-folders are skipped unless recursive is set.
short do_copyfolder(short srcpath, short dstpath, const char *name, bool recursive, bool merge, short *outpath)
{
    if (!name || !*name)
        return -1;
    // Copying a folder onto itself would first remove it: nothing to do.
    if (is_source(srcpath, dstpath, name)) {
        // Id 0 stands for the default folder, so the caller is given that folder's own id instead.
        if (outpath)
            *outpath = srcpath ? srcpath : path_getdefault();
        return 0;
    }
    if (recursive && !merge)
        return code_of(cocoa_utils_path_copyfolder(srcpath, dstpath, name, outpath, nullptr, 0));
    short prepared = 0;
    short err = merge ? path_createfolder(dstpath, name, &prepared) : path_docreatefolder(dstpath, name, &prepared, 1);
    if (err)
        return err;
    // Packages are walked like other folders, and links are not followed. The list is complete
    // once the folder is open, so copies made during the loop do not turn up in it.
    t_folderstate *s = path_openfolder_flags(srcpath, PATH_FOLDER_PACKAGES_AS_FOLDERS | PATH_FOLDER_NO_ALIASES);
    if (!s)
        return -1;
    t_fileref r;
    while (path_foldernextfileref(s, &r)) {
        char item[MAX_PATH_CHARS] = "";
        fileref_getname(&r, item);
        if (r.fr_flags & FILEREF_FOLDER) {
            if (!recursive)
                continue;
            // Only a merge gets here, since a recursive copy without merge has returned above. The
            // merge goes on level by level.
            short subpath = 0;
            if (path_getpath(srcpath, item, &subpath) == 0)
                do_copyfolder(subpath, prepared, item, true, merge, nullptr);
        } else {
            path_copyfile(srcpath, item, prepared, item);
        }
    }
    path_closefolder(s);
    if (outpath)
        *outpath = prepared;
    return 0;
}

// The named item's reference in the folder; dates come with it.
short item_ref(const char *name, short path, t_fileref *r)
{
    t_pathobject folder;
    if (!folder_of(path, &folder))
        return -1;
    return pathobject_getfileref_name_doit(&folder, r, name, kFollowAliases);
}

} // namespace

short path_lasterror(void)
{
    return s_lasterror.load(std::memory_order_relaxed);
}

void path_setlasterror(short err)
{
    s_lasterror.store(err, std::memory_order_relaxed);
}

extern "C" {

short path_opensysfile(const char *name, short path, t_filehandle *f, short perm)
{
    if (!f)
        return noted(-1);
    *f = nullptr;
    // Positive ids are the volumes of open collectives: their entries open
    // in place.
    if (path > 0 && xpcoll_fromvolid(path))
        return noted(static_cast<short>(xpcoll_openfile(name, path, f, perm)));
    // A positive id that is no open collective comes here too, and folder_of refuses it, which
    // gives -1.
    return noted(open_item(name, path, f, perm));
}

}

short path_opensysfile_fileref(const t_fileref *r, t_filehandle *f, short perm)
{
    if (!f)
        return noted(-1);
    *f = nullptr;
    return noted(r ? open_ref(*r, f, perm) : -1);
}

extern "C" {

short path_createsysfile(const char *name, short path, uint32_t type, t_filehandle *f)
{
    (void)type; // this platform stores no type codes
    if (!f || !name)
        return noted(-1);
    *f = nullptr;
    char file[MAX_PATH_CHARS];
    std::snprintf(file, sizeof file, "%s", name);
    // Only with the default folder is the name read as a whole path: with id 0, "Disk:/tmp/a.txt"
    // is split into a folder id and "a.txt".
    if ((path == 0 || path == path_getdefault()) && path_namehasseparators(name, nullptr)) {
        short folder = 0;
        if (path_frompotentialpathname(name, &folder, file) == 0)
            path = folder;
    }
    return noted(create_item(file, path, f));
}

// This platform keeps no resource forks.
short path_openressysfile(const char *, short, t_filehandle *f, short)
{
    if (f)
        *f = nullptr;
    return -1;
}

short path_createressysfile(const char *, short, uint32_t, t_filehandle *f)
{
    if (f)
        *f = nullptr;
    return -1;
}

short path_openresfile(const char *, short, short *, short)
{
    return -1;
}

void path_setexistingfile(const char *name, short path)
{
    std::snprintf(s_existing_name, sizeof s_existing_name, "%s", name ? name : "");
    s_existing_path = path;
}

// With replace zero, a folder already there is kept and its id handed out. Otherwise it is deleted
// with its contents and made anew.
short path_docreatefolder(short path, const char *name, short *outpath, short replace)
{
    t_pathobject parent, sub;
    if (!name || !*name || !folder_of(path, &parent))
        return -1;
    std::string posix;
    if (!item_posix(parent, name, &posix))
        return -1;
    if (pathobject_subfolder(&parent, name, &sub) == 0) {
        if (!replace) {
            short id = pathobject_genpath_dir(&sub);
            if (outpath)
                *outpath = id;
            return id ? 0 : -1;
        }
        // The id is looked up while the folder still exists. Once the folder is deleted, the id is
        // taken off the search list and out of the database, so that neither goes on naming it.
        short existing = pathobject_lookup(&sub);
        long err = cocoa_utils_path_deletefolder(path, name);
        if (err)
            return code_of(err);
        if (existing) {
            path_remove(&path_searchlist, existing, 1);
            interface_zovdb_removefolder(existing);
        }
    }
    // The umask narrows 0777. When a file of that name is in the way, mkdir fails with EEXIST and
    // the translated code is returned.
    if (::mkdir(posix.c_str(), 0777) != 0)
        return platform_files_error(errno);
    if (pathobject_subfolder(&parent, name, &sub))
        return -1;
    short id = pathobject_genpath_dir(&sub);
    if (!id || !outpath)
        return -1; // the folder is made all the same
    *outpath = id;
    return 0;
}

short path_createnewfolder(short path, const char *name, short *outpath)
{
    // Replace is 1 here, so a folder already there loses its contents.
    return path_docreatefolder(path, name, outpath, 1);
}

// A link is deleted itself, never the item it leads to.
short path_deletefile(const char *name, short path)
{
    t_pathobject folder;
    std::string posix;
    if (!folder_of(path, &folder) || !item_posix(folder, name, &posix))
        return -1;
    platform_fileref ref;
    if (platform_files_ref(posix.c_str(), false, &ref))
        return -1;
    platform_catinfo cat;
    // A link to a folder has to go to unlink, because rmdir refuses links. rmdir also fails on a
    // folder that still holds something, so contents are never removed along with it. When the
    // catalog information cannot be read, the item is treated as a file.
    bool dir = platform_files_catinfo(&ref, &cat) == 0 && cat.folder && !cat.link;
    if ((dir ? ::rmdir(ref.path->s_name) : ::unlink(ref.path->s_name)) != 0)
        return platform_files_error(errno);
    return 0;
}

short path_unlinkfile(const char *name, short path)
{
    return path_deletefile(name, path);
}

// The kernel tests for a taken name and renames in one step, so no other process can put a file
// there in between. A taken name comes back as the translated EEXIST.
short path_renamefile(const char *oldname, short path, const char *newname)
{
    t_pathobject folder;
    std::string from, to;
    if (path > 0 || !folder_of(path, &folder) || !item_posix(folder, oldname, &from) ||
        !item_posix(folder, newname, &to))
        return -1;
    // An existing name is never replaced.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0)
        return platform_files_error(errno);
    return 0;
}

short path_copyfile(short srcpath, const char *srcname, short dstpath, const char *dstname)
{
    return copy_or_move(srcpath, srcname, dstpath, dstname, false);
}

short path_movefile(short srcpath, const char *srcname, short dstpath, const char *dstname)
{
    // Every failure becomes -1, unlike in path_copyfile. The code of a failed move is found only
    // in the posted message.
    return copy_or_move(srcpath, srcname, dstpath, dstname, true) ? -1 : 0;
}

short path_copyfolder(short srcpath, short dstpath, const char *name, long recursive, short *outpath)
{
    return do_copyfolder(srcpath, dstpath, name, recursive != 0, false, outpath);
}

short path_mergefolder(short srcpath, short dstpath, const char *name, long recursive, short *outpath)
{
    return do_copyfolder(srcpath, dstpath, name, recursive != 0, true, outpath);
}

short path_movefolder(short srcpath, short dstpath, const char *name, short *outpath)
{
    if (!name || !*name)
        return -1;
    if (is_source(srcpath, dstpath, name)) {
        if (outpath)
            *outpath = srcpath;
        return 0;
    }
    return code_of(cocoa_utils_path_copyfolder(srcpath, dstpath, name, outpath, nullptr, 1));
}

short path_deletefolder(short path, const char *name)
{
    t_pathobject parent, sub;
    // Unusable arguments answer 1 here, not -1 as in path_docreatefolder.
    if (!name || !*name || !folder_of(path, &parent))
        return 1;
    short id = pathobject_subfolder(&parent, name, &sub) == 0 ? pathobject_lookup(&sub) : 0;
    long err = cocoa_utils_path_deletefolder(path, name);
    // 1 is passed on as it is; code_of would take it for the errno value 1 and translate it.
    if (err)
        return err == 1 ? 1 : code_of(err);
    if (id)
        path_remove(&path_searchlist, id, 1);
    return 0;
}

short path_overwritefile(const char *srcname, short path, const char *dstname, uint32_t type)
{
    if (!srcname || !dstname)
        return -1;
    // Without this test the one file would be opened twice, and the cut to length 0 below would
    // empty it before it is read.
    if (!std::strcmp(srcname, dstname))
        return 0;
    t_filehandle src = nullptr, dst = nullptr;
    if (short err = path_opensysfile(srcname, path, &src, PATH_READ_PERM)) {
        error("%s: error %d renaming file", srcname, err);
        return err;
    }
    short err = path_opensysfile(dstname, path, &dst, PATH_WRITE_PERM);
    if (err)
        err = path_createsysfile(dstname, path, type, &dst);
    if (err) {
        sysfile_close(src);
        // A refusal can arrive as the platform code or as a negated errno value; all three become
        // the one permission code.
        if (err == kPlatformErrPermission || err == -EACCES || err == -EROFS) {
            error("%s: file is read-only", dstname);
            return kPlatformErrPermission;
        }
        error("%s: error %d creating file", dstname, err);
        return err;
    }
    short result = 0;
    // The old contents go first: 4 new bytes written over a 10-byte file would otherwise leave the
    // last 6 old bytes behind.
    if (sysfile_seteof(dst, 0) || sysfile_spoolcopy(src, dst, 0)) {
        error("%s: error %d renaming file", srcname, -1);
        result = -1;
    }
    sysfile_close(src);
    sysfile_close(dst);
    if (result)
        return result;
    t_fileinfo info;
    if (short e = path_fileinfo(dstname, path, &info))
        return e;
    info.type = type;
    return path_setfileinfo(dstname, path, &info);
}

// When the item is not found, *type is left alone; when it has no known type, *type is set to 0.
// Both answer 1.
short getfiletype(const char *name, short path, uint32_t *type)
{
    t_fileref r;
    if (item_ref(name, path, &r))
        return 1;
    uint32_t t = fileref_getfiletype(&r, true);
    if (type)
        *type = t;
    return t ? 0 : 1;
}

// Type, creator and Finder flags are not stored here: nothing to set.
short path_setfileinfo(const char *name, short path, const t_fileinfo *info)
{
    t_fileref r;
    return info && item_ref(name, path, &r) == 0 ? 0 : -1;
}

short path_getfiledatesandsize(const char *name, short path, uint64_t *created, uint64_t *modified,
                               uint64_t *accessed, uint64_t *size)
{
    t_fileref r;
    short err = item_ref(name, path, &r);
    // The callee takes modified, accessed, created and size, which is not the order of the
    // parameters above.
    if (!err)
        err = fileref_getdatesandsize(&r, modified, accessed, created, size);
    if (err) {
        // On failure each output that was passed is zeroed, so a caller that ignores the result
        // does not read an unset value.
        for (uint64_t *p : {created, modified, accessed, size})
            if (p)
                *p = 0;
    }
    return err;
}

short path_getfilemoddate(const char *name, short path, uint64_t *modified)
{
    return path_getfiledatesandsize(name, path, nullptr, modified, nullptr, nullptr);
}

short path_setfilemoddate(const char *name, short path, uint64_t modified)
{
    t_fileref r;
    if (item_ref(name, path, &r))
        return -1;
    return platform_files_setmoddate(fileref_platform(&r), modified);
}

short path_getfilecreationdate(const char *name, short path, uint64_t *created)
{
    return path_getfiledatesandsize(name, path, created, nullptr, nullptr, nullptr);
}

short path_getfilesize(const char *name, short path, uint64_t *size)
{
    return path_getfiledatesandsize(name, path, nullptr, nullptr, nullptr, size);
}

}
