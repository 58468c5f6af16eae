#include "database/packages/packages_paths.h"

#include "patcher/record/jpatcher.h"
#include "zov/kernel.h"
#include "zov/linklist.h"
#include "zov/path.h"

#include <strings.h>

namespace {

t_symbol *s_translation = nullptr;
short s_translation_folder = 0;

constexpr uint32_t k_folder_type = 0x666f6c64; // 'fold'

// The named sub-folder of the user's folder, an exact match first, else the
// first whose name differs only in case.
short user_subfolder(const char *name)
{
    const short user = path_userzovfolder();
    if (!user || !name || !*name)
        return 0;
    short found = 0;
    if (path_getpath(user, name, &found) == 0 && found)
        return found;
    t_folderstate *folder = path_openfolder(user);
    if (!folder)
        return 0;
    char entry[MAX_PATH_CHARS];
    uint32_t type = 0;
    while (!found && path_foldernextfile(folder, &type, entry, 0))
        if (type == k_folder_type && strcasecmp(entry, name) == 0 && path_getpath(user, entry, &found) != 0)
            found = 0;
    path_closefolder(folder);
    return found;
}

} // namespace

extern "C" {

char s_zovdb_droponquit = 0;

linklist *packages_createsubpathlist(const char *name, short flags)
{
    return packages_createsubpathlist_ext(name, flags, nullptr);
}

linklist *packages_createsubpathlist_ext(const char *name, short, linklist **records)
{
    if (records)
        *records = nullptr;
    linklist *list = linklist_new();
    if (!list)
        return nullptr;
    linklist_flags(list, CONTAINER_FLAG_DATA);
    if (g_zov_safemode || (zov_target_flags_get() & ZOV_TARGET_EDITOR_NODB))
        return list;
    if (const short folder = user_subfolder(name))
        linklist_append(list, reinterpret_cast<void *>(static_cast<t_atom_long>(folder)));
    return list;
}

void packages_settranslation(t_symbol *name, short folder)
{
    s_translation = name;
    s_translation_folder = name ? folder : 0;
}

t_symbol *packages_gettranslation(short *folder)
{
    if (folder)
        *folder = s_translation_folder;
    return s_translation;
}

}
