/*
 * Moves the files of an old shared folder into a new one and clears away what is then empty. The
 * folder ids are found step by step from path_systemzovfolder, and a missing step ends the work
 * early. Files move before the emptiness tests, and the inner folder is deleted before the outer
 * one is tested.
 */
#include "core/path/paths/path_migrate.h"

#include "core/path/paths/pathobject.h"
#include "zov/path.h"

#include <string>
#include <vector>

namespace {

constexpr uint32_t k_folder_type = path_fourcc("fold");

// 0 means not found. Refusing a parent of 0 lets the lookups be chained without testing each one.
short subfolder(short parent, const char *name)
{
    short found = 0;
    return parent && path_getpath(parent, name, &found) == 0 ? found : 0;
}

std::vector<std::string> files_of(short folder)
{
    std::vector<std::string> names;
    t_folderstate *state = path_openfolder(folder);
    if (!state)
        return names;
    char name[MAX_PATH_CHARS];
    uint32_t type = 0;
    while (path_foldernextfile(state, &type, name, 0))
        if (type != k_folder_type)
            names.push_back(name);
    path_closefolder(state);
    return names;
}

} // namespace

void path_migrate_oldfolder(short destination, const char *oldname)
{
    const short packages = subfolder(path_systemzovfolder(), "Packages");
    const short zov = subfolder(packages, "Zov");
    if (!destination || !zov)
        return;
    if (const short old = subfolder(zov, oldname)) {
        for (const std::string &name : files_of(old))
            // The user's own file of that name wins: the old one stays.
            if (!path_exists(destination, name.c_str()))
                path_movefile(old, name.c_str(), destination, name.c_str());
        if (path_folder_is_essentially_empty(old))
            path_deletefolder(zov, oldname);
    }
    if (path_folder_is_essentially_empty(zov))
        path_deletefolder(packages, "Zov");
}
