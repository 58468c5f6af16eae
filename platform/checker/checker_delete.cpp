#include "platform/checker/checker_delete.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

void checker_unlock(const std::string &path)
{
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    int flags = 0;
    if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_IMMUTABLE_FL)) {
        flags &= ~FS_IMMUTABLE_FL;
        ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    close(fd);
}

int checker_delete_contents(const std::string &folder)
{
    DIR *dir = opendir(folder.c_str());
    if (!dir)
        return errno;
    int result = 0;
    while (result == 0) {
        errno = 0;
        const dirent *entry = readdir(dir);
        if (!entry) {
            result = errno; // 0 at the end of the folder
            break;
        }
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        result = checker_delete_item(folder + "/" + name);
    }
    closedir(dir);
    return result;
}

int checker_delete_item(const std::string &path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return errno;
    // Unlocked first: nothing inside a locked folder can be removed either.
    if (!S_ISLNK(st.st_mode))
        checker_unlock(path);
    if (S_ISDIR(st.st_mode)) {
        if (int err = checker_delete_contents(path))
            return err;
        return rmdir(path.c_str()) == 0 ? 0 : errno;
    }
    return unlink(path.c_str()) == 0 ? 0 : errno;
}
