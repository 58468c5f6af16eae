// Files opened by name and folder, and the text reader and writer over
// them, in the least form the dictionary files need until the path system
// and the file streams exist: file streams only (no memory streams, no
// sections, no collectives), and a folder is either path 0 (the name is a
// full or current-folder name) or an identifier of core/path/locatefile.h.
#include "core/path/locatefile.h"

#include "zov/charset.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysfile.h"
#include "zov/sysmem.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

short platform_error(int e)
{
    return static_cast<short>(e ? -e : -1);
}

// The file's full name, or false when the folder is unknown.
bool full_name(const char *name, short path, std::string *out)
{
    if (!name || !*name)
        return false;
    if (path == 0 || name[0] == '/') {
        *out = name;
        return true;
    }
    std::string folder;
    if (!path_folder_of(path, &folder))
        return false;
    *out = folder + "/" + name;
    return true;
}

short open_record(const std::string &file, int oflags, t_filehandle *f)
{
    int fd = ::open(file.c_str(), oflags | O_CLOEXEC, 0666);
    if (fd < 0)
        return platform_error(errno);
    auto *rec = static_cast<_filestruct *>(sysmem_newptrclear(sizeof(_filestruct)));
    if (!rec) {
        ::close(fd);
        return -1;
    }
    rec->f_fork = fd;
    *f = rec;
    return 0;
}

} // namespace

extern "C" {

short path_opensysfile(const char *name, short path, t_filehandle *f, short perm)
{
    if (!f)
        return -1;
    *f = nullptr;
    std::string file;
    if (!full_name(name, path, &file))
        return -1;
    int oflags = perm == PATH_RW_PERM ? O_RDWR : perm == PATH_WRITE_PERM ? O_WRONLY : O_RDONLY;
    return open_record(file, oflags, f);
}

short path_createsysfile(const char *name, short path, uint32_t type, t_filehandle *f)
{
    (void)type; // this platform keeps no type codes
    if (!f)
        return -1;
    *f = nullptr;
    std::string file;
    if (!full_name(name, path, &file))
        return -1;
    return open_record(file, O_RDWR | O_CREAT, f);
}

}
