#include "core/path/paths/path_replacefile.h"

#include "platform/files/files.h"
#include "zov/path.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The file a rename must replace: a link's target, so that the link stays.
std::string destination_of(const char *posix)
{
    struct stat st;
    if (::lstat(posix, &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char *real = ::realpath(posix, nullptr)) {
            std::string out = real;
            std::free(real);
            return out;
        }
    }
    return posix;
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
    if (!name || !*name || path_toabsolutesystempath(path, name, posix) != 0)
        return -1;
    const std::string dst = destination_of(posix);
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
