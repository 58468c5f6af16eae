// reactivator HOST: renames the host program's Contents/_Frameworks back to
// Frameworks. Where Frameworks is already there, _Frameworks is removed and
// Frameworks kept. A failed rename exits with the negative errno.
#include "platform/checker/checker.h"
#include "platform/checker/checker_delete.h"
#include "platform/checker/checker_rename.h"
#include "platform/checker/checker_run.h"

#include <cerrno>
#include <sys/stat.h>

int main(int argc, char **argv)
{
    checker_write_pid();
    if (argc < 2)
        return 0;
    const std::string contents = std::string(argv[1]) + "/Contents";
    const std::string active = contents + "/Frameworks", aside = contents + "/_Frameworks";
    struct stat st;
    if (!checker_path_fits(aside) || stat(contents.c_str(), &st) != 0 || lstat(aside.c_str(), &st) != 0)
        return 0;
    const int err = checker_rename(aside, active);
    if (err == EEXIST) {
        checker_delete_item(aside);
        return 0;
    }
    return -err;
}
