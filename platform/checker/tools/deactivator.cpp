// deactivator HOST: renames the host program's Contents/Frameworks to
// _Frameworks, removing a stale _Frameworks first. Always exits with 0.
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
    if (!checker_path_fits(active) || stat(contents.c_str(), &st) != 0 || lstat(active.c_str(), &st) != 0)
        return 0;
    if (checker_rename(active, aside) == EEXIST) {
        checker_delete_item(aside);
        checker_rename(active, aside);
    }
    return 0;
}
