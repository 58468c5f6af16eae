#include "core/path/paths/path_replacefile.h"

#include "platform/files/files.h"
#include "zov/path.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int k_link_hops = 40; // as the kernel follows them

// The file a rename must replace: a link's target, through links to links,
// so that every link stays; a link to nothing yet names the file to make.
// Empty for links that loop.
std::string destination_of(const char *posix)
{
    std::string at = posix;
    for (int hops = 0; hops < k_link_hops; ++hops) {
        struct stat st;
        char target[PATH_MAX];
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return at;
        const ssize_t n = ::readlink(at.c_str(), target, sizeof target - 1);
        if (n <= 0)
            return at;
        target[n] = 0;
        at = target[0] == '/' ? std::string(target) : at.substr(0, at.rfind('/') + 1) + target;
    }
    return std::string();
}

// The new file beside the destination; a stale one left by an earlier
// failed save goes first.
int open_beside(const std::string &dst, std::string *temp)
{
    const size_t slash = dst.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : dst.substr(0, slash + 1);
    *temp = dir + "." + dst.substr(dir.size()) + ".saving";
    ::unlink(temp->c_str());
    return ::open(temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

short write_all(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return platform_files_error(errno);
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return ::fsync(fd) == 0 ? 0 : platform_files_error(errno);
}

// The file a save in this folder under this name replaces (see
// destination_of); empty when the name resolves to no path.
std::string destination_in(short path, const char *name, short *err)
{
    char posix[MAX_PATH_CHARS];
    *err = -1;
    if (!name || !*name)
        return std::string();
    // A name with separators in the default folder is a path of its own, as
    // for creating a file.
    char file[MAX_PATH_CHARS];
    if ((path == 0 || path == path_getdefault()) && path_namehasseparators(name, nullptr) &&
        path_frompotentialpathname(name, &path, file) == 0)
        name = file;
    if (path_toabsolutesystempath(path, name, posix) != 0)
        return std::string();
    std::string dst = destination_of(posix);
    *err = dst.empty() ? platform_files_error(ELOOP) : 0;
    return dst;
}

short replace_file(const std::string &dst, const char *data, size_t size)
{
    std::string temp;
    const int fd = open_beside(dst, &temp);
    if (fd < 0)
        return platform_files_error(errno);
    short err = 0;
    struct stat old;
    if (::stat(dst.c_str(), &old) == 0 && ::fchmod(fd, old.st_mode & 07777) != 0)
        err = platform_files_error(errno);
    if (!err)
        err = write_all(fd, data, size);
    if (::close(fd) != 0 && !err)
        err = platform_files_error(errno);
    if (!err && ::rename(temp.c_str(), dst.c_str()) != 0)
        err = platform_files_error(errno);
    if (err)
        ::unlink(temp.c_str());
    return err;
}

// Whether the regular file at dst holds exactly these bytes.
bool holds(const std::string &dst, const char *data, size_t size)
{
    struct stat st;
    if (::stat(dst.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || static_cast<size_t>(st.st_size) != size)
        return false;
    const int fd = ::open(dst.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[16384];
    size_t at = 0;
    bool same = true;
    while (same && at < size) {
        const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, size - at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || std::memcmp(buffer, data + at, static_cast<size_t>(n)) != 0)
            same = false;
        else
            at += static_cast<size_t>(n);
    }
    ::close(fd);
    return same;
}

}

short path_writefile_replacing(short path, const char *name, const char *data, size_t size)
{
    short err = 0;
    const std::string dst = destination_in(path, name, &err);
    return dst.empty() ? err : replace_file(dst, data, size);
}

short path_writefile_if_changed(short path, const char *name, const char *data, size_t size)
{
    short err = 0;
    const std::string dst = destination_in(path, name, &err);
    if (dst.empty())
        return err;
    return holds(dst, data, size) ? 0 : replace_file(dst, data, size);
}
