#include "platform/files/files.h"

#include "zov/charset.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// The largest count Linux moves in one read or write call.
constexpr uint64_t kMaxTransfer = 0x7ffff000ULL;

uint64_t to1904(const struct statx_timestamp &t)
{
    return static_cast<uint64_t>(t.tv_sec) + kPlatformEpoch1904;
}

// Eight bytes a step: every reference made asks it of its whole path.
bool has_high_bytes(const char *p, size_t n)
{
    constexpr uint64_t kHigh = 0x8080808080808080ULL;
    for (; n >= 8; p += 8, n -= 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        if (word & kHigh)
            return true;
    }
    for (; n; ++p, --n)
        if (static_cast<unsigned char>(*p) > 127)
            return true;
    return false;
}

bool has_high_bytes(const std::string &s)
{
    return has_high_bytes(s.data(), s.size());
}

// The text in NFC, or the text itself when it needs no change.
std::string nfc(const std::string &s)
{
    char *out = nullptr;
    long size = 0;
    if (!zovstring_conform(s.c_str(), static_cast<long>(s.size()), &out, &size))
        return s;
    std::string r(out);
    sysmem_freeptr(out);
    return r;
}

// As above, in place: most paths are plain ASCII and need no copy.
void to_nfc(std::string *s)
{
    if (has_high_bytes(*s))
        *s = nfc(*s);
}

// A followed link is named by its target's path, so that a folder reached
// through a link is the same folder as the target (and walks end there).
short fill(const std::string &path, bool follow, platform_fileref *out)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return platform_files_error(errno);
    std::string target;
    if (follow && S_ISLNK(st.st_mode)) {
        char *real = ::realpath(path.c_str(), nullptr);
        if (!real)
            return platform_files_error(errno);
        target = real;
        std::free(real);
        if (::stat(target.c_str(), &st) != 0)
            return platform_files_error(errno);
    }
    std::memset(out, 0, sizeof *out);
    out->dev = st.st_dev;
    out->ino = st.st_ino;
    out->path = gensym(target.empty() ? path.c_str() : target.c_str());
    return 0;
}

// The folder's entry whose NFC form equals the name's, when there is one.
bool find_nfc(const std::string &folder, const std::string &name, std::string *found)
{
    std::vector<std::string> names;
    if (platform_files_list(folder.empty() ? "/" : folder.c_str(), &names) != 0)
        return false;
    std::string want = nfc(name);
    for (const std::string &n : names) {
        if (nfc(n) == want) {
            *found = n;
            return true;
        }
    }
    return false;
}

// Whether no component from part on is empty, "." or "..": no slash at the
// end either.
bool components_normal(const char *part)
{
    for (;;) {
        const char *end = std::strchr(part, '/');
        size_t n = end ? static_cast<size_t>(end - part) : std::strlen(part);
        if (n == 0 || (n == 1 && part[0] == '.') || (n == 2 && part[0] == '.' && part[1] == '.'))
            return false;
        if (!end)
            return true;
        part = end + 1;
    }
}

// Whether an absolute path reads the same normalised: no empty, "." or ".."
// component, and no slash at the end (but for the root).
bool is_normal(const char *path)
{
    if (path[0] != '/')
        return false;
    return !path[1] || components_normal(path + 1);
}

// The last folder whose path was found normal and plain ASCII: a folder's
// children are asked for one after another, and a name's text never changes.
std::atomic<const t_symbol *> s_plain_folder{nullptr};

bool plain_folder(const t_symbol *path)
{
    if (s_plain_folder.load(std::memory_order_relaxed) == path)
        return true;
    if (!is_normal(path->s_name) || has_high_bytes(path->s_name, std::strlen(path->s_name)))
        return false;
    s_plain_folder.store(path, std::memory_order_relaxed);
    return true;
}

std::string join(const std::string &folder, const std::string &name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// Takes the path over: the reference is made from it without further copies.
short ref_with_nfc(std::string &&path, bool follow, platform_fileref *out)
{
    std::string p = std::move(path);
    to_nfc(&p);
    short err = fill(p, follow, out);
    if (err == 0 || !has_high_bytes(p))
        return err;
    // Compare each component in NFC against the names on disk.
    std::string built = "/";
    size_t i = 1;
    while (i <= p.size()) {
        size_t j = p.find('/', i);
        if (j == std::string::npos)
            j = p.size();
        std::string part = p.substr(i, j - i);
        i = j + 1;
        if (part.empty())
            continue;
        std::string candidate = join(built, part);
        struct stat st;
        if (::lstat(candidate.c_str(), &st) != 0) {
            std::string found;
            if (!has_high_bytes(part) || !find_nfc(built, part, &found))
                return err;
            candidate = join(built, found);
        }
        built = candidate;
    }
    return fill(built, follow, out);
}

// The path of the named item in the folder at base, in one allocation.
std::string child_path(const char *base, const char *name, size_t nn)
{
    const size_t nb = std::strlen(base);
    std::string joined;
    joined.reserve(nb + 1 + nn);
    if (!(nb == 1 && base[0] == '/'))
        joined.append(base, nb);
    joined.push_back('/');
    joined.append(name, nn);
    return joined;
}

// Normal and ASCII as a whole when both parts are: nothing to normalise.
bool plain_child(const platform_fileref *folder, const char *name, size_t nn)
{
    return plain_folder(folder->path) && components_normal(name) && !has_high_bytes(name, nn);
}

// The item itself, a link not followed; false with errno set.
bool look(const char *path, struct statx *sx)
{
    return ::statx(AT_FDCWD, path, AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, sx) == 0;
}

void describe(const char *path, const struct statx &sx, platform_catinfo *out)
{
    out->link = S_ISLNK(sx.stx_mode);
    if (out->link) {
        // A link stands for its target's kind and size; its own dates stay.
        struct stat st;
        out->folder = ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
    } else {
        out->folder = S_ISDIR(sx.stx_mode);
    }
    out->size = out->folder ? 0 : sx.stx_size;
    out->modified = to1904(sx.stx_mtime);
    out->accessed = to1904(sx.stx_atime);
    out->created = (sx.stx_mask & STATX_BTIME) ? to1904(sx.stx_btime) : out->modified;
}

} // namespace

short platform_files_error(int e)
{
    switch (e) {
    case 0:
        return -1;
    case EPERM:
        return kPlatformErrPermission;
    case ENOTEMPTY:
        return -10039;
    default:
        return static_cast<short>(-e);
    }
}

short platform_files_ref(const char *posix, bool follow, platform_fileref *out)
{
    if (!posix || posix[0] != '/' || !out)
        return -1;
    // "." and ".." are taken lexically, as the path names of the engine do.
    // Most paths (a folder's own, joined with a plain name) are normal
    // already, and the normalisation is the costly part of a reference.
    std::string p = is_normal(posix) ? std::string(posix) : std::filesystem::path(posix).lexically_normal().string();
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return ref_with_nfc(std::move(p), follow, out);
}

short platform_files_child(const platform_fileref *folder, const char *name, bool follow, platform_fileref *out)
{
    if (!folder || !folder->path || !name || !*name || !out)
        return -1;
    // A folder's own path is normal; so is it joined with a plain name, and
    // then the joined text goes straight to the reference.
    const size_t nn = std::strlen(name);
    std::string joined = child_path(folder->path->s_name, name, nn);
    if (plain_child(folder, name, nn))
        return fill(joined, follow, out);
    if (!is_normal(joined.c_str()))
        return platform_files_ref(joined.c_str(), follow, out);
    return ref_with_nfc(std::move(joined), follow, out);
}

short platform_files_parent(const platform_fileref *item, platform_fileref *out)
{
    if (!item || !item->path || !out)
        return -1;
    std::string p = item->path->s_name;
    size_t slash = p.find_last_of('/');
    std::string parent = slash == 0 || slash == std::string::npos ? "/" : p.substr(0, slash);
    return fill(parent, true, out);
}

bool platform_files_same(const platform_fileref *a, const platform_fileref *b)
{
    return a && b && a->path && b->path && a->dev == b->dev && a->ino == b->ino;
}

short platform_files_catinfo(const platform_fileref *ref, platform_catinfo *out)
{
    if (!ref || !ref->path || !out)
        return -1;
    struct statx sx;
    if (!look(ref->path->s_name, &sx))
        return platform_files_error(errno);
    describe(ref->path->s_name, sx, out);
    return 0;
}

short platform_files_child_catinfo(const platform_fileref *folder, const char *name, platform_fileref *out,
                                   platform_catinfo *cat)
{
    if (!folder || !folder->path || !name || !*name || !out || !cat)
        return -1;
    const size_t nn = std::strlen(name);
    if (!plain_child(folder, name, nn)) {
        short err = platform_files_child(folder, name, false, out);
        return err ? err : platform_files_catinfo(out, cat);
    }
    std::string joined = child_path(folder->path->s_name, name, nn);
    struct statx sx;
    if (!look(joined.c_str(), &sx))
        return platform_files_error(errno);
    std::memset(out, 0, sizeof *out);
    out->dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    out->ino = sx.stx_ino;
    out->path = gensym(joined.c_str());
    describe(joined.c_str(), sx, cat);
    return 0;
}

short platform_files_resolvelink(platform_fileref *ref)
{
    if (!ref || !ref->path)
        return -1;
    return fill(ref->path->s_name, true, ref);
}

short platform_files_refresh(platform_fileref *ref)
{
    if (!ref || !ref->path)
        return -1;
    return fill(ref->path->s_name, false, ref);
}

short platform_files_setmoddate(const platform_fileref *ref, uint64_t modified1904)
{
    if (!ref || !ref->path)
        return -1;
    struct timespec times[2];
    times[0].tv_nsec = UTIME_OMIT;
    times[0].tv_sec = 0;
    times[1].tv_sec = static_cast<time_t>(modified1904 - kPlatformEpoch1904);
    times[1].tv_nsec = 0;
    return ::utimensat(AT_FDCWD, ref->path->s_name, times, 0) == 0 ? 0 : platform_files_error(errno);
}

short platform_files_list(const char *posix, std::vector<std::string> *names)
{
    DIR *dir = ::opendir(posix);
    if (!dir)
        return platform_files_error(errno);
    names->clear();
    while (const dirent *e = ::readdir(dir)) {
        size_t n = std::strlen(e->d_name);
        if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, ".."))
            continue;
        if (!charset_isvalidutf8(e->d_name, static_cast<long>(n), nullptr))
            continue;
        names->emplace_back(e->d_name, n);
    }
    ::closedir(dir);
    return 0;
}

short platform_files_open(const char *posix, short perm, int *fd)
{
    int oflags = perm == 3 ? O_RDWR : perm == 2 ? O_WRONLY : O_RDONLY;
    int f = ::open(posix, oflags | O_CLOEXEC);
    if (f < 0)
        return platform_files_error(errno);
    *fd = f;
    return 0;
}

short platform_files_create(const char *posix, int *fd)
{
    int f = ::open(posix, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (f < 0)
        return platform_files_error(errno);
    *fd = f;
    return 0;
}

short platform_files_read(int fd, void *buf, uint64_t *count, bool nocache)
{
    uint64_t want = *count, done = 0;
    off_t start = nocache ? ::lseek(fd, 0, SEEK_CUR) : 0;
    if (nocache && start < 0)
        return platform_files_error(errno);
    short err = 0;
    while (done < want) {
        size_t n = static_cast<size_t>(std::min(want - done, kMaxTransfer));
        ssize_t got = nocache ? ::pread(fd, static_cast<char *>(buf) + done, n, start + static_cast<off_t>(done))
                              : ::read(fd, static_cast<char *>(buf) + done, n);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            err = platform_files_error(errno);
            break;
        }
        if (got == 0) {
            err = kPlatformErrEof;
            break;
        }
        done += static_cast<uint64_t>(got);
    }
    if (nocache) {
        ::lseek(fd, start + static_cast<off_t>(done), SEEK_SET);
        ::posix_fadvise(fd, start, static_cast<off_t>(done), POSIX_FADV_DONTNEED);
    }
    *count = done;
    return err;
}

short platform_files_write(int fd, const void *buf, uint64_t *count, bool nocache)
{
    uint64_t want = *count, done = 0;
    off_t start = nocache ? ::lseek(fd, 0, SEEK_CUR) : 0;
    if (nocache && start < 0)
        return platform_files_error(errno);
    short err = 0;
    while (done < want) {
        size_t n = static_cast<size_t>(std::min(want - done, kMaxTransfer));
        const char *from = static_cast<const char *>(buf) + done;
        ssize_t put = nocache ? ::pwrite(fd, from, n, start + static_cast<off_t>(done)) : ::write(fd, from, n);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            err = platform_files_error(errno);
            break;
        }
        done += static_cast<uint64_t>(put);
    }
    if (nocache) {
        ::lseek(fd, start + static_cast<off_t>(done), SEEK_SET);
        ::fdatasync(fd);
        ::posix_fadvise(fd, start, static_cast<off_t>(done), POSIX_FADV_DONTNEED);
    }
    *count = done;
    return err;
}

short platform_files_setpos(int fd, int mode, int64_t offset)
{
    int whence = mode == 2 ? SEEK_END : mode == 3 ? SEEK_CUR : SEEK_SET;
    return ::lseek(fd, static_cast<off_t>(offset), whence) < 0 ? platform_files_error(errno) : 0;
}

short platform_files_getpos(int fd, uint64_t *pos)
{
    off_t p = ::lseek(fd, 0, SEEK_CUR);
    if (p < 0)
        return platform_files_error(errno);
    *pos = static_cast<uint64_t>(p);
    return 0;
}

short platform_files_getsize(int fd, uint64_t *size)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return platform_files_error(errno);
    *size = static_cast<uint64_t>(st.st_size);
    return 0;
}

short platform_files_setsize(int fd, uint64_t size)
{
    return ::ftruncate(fd, static_cast<off_t>(size)) == 0 ? 0 : platform_files_error(errno);
}

short platform_files_close(int fd)
{
    return ::close(fd) == 0 ? 0 : platform_files_error(errno);
}

bool platform_files_fdpath(int fd, std::string *out)
{
    char link[64], buf[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = ::readlink(link, buf, sizeof buf - 1);
    if (n <= 0 || buf[0] != '/')
        return false;
    buf[n] = 0;
    *out = buf;
    return true;
}

std::string platform_files_home()
{
    if (const char *h = std::getenv("HOME"); h && *h)
        return h;
    struct passwd pw, *found = nullptr;
    char buf[4096];
    if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return "/tmp";
}

std::string platform_files_userdir(const char *variable, const char *fallback)
{
    if (const char *v = std::getenv(variable); v && v[0] == '/')
        return v;
    return platform_files_home() + "/" + fallback;
}

std::string platform_files_executable()
{
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    buf[n] = 0;
    return buf;
}
