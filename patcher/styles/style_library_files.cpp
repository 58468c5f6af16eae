// The style library on disk: one file per library style, written when
// dirty, and the folders of factory and library styles read at start-up.
#include "patcher/styles/style.h"
#include "patcher/styles/style_define.h"

#include "core/containers/dictionary.h"
#include "core/path/paths/folder_identity.h"
#include "core/path/paths/pathobject.h"
#include "database/packages/packages_paths.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/hashtab.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// The package folders come with the application; the kernel alone has none.
#pragma weak packages_createsubpathlist

namespace {

constexpr uint32_t kFolderType = 0x666f6c64; // 'fold'

t_object *library_style(t_symbol *name)
{
    void *v = nullptr;
    hashtab *table = style_gethashtab(nullptr, 0);
    if (!table || hashtab_lookup(table, name, &v) != 0 || !v)
        return nullptr;
    auto *s = static_cast<t_object *>(v);
    return style_isstyle(s) ? s : nullptr;
}

void store_loaded(t_object *style, long factory, long greenroom)
{
    t_symbol *name = style_getname(style);
    if (factory && greenroom)
        hashtab_store(style_greenroomtable(), name, style);
    else if (factory)
        hashtab_store(style_factorytable(), name, style);
    else
        style_store(nullptr, name, style);
}

// The folders on the way down are kept, so that a link back to one of them
// is not entered again.
void load_folder(short path, long factory, long greenroom, std::vector<folder_id> &way)
{
    folder_id id;
    const bool known = folder_identity(path, &id);
    if (known && std::find(way.begin(), way.end(), id) != way.end())
        return;
    t_folderstate *state = path_openfolder(path);
    if (!state)
        return;
    if (known)
        way.push_back(id);
    t_fileref entry;
    char name[MAX_PATH_CHARS];
    while (path_foldernextfileref(state, &entry)) {
        fileref_getname(&entry, name);
        // Only a folder can be of the folder type: files skip the type lookup.
        if ((entry.fr_flags & FILEREF_FOLDER) && fileref_getfiletype(&entry, false) == kFolderType) {
            short sub = 0;
            if (path_getpath(path, name, &sub) == 0 && sub)
                load_folder(sub, factory, std::strcmp(name, "greenroom") == 0, way);
            continue;
        }
        if (!std::strstr(name, ".zovstyle"))
            continue;
        // The walk's entry names the file already: no second look-up by name.
        t_dictionary *d = nullptr;
        if (dictionary_read_fileref(&entry, name, &d) != 0 || !d)
            continue;
        if (t_object *style = style_fromdictionary(d))
            store_loaded(style, factory, greenroom);
        object_free(d);
    }
    path_closefolder(state);
    if (known)
        way.pop_back();
}

}

extern "C" {

void style_savelibrary(void)
{
    style_initclass();
    const short folder = style_getlibrarypath();
    if (!folder)
        return;
    long count = 0;
    t_symbol **names = nullptr;
    style_getnames(nullptr, &count, &names);
    for (long i = 0; i < count; ++i) {
        t_object *s = library_style(names[i]);
        if (!s || !style_getdirty(s))
            continue;
        if (!style_isfilename(names[i])) {
            error("error saving style %s: not a style file name", names[i]->s_name);
            continue;
        }
        t_dictionary *d = dictionary_new();
        style_appendtodictionary(s, d);
        const std::string file = std::string(names[i]->s_name) + ".zovstyle";
        if (t_zov_err err = dictionary_write(d, file.c_str(), folder))
            error("error %ld saving style %s", static_cast<long>(err), names[i]->s_name);
        else
            style_setdirty(s, 0);
        object_free(d);
    }
    if (names)
        sysmem_freeptr(names);
}

void style_loadstylesfromfolder(short path, long factory, long greenroom)
{
    style_initclass();
    std::vector<folder_id> way;
    load_folder(path, factory, greenroom, way);
}

void style_restorelibrary(void)
{
    style_initclass();
    // The runtime's library folder is the preferences' one: read it once,
    // or every library style would be made twice.
    std::vector<folder_id> read;
    auto load = [&read](short path, long factory) {
        folder_id id;
        if (folder_identity(path, &id)) {
            if (std::find(read.begin(), read.end(), id) != read.end())
                return;
            read.push_back(id);
        }
        style_loadstylesfromfolder(path, factory, 0);
    };
    short factory = 0;
    if (path_sysnameinpath("styles", &factory) == 0 && factory)
        load(factory, 1);
    if (const short library = style_getlibrarypath())
        load(library, 0);
    if (packages_createsubpathlist) {
        if (linklist *packages = packages_createsubpathlist("styles", 0)) {
            for (long i = 0; i < linklist_getsize(packages); ++i)
                load(static_cast<short>(reinterpret_cast<t_atom_long>(linklist_getindex(packages, i))), 0);
            object_free(packages);
        }
    }
    if (const short prefs = style_prefslibrarypath())
        load(prefs, 0);
}

}
