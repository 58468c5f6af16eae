#include "database/packages/packages_paths.h"

#include "database/packages/packages.h"
#include "patcher/record/jpatcher.h"
#include "zov/kernel.h"
#include "zov/dictionary_text.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstring>

#include <strings.h>

namespace {

t_symbol *s_translation = nullptr;
short s_translation_folder = 0;
// Package name -> the translation's record of it.
t_dictionary *s_translation_infos = nullptr;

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

linklist *packages_createsubpathlist_ext(const char *name, short base, linklist **records)
{
    if (records)
        *records = nullptr;
    linklist *list = linklist_new();
    if (!list)
        return nullptr;
    linklist_flags(list, CONTAINER_FLAG_DATA);
    if (!name || g_zov_safemode || packages_startup_delayed() || (zov_target_flags_get() & ZOV_TARGET_EDITOR_NODB))
        return list;
    packages_initpaths();
    if (records) {
        *records = linklist_new();
        linklist_flags(*records, CONTAINER_FLAG_MEMORY);
    }
    auto has = [&](short path) {
        for (long i = 0, n = linklist_getsize(list); i < n; ++i)
            if (static_cast<short>(reinterpret_cast<t_atom_long>(linklist_getindex(list, i))) == path)
                return true;
        return false;
    };
    auto append = [&](short path, t_symbol *package) {
        if (!path || has(path))
            return false;
        linklist_append(list, reinterpret_cast<void *>(static_cast<t_atom_long>(path)));
        if (records && *records) {
            auto *r = static_cast<t_packages_subpath *>(sysmem_newptrclear(sizeof(t_packages_subpath)));
            r->name = package;
            r->path = path;
            linklist_append(*records, r);
        }
        return true;
    };
    const bool self = std::strcmp(name, ".") == 0;
    if (base < 0) {
        append(base, gensym(""));
    } else if (base) {
        short folder = 0;
        if (self)
            folder = path_getsupportpath();
        else if (path_sysnameinpath(name, &folder) != 0)
            folder = 0;
        append(folder, gensym(""));
    }
    if (t_dictionary *registry = packages_registry()) {
        long n = 0;
        t_symbol **keys = nullptr;
        if (dictionary_getkeys_ordered(registry, &n, &keys) == 0 && keys) {
            for (long i = 0; i < n; ++i) {
                t_dictionary *r = packages_getpackageinfo(keys[i]);
                t_atom_long vol = 0, basevol = 0;
                if (!r || !packages_getenable(keys[i]) || dictionary_getlong(r, gensym("vol"), &vol) != 0 || !vol)
                    continue;
                if (self) {
                    append(static_cast<short>(vol), keys[i]);
                    packages_cachepathsforpackage(static_cast<short>(vol), keys[i], 0);
                    continue;
                }
                short folder = 0;
                if ((path_getpath(static_cast<short>(vol), name, &folder) != 0 || !folder) &&
                    dictionary_getlong(r, gensym("basevol"), &basevol) == 0 && basevol && basevol != vol &&
                    path_getpath(static_cast<short>(basevol), name, &folder) != 0)
                    folder = 0;
                if (!folder)
                    continue;
                append(folder, keys[i]);
                packages_cachepathsforpackage(folder, keys[i], 1);
            }
            dictionary_freekeys(registry, n, keys);
        }
    }
    // The user's own folder of that name comes after the packages'.
    if (!self)
        append(user_subfolder(name), gensym(""));
    return list;
}

void packages_settranslation(t_symbol *name, short folder)
{
    s_translation = name;
    s_translation_folder = name ? folder : 0;
    if (!name) {
        if (s_translation_infos)
            object_free(s_translation_infos);
        s_translation_infos = nullptr;
        return;
    }
    // Only the first translation's packages count.
    short packages = 0;
    if (s_translation_infos || !folder || path_getpath(folder, "packages", &packages) != 0 || !packages)
        return;
    s_translation_infos = dictionary_new();
    t_folderstate *state = path_openfolder(packages);
    char entry[MAX_PATH_CHARS];
    uint32_t type = 0;
    while (state && path_foldernextfile(state, &type, entry, 0)) {
        short sub = 0;
        char full[MAX_PATH_CHARS];
        if (type != k_folder_type || path_getpath(packages, entry, &sub) != 0 || !sub ||
            path_topathname(sub, "", full) != 0)
            continue;
        t_dictionary *record = nullptr;
        dictionary_read("package-info.json", sub, &record);
        if (!record) {
            record = dictionary_new();
            dictionary_appendsym(record, gensym("name"), gensym(entry));
        }
        dictionary_deleteentry(record, gensym("path"));
        dictionary_deleteentry(record, gensym("vol"));
        dictionary_appendstring(record, gensym("path"), full);
        dictionary_appendlong(record, gensym("vol"), sub);
        dictionary_deleteentry(s_translation_infos, gensym(entry));
        dictionary_appenddictionary(s_translation_infos, gensym(entry), reinterpret_cast<t_object *>(record));
    }
    if (state)
        path_closefolder(state);
}

t_dictionary *packages_translationinfos(void)
{
    return s_translation_infos;
}

t_symbol *packages_gettranslation(short *folder)
{
    if (folder)
        *folder = s_translation_folder;
    return s_translation;
}

}
