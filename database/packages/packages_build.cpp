// The package path build: walks the roots into a new registry, then puts the
// enabled packages' sub-folders on the search path.
#include "database/index/zovdb_config.h"
#include "database/packages/packages.h"
#include "database/packages/packages_paths.h"

#include "patcher/record/jpatcher.h"
#include "zov/dictionary_text.h"
#include "zov/kernel.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/symbol.h"

#include <cstdio>
#include <initializer_list>
#include <set>
#include <string>
#include <strings.h>

namespace {

constexpr uint32_t k_folder_type = 0x666f6c64; // 'fold'
constexpr const char *k_core_names[] = {"Zov", "Sonra", "Vidra", "Zov for Dova", "Tarn"};

void admit_folder(short root, short folder, const char *entry)
{
    char full[MAX_PATH_CHARS];
    if (path_topathname(folder, "", full) != 0)
        return;
    char name[512];
    std::snprintf(name, sizeof name, "%.511s", entry);
    t_dictionary *read = nullptr;
    // One that does not parse counts as missing, but the user is told which,
    // once: the packages are walked again at every path build.
    if (dictionary_read("package-info.json", folder, &read) != ERR_NONE && !read) {
        static std::set<std::string> told;
        t_fileinfo info = {};
        if (path_fileinfo("package-info.json", folder, &info) == 0 && told.insert(full).second)
            error("packages: %s/package-info.json does not parse; package %s read without it", full, name);
    }
    if (const char *given = packages_record_text(read, "name")) {
        if (strcasecmp(given, name) != 0) {
            cpost("packages: package name (%s) is different from folder name (%s)\n", given, name);
            t_dictionary *known = packages_getpackageinfo(gensym(given));
            t_atom_long domain = 0;
            if (known && dictionary_getlong(known, gensym("domain"), &domain) == 0 &&
                domain == packages_pathtodomain(gensym(given), root))
                cpost("packages: package of the same name (%s) is already installed\n", given);
        }
        std::snprintf(name, sizeof name, "%.511s", given);
    }
    t_symbol *key = packages_checkduplicatepackagename(gensym(name));
    t_dictionary *record = read;
    t_object *translated = nullptr;
    if (t_dictionary *infos = packages_translationinfos();
        infos && dictionary_getdictionary(infos, key, &translated) == 0 && translated) {
        // The translation's folder stands for the package; the real one is
        // its base.
        if (read)
            object_free(read);
        record = dictionary_clone(reinterpret_cast<t_dictionary *>(translated));
        dictionary_deleteentry(record, gensym("basepath"));
        dictionary_deleteentry(record, gensym("basevol"));
        dictionary_appendstring(record, gensym("basepath"), full);
        dictionary_appendlong(record, gensym("basevol"), folder);
        if (packages_verifyversions(key, record))
            packages_append_packageinfo(key, record, root);
        else
            object_free(record);
        return;
    }
    if (!record) {
        // A copy of the record it had stands in: taken out, the earlier
        // copy's domains would be lost to the admission.
        if (t_dictionary *known = packages_getpackageinfo(key)) {
            record = dictionary_clone(known);
            for (const char *k : {"domain", "domains", "orvinstall"})
                dictionary_deleteentry(record, gensym(k));
        } else {
            record = dictionary_new();
            dictionary_appendsym(record, gensym("name"), key);
        }
    }
    dictionary_deleteentry(record, gensym("path"));
    dictionary_deleteentry(record, gensym("vol"));
    dictionary_appendstring(record, gensym("path"), full);
    dictionary_appendlong(record, gensym("vol"), folder);
    if (packages_verifyversions(key, record))
        packages_append_packageinfo(key, record, root);
    else
        object_free(record);
}

void walk_root(short root)
{
    t_folderstate *state = path_openfolder(root);
    if (!state)
        return;
    char entry[MAX_PATH_CHARS];
    uint32_t type = 0;
    while (path_foldernextfile(state, &type, entry, 0)) {
        short folder = 0;
        if (type == k_folder_type && path_getpath(root, entry, &folder) == 0 && folder)
            admit_folder(root, folder, entry);
    }
    path_closefolder(state);
}

// Puts one sub-folder kind of the enabled packages on the search path
// ("snippets" is only recorded).
void add_subfolders(const char *name)
{
    linklist *list = packages_createsubpathlist_ext(name, 0, nullptr);
    if (!list)
        return;
    const bool searched = strcasecmp(name, "snippets") != 0;
    for (long i = 0, n = linklist_getsize(list); i < n; ++i) {
        const short folder = static_cast<short>(reinterpret_cast<t_atom_long>(linklist_getindex(list, i)));
        t_symbol *package = packages_packageofpath(folder);
        if (!package || !packages_getenable(package))
            continue;
        t_symbol *logical = packages_getlogicalname(package);
        if (!logical || (logical != package && !packages_getenable(logical)))
            continue;
        if (searched)
            path_build(&path_searchlist, folder, 1);
    }
    object_free(list);
}

} // namespace

extern "C" {

void packages_path_build(void)
{
    if (g_zov_safemode || packages_startup_delayed() || (zov_target_flags_get() & ZOV_TARGET_EDITOR_NODB))
        return;
    packages_initpaths();
    t_dictionary *old = packages_registry_swap(dictionary_new());
    const short orv = packages_orvroot();
    for (const char *core : k_core_names) {
        t_dictionary *record = dictionary_new();
        dictionary_appendsym(record, gensym("name"), gensym(core));
        dictionary_appendlong(record, gensym("extensible"), 1);
        packages_append_packageinfo(gensym(core), record, orv);
    }
    for (const short *root = packages_roots(); *root; ++root)
        walk_root(*root);
    // Packages known only from the translation.
    if (t_dictionary *infos = packages_translationinfos()) {
        long n = 0;
        t_symbol **keys = nullptr;
        if (dictionary_getkeys_ordered(infos, &n, &keys) == 0 && keys) {
            for (long i = 0; i < n; ++i) {
                t_object *o = nullptr;
                if (packages_getpackageinfo(keys[i]) || dictionary_getdictionary(infos, keys[i], &o) != 0 || !o)
                    continue;
                packages_append_packageinfo(keys[i], dictionary_clone(reinterpret_cast<t_dictionary *>(o)), 0);
            }
            dictionary_freekeys(infos, n, keys);
        }
    }
    packages_dropremoved();
    if (old)
        object_free(old);
    packages_resetpathmaps();
    packages_clearlogicalnames();
    // The preferences are read before the first folder needs them.
    packages_prefs();
    add_subfolders("snippets");
    for (const char **name = packages_getsearchpaths(); *name; ++name)
        add_subfolders(*name);
    packages_clearlogicalnames();
    packages_sort_infodict(packages_registry());
    packages_noteknown();
    zovdb_config();
}

}
