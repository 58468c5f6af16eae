// The temporary folder shared by every running instance of the program, its
// per-instance lock files and the temporary files of this run.
#include "core/path/paths/path_prefs.h"
#include "core/path/paths/pathobject.h"

#include "zov/symbol.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace {

// One file made by path_copytotempfile and due for deletion by path_deletetempfiles. The name is a
// bare file name inside the folder path.
struct tempfile_entry {
    char name[256];
    short path;
};

// Null until the first file is copied, and null again once path_deletetempfiles has run.
std::vector<tempfile_entry> *s_runlist = nullptr;
// The open descriptor of this run's lock file, 0 for none. It has to stay open: closing it
// releases the flock by which other instances see that the folder is in use.
int s_lockfd = 0;
// Set once the folder exists. From then on the folder is never replaced, since it may already hold
// files of this run.
bool s_setup = false;

// "temp64-" and the program's own name, cut to 19 characters when longer
// than 20; "zov" when the program has no name.
std::string folder_name()
{
    std::string exe = platform_files_executable();
    std::string name = exe.substr(exe.find_last_of('/') + 1);
    if (name.empty())
        name = "zov";
    // Keeps what follows the last dot, so a program called "org.demo.tool" yields "temp64-tool".
    name = name.substr(name.find_last_of('.') + 1);
    if (name.size() > 20)
        name.resize(19);
    return "temp64-" + name;
}

// True when another instance holds one of the folder's lock files; stale
// lock files are deleted on the way.
bool lock_held(short folder)
{
    t_folderstate *state = path_openfolder(folder);
    if (!state)
        return false;
    uint32_t type = 0;
    char name[MAX_PATH_CHARS], rest[8];
    bool held = false;
    while (!held && path_foldernextfile(state, &type, name, 0)) {
        // 15 is the 9 characters of "orv_lock_" plus the 6 that mkostemp fills in; other files in
        // the folder are passed over.
        if (std::strlen(name) != 15 || std::sscanf(name, "orv_lock_%6s", rest) != 1)
            continue;
        char posix[MAX_PATH_CHARS];
        if (path_toabsolutesystempath(folder, name, posix))
            continue;
        int fd = ::open(posix, O_RDWR | O_NONBLOCK | O_CLOEXEC);
        // A lock dies with the process that held it, so a file left by a crashed instance can be
        // locked here and is then deleted as stale.
        if (fd > 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            fd = -1;
        }
        // A lock file that cannot be opened also counts as held: in doubt the folder is kept.
        if (fd <= 0) {
            held = true;
            break;
        }
        ::unlink(posix);
        ::close(fd);
    }
    path_closefolder(state);
    return held;
}

void make_lock(short folder)
{
    char posix[MAX_PATH_CHARS];
    if (path_toabsolutesystempath(folder, nullptr, posix))
        return;
    std::string templ = std::string(posix) + "/orv_lock_XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back(0);
    // No child process inherits the lock file.
    int fd = ::mkostemp(buf.data(), O_CLOEXEC);
    if (fd < 0)
        return;
    // Another instance scanning in lock_held can lock the new file first. The file is then given
    // up, s_lockfd stays 0 and the next pathobject_tempfolder call tries again.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::unlink(buf.data());
        ::close(fd);
        return;
    }
    s_lockfd = fd;
}

// The unique name "u123456789." and the text without its leading dots.
void unique_name(const char *text, char *out, size_t size)
{
    while (text && *text == '.')
        ++text;
    std::snprintf(out, size, "%s.%s", symbol_unique()->s_name, text ? text : "");
}

} // namespace

extern "C" {

short pathobject_tempfolder(t_pathobject *out)
{
    short prefs = 0;
    if (preferences_path(nullptr, 1, &prefs))
        return -1;
    std::string name = folder_name();
    short folder = 0, existing = 0;
    bool replace = false;
    // Only the first call of a run may replace the folder, and only when it is missing or no other
    // instance holds a lock in it.
    if (!s_setup)
        replace = path_getpath(prefs, name.c_str(), &existing) != 0 || !lock_held(existing);
    short err = path_docreatefolder(prefs, name.c_str(), &folder, replace);
    if (err)
        return err;
    s_setup = true;
    if (out && !path_indexlookup(folder, out))
        return -1;
    // The lock comes after the folder is made, because the lock file lives inside it.
    if (!s_lockfd)
        make_lock(folder);
    return 0;
}

short path_tempfolder(void)
{
    t_pathobject folder;
    if (pathobject_tempfolder(&folder))
        return 0;
    return folder.po_id ? folder.po_id : pathobject_genpath_dir(&folder);
}

short path_tempfilename(const char *name, char *outname, short *outpath)
{
    short folder = path_tempfolder();
    if (outpath)
        *outpath = folder;
    if (outname)
        unique_name(name, outname, MAX_PATH_CHARS);
    // Without the folder, path 0 would put the file among the user's own.
    return folder ? 0 : -1;
}

short path_copytotempfile(short srcpath, const char *srcname, short *outpath, char *outname)
{
    short folder = path_tempfolder();
    if (outpath)
        *outpath = folder;
    if (!folder || !srcname)
        return -1;
    const char *dot = std::strrchr(srcname, '.');
    char name[256];
    // "take.wav" becomes something like "u123456789.wav"; a name without a dot ends in the bare
    // dot.
    unique_name(dot ? dot : "", name, sizeof name);
    uint32_t type = 0;
    getfiletype(srcname, srcpath, &type);
    t_filehandle src = nullptr, dst = nullptr;
    if (path_opensysfile(srcname, srcpath, &src, PATH_READ_PERM) == 0 &&
        path_createsysfile(name, folder, type, &dst) == 0) {
        t_ptr_uint size = 0;
        sysfile_geteof(src, &size);
        short err = sysfile_spoolcopy(src, dst, size);
        sysfile_close(src);
        sysfile_close(dst);
        if (err)
            return -1;
        if (!s_runlist)
            s_runlist = new std::vector<tempfile_entry>;
        tempfile_entry e{};
        std::snprintf(e.name, sizeof e.name, "%s", name);
        e.path = folder;
        s_runlist->push_back(e);
        if (outname)
            std::snprintf(outname, MAX_PATH_CHARS, "%s", name);
        return 0;
    }
    if (src)
        sysfile_close(src);
    if (dst)
        sysfile_close(dst);
    return -1;
}

void path_deltempfile(void *entry)
{
    auto *e = static_cast<tempfile_entry *>(entry);
    path_deletefile(e->name, e->path);
}

void path_deletetempfiles(void)
{
    if (s_runlist) {
        // Files go first and the lock last, so that the folder still counts as in use while it is
        // being emptied.
        for (tempfile_entry &e : *s_runlist)
            path_deltempfile(&e);
        delete s_runlist;
        s_runlist = nullptr;
    }
    if (s_lockfd) {
        std::string posix;
        // The path is asked of the descriptor, so this has to happen before the close.
        if (platform_files_fdpath(s_lockfd, &posix))
            ::unlink(posix.c_str());
        ::close(s_lockfd);
        s_lockfd = 0;
    }
}

}
