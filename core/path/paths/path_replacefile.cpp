#include "core/path/paths/path_replacefile.h"

#include "platform/files/files.h"
#include "zov/path.h"

#include <cerrno>
#include <climits>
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

}

short path_writefile_replacing(short path, const char *name, const char *data, size_t size)
{
    char posix[MAX_PATH_CHARS];
    if (!name || !*name)
        return -1;
    // A name with separators in the default folder is a path of its own, as
    // for creating a file.
    char file[MAX_PATH_CHARS];
    if ((path == 0 || path == path_getdefault()) && path_namehasseparators(name, nullptr) &&
        path_frompotentialpathname(name, &path, file) == 0)
        name = file;
    if (path_toabsolutesystempath(path, name, posix) != 0)
        return -1;
    const std::string dst = destination_of(posix);
    if (dst.empty())
        return platform_files_error(ELOOP);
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
